#pragma once
// Sound banks: container files naming a set's looping music chunks and its
// one-shot sounds; and the loop and one-shot tables they share with movies.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/vk/container.h"
#include "game/vk/result.h"

namespace vk {

// The play order of a loop table holds at most this many entries.
inline constexpr int64_t kMaxLoopPlayOrder = 130;
// Loop tables shorter than this hold nothing and are ignored.
inline constexpr int64_t kLoopTableMinSize = 270;
inline constexpr int64_t kLoopChunkRecordSize = 26;
inline constexpr int64_t kBankNameWidth = 15;

// One named sound of a bank or of a movie segment.
struct BankChunk {
    std::string Identifier; // the name as stored (may hold a path with "/")
    int64_t ContainerLoc = 0; // slot of the sound's audio container in the same file
    int64_t IDOffset = 0;     // offset of the name field within its table container
    std::string Follow;       // the sound that follows this one ("" when none)
};

struct AudioBank {
    std::string TrackName;           // without a trailing ".wav"
    std::vector<int64_t> LoopChunks; // slots of the looping music, in play order
    std::unordered_map<std::string, BankChunk> Singles; // by lower-case name after the last "/"
    std::vector<std::string> SingleOrder; // keys of Singles in order of first appearance
};

struct LoopTable {
    std::vector<int64_t> PlayOrder; // chunk numbers counted from 1
    std::vector<BankChunk> Chunks;
};

// The version of a bank's or a movie's head container: the big-endian
// 16-bit value at 0 in big-endian files (0 under 2 bytes), the version word
// in little-endian files.
int64_t BankVersion(const File& file, int64_t slot = 0);

Result<LoopTable> ReadLoopTable(const Bytes& container, ByteOrder order);
// The chunks in play order; entries outside 1..chunk count are skipped.
Result<std::vector<BankChunk>> ReadLoopChunks(const Bytes& container, ByteOrder order);
// The records of a one-shot table with a name field of `nameWidth` and,
// when `followWidth` > 0, a follow-name field of that width.
Result<std::vector<BankChunk>> ReadOneShotChunks(const Bytes& container, int64_t nameWidth, int64_t followWidth,
                                                 ByteOrder order);

Result<AudioBank> ReadAudioBankFrom(const File& file);

} // namespace vk
