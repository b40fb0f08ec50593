#include "tests/support/audio_writer.h"

namespace orvik::test {

std::string audio_container(int16_t coding, int32_t rate, uint32_t size, std::string_view data, ByteOrder order,
                            int32_t offset) {
    ByteWriter w(order);
    w.u32(0x10000).zeros(22).i16(coding).i32(rate).zeros(4).u32(size).zeros(4).i32(offset).bytes(data);
    return w.str();
}

std::string audio_literal8(int32_t rate, std::string_view bytes, ByteOrder order) {
    return audio_container(1, rate, static_cast<uint32_t>(bytes.size()), bytes, order);
}

std::string bank_head(ByteOrder order, int version, int32_t loops, int32_t singles, std::string_view track) {
    ByteWriter w(order);
    if (order == ByteOrder::Big) w.u16(static_cast<uint16_t>(version)).zeros(26);
    else w.u16(0).bytes(ByteWriter(ByteOrder::Little).i32(version).str()).zeros(22);
    w.i32(loops).i32(singles).u8(static_cast<uint8_t>(track.size())).bytes(track);
    return w.str();
}

ByteWriter& bank_name_field(ByteWriter& w, std::string_view name, size_t width) {
    w.u8(static_cast<uint8_t>(name.size())).bytes(name).zeros(width - name.size());
    return w;
}

std::string bank_loop_table(ByteOrder order, const std::vector<int16_t>& play,
                            const std::vector<BankChunkPlan>& chunks) {
    ByteWriter w(order);
    w.zeros(4).i16(static_cast<int16_t>(play.size()));
    for (int i = 0; i < 130; ++i) w.i16(i < static_cast<int>(play.size()) ? play[i] : 0);
    w.i32(static_cast<int32_t>(chunks.size()));
    for (const auto& c : chunks) bank_name_field(w.zeros(4).i32(c.loc).zeros(2), c.name, 15);
    return w.str();
}

std::string bank_one_shot_table(ByteOrder order, const std::vector<BankChunkPlan>& chunks, size_t follow,
                                const std::vector<std::string>& follows) {
    ByteWriter w(order);
    w.zeros(4).i32(static_cast<int32_t>(chunks.size()));
    for (size_t i = 0; i < chunks.size(); ++i) {
        bank_name_field(w.zeros(4).i32(chunks[i].loc).zeros(2), chunks[i].name, 15);
        if (follow) bank_name_field(w, follows[i], follow);
    }
    return w.str();
}

} // namespace orvik::test
