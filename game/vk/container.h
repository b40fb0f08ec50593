#pragma once
// The container file: the outer layout of every asset file of the game.
//
// A 1024-byte head, a table of 32-bit offsets at byte 1024 (one per slot),
// and container records, each an ID, a byte length and that many bytes. The
// head and the records are in either byte order; the file-size field of the
// head tells which. Containers are found by slot number (their position in
// the offset table), never by the ID inside the record.
#include <cstdint>
#include <vector>

#include "game/vk/bytes.h"
#include "game/vk/result.h"

namespace vk {

inline constexpr int64_t kHeadSize = 1024;

struct FileHeader {
    int32_t FourCC = 0; // kind tag; kept, never checked
    int32_t FileSize = 0;
    int32_t ContainerCount = 0;
    int32_t Type = 0;     // 1 or 2: GapWhere names the gap slots; else offsets <= 1024 are gaps
    int32_t GapWhere = 0;
};

struct Container {
    int32_t ID = 0;  // the record's ID; for a gap slot, the slot number
    Bytes Data;      // a view into the file's bytes (8 zero bytes for a gap slot)
    bool Gap = false; // a slot that holds no container
};

struct File {
    FileHeader Header;
    std::vector<Container> Containers; // index = slot number
    std::vector<uint8_t> HeaderRaw;    // a copy of the first 1024 bytes
    ByteOrder Order = ByteOrder::Little;
    Bytes Source;                      // the whole file; the one owner every view shares

    // The container of a slot, or null when the slot number is out of range.
    const Container* slot(int64_t n) const {
        return n >= 0 && n < static_cast<int64_t>(Containers.size()) ? &Containers[n] : nullptr;
    }
};

// The byte order of a file, decided from its file-size field before anything
// is read: little-endian unless only the big-endian reading matches.
ByteOrder DetectOrder(const Bytes& file);

// Parses the head and the offset table and cuts the file into containers.
// The containers are views sharing `file`'s owner: pass an owned buffer
// (Bytes::Own) to have the File keep it alive.
Result<File> ReadFile(Bytes file);

// Reads one container record at a byte offset of the whole file. On a
// truncated record the container is given together with the error.
Result<Container> ReadContainer(const Bytes& file, int64_t offset, ByteOrder order = ByteOrder::Little);

// The version word of sets, stages, shops and puppets: bytes 2..5 of slot
// 0's data as a little-endian signed number whatever the file's order; 0
// when slot 0 is a gap or shorter than 6 bytes.
int32_t VersionWord(const File& file);

} // namespace vk
