// The three player entry points: every fault inside becomes a documented
// result; nothing unwinds into the host.
#include <cstring>
#include <exception>
#include <string_view>

#include "game/capi/c_memory.h"
#include "game/capi/handles.h"
#include "game/capi/player_api.h"
#include "game/capi/player_methods.h"
#include "game/capi/runtime_init.h"
#include "game/engine/fatal.h"
#include "game/vk/format.h"

namespace {

std::string_view cText(const char* text) {
    return text == nullptr ? std::string_view() : std::string_view(text, std::strlen(text));
}

std::shared_ptr<capi::NativePlayer> newNativePlayer(uintptr_t host, void* callback) {
    auto p = std::make_shared<capi::NativePlayer>();
    p->bridge = std::make_shared<capi::NativePlayerBridge>(static_cast<uint64_t>(host), callback);
    p->player = std::make_unique<engine::Player>(p->bridge);
    return p;
}

// Counts a call in and out; the outermost call to end closes a player that
// was closed while it ran.
struct callScope {
    capi::NativePlayer& p;
    explicit callScope(capi::NativePlayer& np) : p(np) { ++p.calls; }
    ~callScope() {
        if (--p.calls == 0 && p.closeWhenIdle) capi::EndPlayer(p);
    }
    callScope(const callScope&) = delete;
    callScope& operator=(const callScope&) = delete;
};

void callPlayer(capi::NativePlayer& p, const char* method, const char* args, VemraResult* out) {
    if (p.broken) return capi::SetError(out, p.broken.message());
    if (p.calls > 0) return capi::SetError(out, "player busy: a call for this player is still running");
    callScope scope(p);
    vk::Error fault;
    try {
        fault = engine::CatchFatal([&] { capi::RunPlayerMethod(p, cText(method), cText(args), out); });
    } catch (const std::exception& e) {
        fault = vk::Errorf("internal error: %s", e.what());
    } catch (...) {
        fault = vk::Error::New("internal error: unexpected fault");
    }
    if (!fault) return;
    p.broken = fault;
    capi::ClearResult(out);
    capi::SetError(out, fault.message());
}

} // namespace

extern "C" {

uintptr_t vemra_player_new(uintptr_t host, void* callback) {
    capi::WaitForRuntime();
    if (callback == nullptr) return 0;
    try {
        std::shared_ptr<capi::NativePlayer> p;
        if (engine::CatchFatal([&] { p = newNativePlayer(host, callback); })) return 0;
        return capi::AddPlayer(std::move(p));
    } catch (...) {
        return 0;
    }
}

void vemra_player_close(uintptr_t handle) {
    capi::WaitForRuntime();
    std::shared_ptr<capi::NativePlayer> p;
    try {
        p = capi::RemovePlayer(handle);
    } catch (...) {
        return;
    }
    if (!p) return;
    // Closed from inside one of its own calls (by a host callback): the
    // game is still on the stack, so it ends when that call returns.
    if (p->calls > 0) {
        p->closeWhenIdle = true;
        return;
    }
    capi::EndPlayer(*p);
}

void vemra_player_call(uintptr_t handle, const char* method, const char* args, VemraResult* out) {
    capi::WaitForRuntime();
    if (out == nullptr) return;
    *out = VemraResult{};
    try {
        std::shared_ptr<capi::NativePlayer> p = capi::FindPlayer(handle);
        if (!p) return capi::SetError(out, vk::Errorf("invalid player handle %d", static_cast<uint64_t>(handle)).message());
        callPlayer(*p, method, args, out);
    } catch (const std::exception& e) {
        capi::ClearResult(out);
        capi::SetError(out, std::string("internal error: ") + e.what());
    } catch (...) {
        capi::ClearResult(out);
        capi::SetError(out, "internal error: unexpected fault");
    }
}

void vemra_bridge_call(void* callback, uintptr_t host, const char* method, const char* args, const uint8_t* data,
                       int64_t size, VemraResult* out) {
    reinterpret_cast<VemraBridgeFn>(callback)(host, method, args, data, size, out);
}

} // extern "C"
