#include "tests/support/container_writer.h"

#include <stdexcept>

namespace orvik::test {

namespace {
constexpr size_t kHead = 1024;
}

ContainerWriter& ContainerWriter::fourcc(std::string_view four) {
    std::string t(four.substr(0, 4));
    t.resize(4, ' ');
    fourcc_text_ = t;
    return *this;
}

ContainerWriter& ContainerWriter::head_bytes(size_t offset, std::string_view bytes) {
    if (offset < 32 || offset + bytes.size() > kHead)
        throw std::out_of_range("head_bytes: outside bytes 32..1023 of the head");
    head_extra_.replace(offset - 32, bytes.size(), bytes);
    return *this;
}

int ContainerWriter::add_slot(Slot kind, int32_t id, std::string_view data, uint32_t offset) {
    slots_.push_back({kind, id, std::string(data), offset});
    return static_cast<int>(slots_.size()) - 1;
}

ContainerWriter& ContainerWriter::set(int slot, std::string_view data) {
    Entry& e = slots_.at(static_cast<size_t>(slot));
    if (e.kind != Slot::Record) throw std::logic_error("set: slot holds no record");
    e.data = std::string(data);
    return *this;
}

std::vector<uint32_t> ContainerWriter::offsets() const {
    std::vector<uint32_t> out;
    size_t at = kHead + 4 * slots_.size();
    for (const Entry& e : slots_) {
        switch (e.kind) {
        case Slot::Offset: out.push_back(e.offset); break;
        case Slot::Record: out.push_back(static_cast<uint32_t>(at)); at += 8 + e.data.size(); break;
        case Slot::Raw: out.push_back(static_cast<uint32_t>(at)); at += e.data.size(); break;
        }
    }
    return out;
}

uint32_t ContainerWriter::record_offset(int slot) const { return offsets().at(static_cast<size_t>(slot)); }

std::string ContainerWriter::record(int32_t id, std::string_view data, ByteOrder order) {
    ByteWriter w(order);
    w.i32(id).u32(static_cast<uint32_t>(data.size())).bytes(data);
    return w.str();
}

std::string ContainerWriter::build() const {
    ByteWriter w(order_);
    if (fourcc_text_) w.bytes(*fourcc_text_);
    else w.u32(fourcc_);
    w.u32(0); // FileSize, patched below
    w.zeros(12);
    w.i32(count_.value_or(static_cast<int32_t>(slots_.size())));
    w.i32(type_).i32(gap_where_);
    w.bytes(head_extra_);
    for (uint32_t off : offsets()) w.u32(off);
    for (const Entry& e : slots_) {
        if (e.kind == Slot::Record) w.bytes(record(e.id, e.data, order_));
        if (e.kind == Slot::Raw) w.bytes(e.data);
    }
    w.bytes(tail_);
    w.patch_u32(4, file_size_.value_or(static_cast<uint32_t>(w.size())));
    return w.str();
}

} // namespace orvik::test
