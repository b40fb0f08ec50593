#pragma once
// What the readers of sets, stages, shops, casts and puppets share: reads of
// single fields at fixed offsets of a container (each a Seek and a read, so a
// failed reader still gives zeros and keeps its first error), and the bound
// on the records one file may expand to.
#include <cstdint>
#include <optional>
#include <string>

#include "game/vk/asset_decoder.h"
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

// Bounds the records one file may expand to. Any number of entries may name
// the same container, so without a bound a small damaged file could describe
// billions of records by pointing many entries at the same large tables.
// Real files hold a few thousand.
inline constexpr int64_t kMaxAssetRecords = int64_t{1} << 20;

class RecordBudget {
public:
    // Admits `count` more records read through `r`. Past the bound it
    // admits none and latches the failure in `r`, so the reader's loop runs
    // zero times and the format reader reports it like any reading failure.
    int64_t admit(Reader& r, int64_t count) {
        if (count <= left_) {
            left_ -= count;
            return count;
        }
        left_ = 0;
        if (!r.Err) r.Err = Errorf("asset expands to more than %d records", kMaxAssetRecords);
        return 0;
    }

    // `table` of the reader, then admission of the records it allows.
    int64_t table(Reader& r, int64_t count, int64_t start, int64_t size) {
        return admit(r, r.table(count, start, size));
    }

private:
    int64_t left_ = kMaxAssetRecords;
};

// The decoder of one format reader together with its record budget.
struct AssetReading {
    assetDecoder dec;
    RecordBudget budget;

    const File& file() const { return *dec.file; }
    Reader& containerReader(int64_t slot, ByteOrder order = ByteOrder::Little) {
        return dec.containerReader(slot, order);
    }
    // `table` of the reader within the budget; read every record count of a
    // container that other records may name through this.
    int64_t table(Reader& r, int64_t count, int64_t start, int64_t size) {
        return budget.table(r, count, start, size);
    }
    Error err() const { return dec.err(); }
};

} // namespace vk
