// Argument texts from outside for every method that decodes one: the first
// byte picks the method, the rest is the text. Each input gets a fresh
// player (booted, unless the method is boot) whose host answers nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/capi/player_api.h"

namespace {

void fuzzSilentHost(uintptr_t, const char*, const char*, const uint8_t*, int64_t, VemraResult*) {}

void fuzzCall(uintptr_t player, const char* method, const char* args) {
    VemraResult r{};
    vemra_player_call(player, method, args, &r);
    std::free(r.data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const methods[] = {"boot", "tick", "test", "audio", "command", "profile", "iso_index"};
    const char* method = methods[data[0] % (sizeof methods / sizeof methods[0])];
    const std::string args(reinterpret_cast<const char*>(data + 1), size - 1);
    const uintptr_t player = vemra_player_new(1, reinterpret_cast<void*>(&fuzzSilentHost));
    if (std::string(method) != "boot") fuzzCall(player, "boot", "{\"testing\":true}");
    fuzzCall(player, method, args.c_str());
    fuzzCall(player, "tick", "{\"dt\":0.02}");
    fuzzCall(player, "events", "");
    vemra_player_close(player);
    return 0;
}
