#include "tests/support/stage_writer.h"

#include <algorithm>

namespace orvik::test {
namespace {

// Where the head's fields lie in each layout.
struct StageLayout {
    size_t width, height, script, palette, refName, count, first, record;
};
constexpr StageLayout kV1{28, 30, 32, 36, 2084, 2100, 2104, 28};
constexpr StageLayout kV4{40, 42, 44, 56, 2104, 2120, 2124, 46};

// Little-endian fields placed at offsets, growing the data to fit.
struct Fields {
    std::string bytes;
    void grow(size_t end) {
        if (bytes.size() < end) bytes.resize(end, '\0');
    }
    void put(size_t at, int64_t v, int n) {
        grow(at + n);
        for (int i = 0; i < n; ++i) bytes[at + i] = static_cast<char>(static_cast<uint64_t>(v) >> (8 * i));
    }
    void raw(size_t at, std::string_view b) {
        grow(at + b.size());
        bytes.replace(at, b.size(), b);
    }
    void pstr(size_t at, std::string_view s) {
        put(at, static_cast<int64_t>(s.size()), 1);
        raw(at + 1, s);
    }
};

} // namespace

std::string StageRegions(int32_t version, const std::vector<StageRegionPlan>& regions) {
    const size_t start = version == 1 ? 4 : 1032;
    Fields d;
    d.put(start - 4, static_cast<int64_t>(regions.size()), 4);
    for (size_t j = 0; j < regions.size(); ++j) {
        const StageRegionPlan& g = regions[j];
        const size_t rec = start + 32 * j;
        d.put(rec + 4, g.top, 2);
        d.put(rec + 6, g.left, 2);
        d.put(rec + 8, g.bottom, 2);
        d.put(rec + 10, g.right, 2);
        d.put(rec + 12, g.script, 4);
        d.pstr(rec + 16, g.name);
        d.grow(rec + 32);
    }
    d.grow(start);
    return d.bytes;
}

StageWriter::StageWriter(ByteOrder order, int32_t version) : w_(order), version_(version) {
    w_.add(""); // the head, filled by build()
}

std::string StageWriter::head() const {
    const StageLayout& at = version_ == 1 ? kV1 : kV4;
    Fields h;
    h.put(2, version_, 4);
    h.put(at.width, width_, 2);
    h.put(at.height, height_, 2);
    h.put(at.script, main_, 4);
    h.raw(at.palette, palette_);
    h.pstr(at.refName, ref_);
    h.put(at.count, static_cast<int64_t>(flats_.size()), 4);
    for (size_t i = 0; i < flats_.size(); ++i) {
        const StageFlatPlan& f = flats_[i];
        const size_t rec = at.first + at.record * i;
        if (version_ == 1) {
            h.put(rec, f.script, 4);
            h.put(rec + 4, f.frame, 4);
            h.put(rec + 8, f.regions, 4);
            h.pstr(rec + 12, f.name);
        } else {
            h.put(rec, f.condition, 4);
            h.put(rec + 6, f.script, 4);
            h.put(rec + 10, f.frame, 4);
            h.put(rec + 14, f.regions, 4);
            h.put(rec + 22, f.height, 2);
            h.put(rec + 24, f.width, 2);
            h.pstr(rec + 30, f.name);
        }
    }
    h.grow(at.first + at.record * flats_.size());
    return h.bytes;
}

std::string StageWriter::build() {
    w_.set(0, head());
    return w_.build();
}

} // namespace orvik::test
