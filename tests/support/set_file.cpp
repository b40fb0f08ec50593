#include "tests/support/set_file.h"

#include "tests/support/blob.h"
#include "tests/support/byte_writer.h"
#include "tests/support/container_writer.h"

namespace orvik::test {

namespace {

constexpr int kSceneRecordSize = 42, kViewRecordSize = 46, kViewsAt = 52;
constexpr int kFrameRecordSize = 60, kFramesAt = 12;

// One ring of standing frames: record k shows view k from picture slot
// pictures[k]; `motion` 1 for ring 0, 2 for ring 1.
std::string standingRing(const std::vector<int>& pictures, int motion) {
    Blob b;
    b.i32(4, static_cast<int64_t>(pictures.size())).i32(8, 0);
    b.resize(static_cast<size_t>(kFramesAt + kFrameRecordSize * static_cast<int>(pictures.size())));
    for (size_t k = 0; k < pictures.size(); ++k) {
        const size_t rec = kFramesAt + kFrameRecordSize * k;
        b.i16(rec + 32, 100).i16(rec + 34, 200).i16(rec + 36, 30);
        b.i32(rec + 40, motion).i32(rec + 44, pictures[k]).i32(rec + 48, static_cast<int64_t>(k + 1));
        b.i32(rec + 56, static_cast<int64_t>(k));
    }
    return b.str();
}

std::string viewTable(const std::vector<SetViewFilePlan>& views) {
    Blob b;
    b.i32(48, static_cast<int64_t>(views.size()));
    b.resize(static_cast<size_t>(kViewsAt + kViewRecordSize * static_cast<int>(views.size())));
    for (size_t j = 0; j < views.size(); ++j) {
        const size_t rec = kViewsAt + kViewRecordSize * j;
        b.f64(rec, views[j].rotation).i32(rec + 22, static_cast<int64_t>(10 + j)).pstr(rec + 30, views[j].name);
    }
    return b.str();
}

std::string starTable(const std::vector<StarPlan>& stars) {
    Blob b;
    b.i32(0, static_cast<int64_t>(stars.size()));
    for (size_t k = 0; k < stars.size(); ++k) PutStarRecord(b, static_cast<int>(k), stars[k], {}, 0);
    b.resize(8 + 54 * stars.size());
    return b.str();
}

} // namespace

std::string LiteralFramePicture(int width, int height, uint8_t value) {
    ByteWriter f;
    f.i16(static_cast<int16_t>(height)).i16(static_cast<int16_t>(width));
    for (int r = 0; r < height; ++r) {
        f.u8(1 << 2); // a literal row
        for (int c = 0; c < width; ++c) f.u8(value);
    }
    return f.str();
}

std::string SetFile(const SetFilePlan& plan) {
    ContainerWriter w;
    w.add("head");
    Blob scenes;
    for (size_t i = 0; i < plan.scenes.size(); ++i) {
        const SetSceneFilePlan& sc = plan.scenes[i];
        std::vector<int> pictures;
        for (const SetViewFilePlan& v : sc.views)
            pictures.push_back(w.add(LiteralFramePicture(plan.frameWidth, plan.frameHeight,
                                                         static_cast<uint8_t>(v.picture))));
        const int views = w.add(viewTable(sc.views));
        const int ring0 = w.add(standingRing(pictures, 1));
        const int ring1 = w.add(standingRing({}, 2));
        const int script = sc.script.empty() ? 0 : w.add(sc.script);
        const size_t rec = kSceneRecordSize * i;
        scenes.i32(rec + 10, views).i32(rec + 14, ring0).i32(rec + 18, ring1).i32(rec + 22, script);
        scenes.pstr(rec + 26, sc.name);
    }
    scenes.resize(kSceneRecordSize * plan.scenes.size());
    const int sceneTable = w.add(scenes.str());
    const int transitions = w.add(Blob().resize(8).str());
    const int stars = w.add(starTable(plan.stars));

    Blob head;
    head.version(4);
    head.i32(84, transitions).i32(88, stars).i32(96, sceneTable);
    head.i32(100, static_cast<int64_t>(plan.scenes.size()));
    head.pstr(112, plan.name).i16(132, 512).i16(134, 384);
    head.bytes(242, TestPalette());
    head.i16(2554, 24).i16(2568, 240);
    const std::string scene = plan.defaultScene.empty() && !plan.scenes.empty() ? plan.scenes[0].name
                                                                                 : plan.defaultScene;
    std::string view = plan.defaultView;
    if (view.empty() && !plan.scenes.empty() && !plan.scenes[0].views.empty()) view = plan.scenes[0].views[0].name;
    head.pstr(2574, scene).pstr(2590, view);
    w.set(0, head.str());
    return w.build();
}

} // namespace orvik::test
