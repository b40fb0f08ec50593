// Any script that parses runs every handler as a script task in a hub with
// every group of built-ins registered: failures are values, waits end or
// are cancelled when the hub goes, and no built-in crashes whatever its
// arguments. Each file the scripts ask for reads as the input itself, so
// opening a set, stage, shop, cast or bank parses it too.
#include <cstddef>
#include <cstdint>

#include "game/engine/host_audio.h"
#include "game/engine/session.h"
#include "game/script/parser.h"
#include "game/vk/script.h"

namespace {

// Enough for every guard to trip at least once within a run.
constexpr uint64_t kStepLimit = 100000;
// Frames pumped after the handlers started; later waits are cancelled.
constexpr int kFrames = 64;
// Handlers run per input; the rest only repeat the paths.
constexpr size_t kMaxHandlers = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vk::DecodedScript decoded = vk::DecodeScript(vk::Bytes::Borrow({data, size}));
    if (decoded.err) return 0;
    script::ParseResult parsed = script::Parse(decoded.tokens);
    if (parsed.err) return 0;

    const vk::Bytes file = vk::Bytes::Copy(std::span(data, size));
    auto s = engine::NewSession([&](const std::string&) { return vk::Result<vk::Bytes>{file, {}}; },
                                std::make_shared<engine::HostAudio>());
    s->Interp.StepLimit = kStepLimit;
    s->HasRealFrames = true;
    auto instance = script::NewInstance("fuzz", parsed.script);
    s->Interp.SetFallbacks({instance});
    for (size_t i = 0; i < parsed.script->Order.size() && i < kMaxHandlers; ++i) {
        const std::string name = parsed.script->Order[i];
        s->Track(name, false, [&s, instance, name](engine::Task&) {
            return s->Interp.Run(instance, name, {script::Num(1), script::Str("a")}, nullptr, {"me", ""}).err;
        });
    }
    for (int f = 0; f < kFrames; ++f) (void)s->Pump(true, 0, s->Exec.Now() + 1000);
    s->Close();
    return 0;
}
