#pragma once
// Reads of single fields at fixed offsets of a container, for the format
// readers whose tables give every field by its offset. Each is a Seek and a
// read, so a failed reader still gives zeros and keeps its first error.
#include <cstdint>
#include <optional>
#include <string>

#include "game/vk/reader.h"

namespace vk {

inline int64_t I16At(Reader& r, int64_t at) {
    r.Seek(at);
    return r.I16();
}

inline int64_t I32At(Reader& r, int64_t at) {
    r.Seek(at);
    return r.I32();
}

inline double F64At(Reader& r, int64_t at) {
    r.Seek(at);
    return r.F64();
}

inline std::string PStringAt(Reader& r, int64_t at, std::optional<int64_t> field = std::nullopt) {
    r.Seek(at);
    return r.PString(field);
}

inline Bytes TakeAt(Reader& r, int64_t at, int64_t n) {
    r.Seek(at);
    return r.Take(n);
}

} // namespace vk
