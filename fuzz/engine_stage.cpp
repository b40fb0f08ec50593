// Opens a stage file, then shows every flat: its picture, its regions, a
// click on each region and a message to each button, running whatever
// scripts the file holds.
#include <cstddef>
#include <cstdint>

#include "game/engine/stage.h"

namespace {

// Enough flats and regions to reach every path; more only repeat them.
constexpr size_t kMaxFlats = 16;
constexpr size_t kMaxRegions = 16;
// Scripts from the input may loop; the interpreter stops them after this.
constexpr uint64_t kStageStepLimit = 20000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script::Interpreter in;
    in.StepLimit = kStageStepLimit;
    engine::ScriptDispatch dispatch{in};
    engine::FadeState fade;
    const vk::Bytes file = vk::Bytes::Copy(std::span(data, size));
    engine::StageController stage(dispatch, fade, [&](const std::string&) {
        return vk::Result<vk::Bytes>{file, {}};
    });
    if (!stage.OpenStageFile("fuzz.stg")) return 0;
    const std::vector<std::string> flats = stage.FlatNames;
    for (size_t i = 0; i < flats.size() && i < kMaxFlats; ++i) {
        stage.GotoFlat(flats[i]);
        (void)stage.FlatImage(flats[i]);
        (void)stage.KeydownTarget();
        engine::StageRegions regions = stage.CurrentFlatRegions();
        if (!regions) continue;
        for (size_t j = 0; j < regions->size() && j < kMaxRegions; ++j) {
            const vk::StageRegion& r = (*regions)[j];
            (void)stage.ClickAtPoint(static_cast<double>(r.Left), static_cast<double>(r.Top));
            (void)stage.SendToButton(flats[i], r.Name, "mousedown", "", {}, nullptr);
        }
    }
    stage.CloseStageFile();
    return 0;
}
