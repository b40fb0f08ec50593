#include "game/vk/stage.h"

#include <algorithm>

#include "game/vk/asset_decoder.h"
#include "game/vk/fields.h"
#include "game/vk/text.h"

namespace vk {
namespace {

constexpr int64_t kStagePaletteBytes = 2048;
// Names of stages, flats and regions are cut to this many characters.
constexpr int64_t kClippedNameMax = 15;
constexpr int64_t kRegionRecord = 32;

// Where the fields of the head container lie in each layout.
struct StageLayout {
    int64_t screenWidth, screenHeight, mainScript, palette, refName, flatCount, firstFlat, flatRecord;
};
constexpr StageLayout kLayoutV1{28, 30, 32, 36, 2084, 2100, 2104, 28};
constexpr StageLayout kLayoutV4{40, 42, 44, 56, 2104, 2120, 2124, 46};

// A length byte and up to 15 characters, cut short at the end of the data.
// Never fails and moves no reader.
std::string clippedName(const Bytes& data, int64_t at) {
    const int64_t size = static_cast<int64_t>(data.size());
    if (at < 0 || at >= size) return {};
    const int64_t length = std::min({int64_t{data[at]}, kClippedNameMax, size - at - 1});
    return BytesToUTF8(data.span().subspan(at + 1, length));
}

StageFlat readFlat(Reader& r, const Stage& stage, int64_t rec) {
    StageFlat f;
    f.Record = rec;
    if (stage.Version == 1) {
        f.LocationScript = I32At(r, rec);
        f.LocationFrame = I32At(r, rec + 4);
        f.LocationClickLogic = I32At(r, rec + 8);
        f.Name = clippedName(r.Data, rec + 12);
        // A version-1 flat has no size of its own: it covers the screen.
        f.Width = stage.Screen.Width;
        f.Height = stage.Screen.Height;
        return f;
    }
    f.Condition = I32At(r, rec);
    f.LocationScript = I32At(r, rec + 6);
    f.LocationFrame = I32At(r, rec + 10);
    f.LocationClickLogic = I32At(r, rec + 14);
    f.Height = I16At(r, rec + 22);
    f.Width = I16At(r, rec + 24);
    f.Name = clippedName(r.Data, rec + 30);
    return f;
}

} // namespace

Result<std::shared_ptr<const Stage>> ReadStage(Bytes data) {
    auto [dec, err] = openAsset(std::move(data));
    if (err) return {nullptr, err};
    Reader& r = dec.containerReader(0);

    auto stage = std::make_shared<Stage>();
    stage->File = dec.file;
    stage->Version = VersionWord(*dec.file) == 1 ? 1 : 4;
    const StageLayout& at = stage->Version == 1 ? kLayoutV1 : kLayoutV4;

    stage->PaletteRaw = TakeAt(r, at.palette, kStagePaletteBytes);
    stage->Screen.Width = I16At(r, at.screenWidth);
    stage->Screen.Height = I16At(r, at.screenHeight);
    stage->MainScriptLocation = I32At(r, at.mainScript);
    stage->RefName = clippedName(r.Data, at.refName);

    // The flat loop is bounded by `table`: only records the data holds.
    const int64_t count = r.table(I32At(r, at.flatCount), at.firstFlat, at.flatRecord);
    stage->Flats.reserve(count);
    for (int64_t i = 0; i < count; ++i)
        stage->Flats.push_back(readFlat(r, *stage, at.firstFlat + at.flatRecord * i));
    return {std::move(stage), dec.err()};
}

std::vector<StageRegion> ReadStageRegions(const Bytes& data, int64_t version) {
    const int64_t start = version == 1 ? 4 : 1032;
    if (static_cast<int64_t>(data.size()) < start) return {};
    Reader r(data);
    // Bounded by `table`; a count the data cannot hold gives no regions.
    const int64_t count = r.table(I32At(r, start - 4), start, kRegionRecord);
    std::vector<StageRegion> regions(count);
    for (int64_t j = 0; j < count; ++j) {
        StageRegion& g = regions[j];
        g.Record = start + kRegionRecord * j;
        r.Seek(g.Record + 4);
        g.Top = r.I16();
        g.Left = r.I16();
        g.Bottom = r.I16();
        g.Right = r.I16();
        g.Script = r.I32();
        g.Name = clippedName(data, g.Record + 16);
    }
    return regions;
}

} // namespace vk
