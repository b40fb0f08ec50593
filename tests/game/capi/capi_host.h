#pragma once
// A host for the C interface tests: its callback serves files from a map,
// measures 7 pixels a byte, keeps what is written, and lets a test script
// any answer. Every answer it gives is remembered, so a test can check that
// the runtime freed it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "game/capi/player_api.h"

namespace capi_test {

struct Request {
    std::string method, args;
    std::vector<uint8_t> bytes;
    bool hasData = false;
};

// A result of vemra_player_call, copied out and freed.
struct Answer {
    int32_t kind = 0;
    std::string text;
    bool hasData = false;
};

inline Answer Call(uintptr_t player, const char* method, const char* args = "{}") {
    VemraResult r{};
    vemra_player_call(player, method, args, &r);
    Answer a{r.kind, r.data ? std::string(reinterpret_cast<char*>(r.data), static_cast<size_t>(r.size)) : "",
             r.data != nullptr};
    std::free(r.data);
    return a;
}

// Whether memory the host handed over has been released (only a build with
// AddressSanitizer can tell: freed memory is poisoned there).
inline bool Released(const void* p) {
#if defined(__SANITIZE_ADDRESS__)
    return __asan_address_is_poisoned(p) != 0;
#else
    (void)p;
    return true;
#endif
}

struct Host {
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> written;
    std::vector<Request> requests;
    std::vector<const void*> given; // every answer buffer handed to the runtime
    // Answers instead of the default when set; `out` arrives zeroed.
    std::function<void(const Request&, VemraResult*)> script;

    static void Give(VemraResult* out, int32_t kind, std::string_view payload) {
        out->kind = kind;
        if (payload.empty()) return;
        out->data = static_cast<uint8_t*>(std::malloc(payload.size()));
        std::memcpy(out->data, payload.data(), payload.size());
        out->size = static_cast<int64_t>(payload.size());
    }

    static std::string PathOf(const std::string& args) {
        const std::string key = "\"path\":\"";
        size_t at = args.find(key);
        if (at == std::string::npos) return {};
        at += key.size();
        return args.substr(at, args.find('"', at) - at);
    }

    void answer(const Request& r, VemraResult* out) {
        if (script) return script(r, out);
        if (r.method == "read") {
            const std::string path = PathOf(r.args);
            if (auto it = files.find(path); it != files.end()) return Give(out, VEMRA_KIND_BYTES, it->second);
            if (auto it = written.find(path); it != written.end()) return Give(out, VEMRA_KIND_BYTES, it->second);
        } else if (r.method == "write") {
            written[PathOf(r.args)] = std::string(r.bytes.begin(), r.bytes.end());
        } else if (r.method == "measure") {
            const size_t at = r.args.find("\"text\":\"");
            const size_t n = at == std::string::npos ? 0 : r.args.find('"', at + 8) - (at + 8);
            Give(out, VEMRA_KIND_JSON, std::to_string(7 * n));
        }
    }

    static void Callback(uintptr_t host, const char* method, const char* args, const uint8_t* data, int64_t size,
                         VemraResult* out) {
        Host* self = reinterpret_cast<Host*>(host);
        Request r{method, args, {}, data != nullptr};
        if (data != nullptr) r.bytes.assign(data, data + size);
        self->requests.push_back(r);
        self->answer(r, out);
        if (out->data != nullptr) self->given.push_back(out->data);
    }

    uintptr_t open() { return vemra_player_new(reinterpret_cast<uintptr_t>(this), reinterpret_cast<void*>(&Callback)); }

    bool allReleased() const {
        for (const void* p : given)
            if (!Released(p)) return false;
        return true;
    }
};

} // namespace capi_test
