#pragma once
// Builds the game's container files for tests, in either byte order.
//
// Layout written: a 1024-byte head (FourCC, FileSize, 12 zero bytes,
// ContainerCount, Type, GapWhere, then zeros or bytes put by head_bytes), an
// offset table at 1024 with one 32-bit offset per slot, then one record per
// non-gap slot (32-bit ID, 32-bit size, data) in slot order, then any tail.
//
//     ContainerWriter w(ByteOrder::Big);
//     int head = w.add(ByteWriter(ByteOrder::Big).u16(4).zeros(40).str());
//     w.gap();                       // offset 0: a gap for Type 0
//     std::string file = w.build();
//
// Every head field can be forced to a wrong value to build damaged files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/byte_writer.h"

namespace orvik::test {

class ContainerWriter {
public:
    explicit ContainerWriter(ByteOrder order = ByteOrder::Little) : order_(order) {}

    ByteOrder order() const { return order_; }

    // Head fields. FileSize and ContainerCount default to the true values.
    ContainerWriter& fourcc(std::string_view four); // four characters, stored as written
    ContainerWriter& fourcc(uint32_t v) { fourcc_ = v; fourcc_text_.reset(); return *this; }
    ContainerWriter& type(int32_t v) { type_ = v; return *this; }
    ContainerWriter& gap_where(int32_t v) { gap_where_ = v; return *this; }
    ContainerWriter& file_size(uint32_t v) { file_size_ = v; return *this; }
    ContainerWriter& container_count(int32_t v) { count_ = v; return *this; }
    // Raw bytes anywhere in the head from offset 32 on (below 1024).
    ContainerWriter& head_bytes(size_t offset, std::string_view bytes);

    // A slot holding a record with this data; the ID defaults to the slot
    // number. Gives the slot number.
    int add(std::string_view data) { return add_slot(Slot::Record, next_slot(), data, 0); }
    int add(int32_t id, std::string_view data) { return add_slot(Slot::Record, id, data, 0); }
    // A slot with offset 0 and no record: a gap for Type 0 files; for Type 1
    // and 2 files make GapWhere name it.
    int gap() { return add_slot(Slot::Offset, 0, {}, 0); }
    // A slot whose table entry is `offset`, written verbatim, with no record
    // (for offsets into the head, past the end, or at bytes placed by hand).
    int offset_slot(uint32_t offset) { return add_slot(Slot::Offset, 0, {}, offset); }
    // A slot pointing at these verbatim record bytes (a bad size field, a
    // record cut short by the end of the file, ...).
    int raw_record(std::string_view record) { return add_slot(Slot::Raw, 0, record, 0); }

    // Replaces the data of a record slot made by add().
    ContainerWriter& set(int slot, std::string_view data);
    // Bytes appended after the last record.
    ContainerWriter& tail(std::string_view bytes) { tail_.append(bytes); return *this; }

    int slot_count() const { return static_cast<int>(slots_.size()); }
    // The byte offset at which a slot's record starts in build()'s output
    // (the verbatim offset for offset_slot and gap slots).
    uint32_t record_offset(int slot) const;
    // The byte offset of a slot's data (its record offset + 8).
    uint32_t data_offset(int slot) const { return record_offset(slot) + 8; }

    std::string build() const;

    // One container record (ID, size, data), as saves and hand-made files use.
    static std::string record(int32_t id, std::string_view data, ByteOrder order);

private:
    enum class Slot { Record, Offset, Raw };
    struct Entry {
        Slot kind;
        int32_t id;
        std::string data;
        uint32_t offset;
    };
    int32_t next_slot() const { return static_cast<int32_t>(slots_.size()); }
    int add_slot(Slot kind, int32_t id, std::string_view data, uint32_t offset);
    std::vector<uint32_t> offsets() const;

    ByteOrder order_;
    uint32_t fourcc_ = 0;
    std::optional<std::string> fourcc_text_;
    int32_t type_ = 0;
    int32_t gap_where_ = 0;
    std::optional<uint32_t> file_size_;
    std::optional<int32_t> count_;
    std::string head_extra_ = std::string(1024 - 32, '\0');
    std::vector<Entry> slots_;
    std::string tail_;
};

} // namespace orvik::test
