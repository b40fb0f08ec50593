#pragma once
// A read-only view of a container's bytes whose readers give 0 for any
// number that does not lie wholly inside it, and the short text fields of
// the save records. Positions are signed: record decoders step to fields
// before their anchor.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace save {

class bytesView {
public:
    bytesView() = default;
    explicit bytesView(std::span<const uint8_t> data) : data_(data) {}

    int64_t size() const { return static_cast<int64_t>(data_.size()); }
    bool has(int64_t pos, int64_t width) const { return pos >= 0 && width <= size() && pos <= size() - width; }
    const uint8_t* at(int64_t pos) const { return data_.data() + pos; }

    uint8_t u8(int64_t pos) const { return has(pos, 1) ? data_[static_cast<size_t>(pos)] : 0; }
    uint16_t u16(int64_t pos) const {
        return has(pos, 2) ? static_cast<uint16_t>(at(pos)[0] | at(pos)[1] << 8) : 0;
    }
    int16_t i16(int64_t pos) const { return static_cast<int16_t>(u16(pos)); }
    uint32_t u32(int64_t pos) const {
        if (!has(pos, 4)) return 0;
        const uint8_t* p = at(pos);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    int32_t i32(int64_t pos) const { return static_cast<int32_t>(u32(pos)); }

private:
    std::span<const uint8_t> data_;
};

// A length byte and that many printable ASCII characters, or nothing when
// the position is outside, the length is out of [minimum, maximum], the
// characters run past the end or one is not printable.
std::optional<std::string> checkedString(const bytesView& data, int64_t pos, int64_t minimum = 1,
                                         int64_t maximum = 40);

// checkedString, lower-cased, with an absent field read as "".
std::string lowerField(const bytesView& data, int64_t pos, int64_t minimum = 1, int64_t maximum = 40);

} // namespace save
