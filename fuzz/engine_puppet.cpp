// A conversation file from outside bytes: opened, its lines set as poses,
// and the conversation screen composed, outlined and signed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/engine/puppet_view.h"
#include "game/engine/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const vk::Bytes file = vk::Bytes::Copy(std::span<const uint8_t>(data, size));
    std::unique_ptr<engine::Session> hub =
        engine::NewSession([file](const std::string&) { return vk::Result<vk::Bytes>{file, {}}; }, nullptr);
    engine::PuppetController& ctrl = *hub->PuppetCtrl;
    if (!ctrl.OpenPuppetFile("fuzz.pup")) return 0;
    std::unique_ptr<engine::PuppetView> view = engine::NewPuppetView(*hub, nullptr);
    std::vector<uint8_t> frame(786432);
    engine::DrawContext dc;
    const std::vector<std::string> lines = ctrl.Puppet->Pup->DialogueOrder;
    ctrl.Bevel("one", 1);
    ctrl.Bevel("two", 2);
    for (size_t i = 0; i <= lines.size() && i < 16; ++i) {
        ctrl.Base(i < lines.size() ? lines[i] : "");
        ctrl.Puppet->Subtitle = i % 2 ? "a subtitle of some words" : "";
        (void)view->Composite(frame, nullptr);
        view->DrawOverlay(dc);
        engine::DrawSignature sig;
        sig.Reset();
        view->DrawSignature(sig);
        (void)engine::PuppetArtwork(*ctrl.Puppet->Pup, ctrl.Puppet->StanceIdx, view->CurrentPose(), std::vector<uint8_t>(1024),
                                    [&view](int64_t loc) { return view->LayerFrame(loc); });
    }
    hub->Close();
    return 0;
}
