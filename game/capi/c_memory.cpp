#include "game/capi/c_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace capi {

namespace {

[[noreturn]] void outOfCMemory(size_t size) {
    std::fprintf(stderr, "fatal error: the game runtime cannot allocate %zu bytes of C memory\n", size);
    std::abort();
}

void* cAlloc(size_t size) {
    void* p = std::malloc(size);
    if (p == nullptr) outOfCMemory(size);
    return p;
}

} // namespace

uint8_t* CopyToC(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return nullptr;
    auto* p = static_cast<uint8_t*>(cAlloc(bytes.size()));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

char* TextToC(std::string_view text) {
    auto* p = static_cast<char*>(cAlloc(text.size() + 1));
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    return p;
}

void SetResult(VemraResult* out, int32_t kind, std::span<const uint8_t> payload) {
    out->data = CopyToC(payload);
    out->size = static_cast<int64_t>(payload.size());
    out->kind = kind;
}

void SetText(VemraResult* out, int32_t kind, std::string_view text) {
    SetResult(out, kind, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void SetJSON(VemraResult* out, const nlohmann::json& value) {
    SetText(out, VEMRA_KIND_JSON, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void ClearResult(VemraResult* out) {
    std::free(out->data);
    *out = VemraResult{};
}

} // namespace capi
