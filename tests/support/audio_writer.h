#pragma once
// Builders for the game's audio containers and sound banks, in either byte
// order. Sound bank files are assembled with ContainerWriter from these
// pieces: a head, a loop table and a one-shot table.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/byte_writer.h"

namespace orvik::test {

// An audio container: the 48-byte header (magic, coding, rate, decoded size,
// data offset) and the coded data at `offset`.
std::string audio_container(int16_t coding, int32_t rate, uint32_t size, std::string_view data,
                            ByteOrder order = ByteOrder::Little, int32_t offset = 48);

// An 8-bit coded container whose samples are the literal bytes (each below
// 0x80): sample = ((b + 64) & 0xFF) - 128, over 128.
std::string audio_literal8(int32_t rate, std::string_view bytes, ByteOrder order = ByteOrder::Little);

// A bank head: the version (big-endian 16 bits at 0 in big-endian files, the
// version word at 2 in little-endian ones), the table slots and the track name.
std::string bank_head(ByteOrder order, int version, int32_t loops, int32_t singles, std::string_view track);

// A name field: a length byte, the name, zeros up to `width`.
ByteWriter& bank_name_field(ByteWriter& w, std::string_view name, size_t width);

struct BankChunkPlan {
    int32_t loc;
    std::string name;
};

// A loop table: the play order (chunk numbers from 1) and the chunks.
std::string bank_loop_table(ByteOrder order, const std::vector<int16_t>& play,
                            const std::vector<BankChunkPlan>& chunks);

// A one-shot table; with `follow` > 0 each record also has a follow-name
// field of that width.
std::string bank_one_shot_table(ByteOrder order, const std::vector<BankChunkPlan>& chunks, size_t follow = 0,
                                const std::vector<std::string>& follows = {});

} // namespace orvik::test
