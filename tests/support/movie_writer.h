#pragma once
// Builds the game's movie files for tests, in either byte order: segment
// containers with their frame tables, click-region records, one-shot sound
// tables, audio-bed loop tables and cue tables. Slots inside a segment are
// relative to the segment's own slot.
//
//     ContainerWriter w;
//     w.add(MovieSegment(ByteOrder::Little, {.frames = {{1, 0, "Start"}}}));
//     w.add(frame);   // slot 1: the first frame's picture
//     std::string file = w.build();
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/byte_writer.h"

namespace orvik::test {

// A name field: a length byte, the characters, zeros to 16 bytes.
std::string MovieField(std::string_view s);
std::string MovieField(uint8_t length, std::string_view chars);

struct MovieFramePlan {
    int32_t image = 1; // relative slot of the picture
    int32_t click = 0; // relative slot of the click-region record, 0 for none
    std::string name = "f";
    int16_t height = 100, width = 200;
};

struct MovieSegmentPlan {
    int version = 4;
    int32_t next = 0; // slot of the next segment, 0 ends the chain
    int32_t sounds = 0, bed = 0, cues = 0; // relative slots of the tables
    std::vector<MovieFramePlan> frames;
    int32_t flags = 0x101;
    int32_t minHold = 5;
    int16_t originX = -3, originY = 40;
    int16_t height = 384, width = 512;
    std::string action1 = "act1", action2 = "act2";
};

std::string MovieSegment(ByteOrder order, const MovieSegmentPlan& s);

// A clickable region; the three texts are whole 16-byte fields (MovieField).
struct MovieRegionPlan {
    int16_t type = 0;
    int16_t y0 = 0, x0 = 0, y1 = 0, x1 = 0;
    std::string sound = MovieField(""), event = MovieField(""), target = MovieField("");
};

// A click-region record: the frame's action type, hold ticks and flags
// (1 waits for voice, 4 plays through regions), its sound, event and
// target fields, then the regions. `claimed` overrides the region count;
// `length` cuts or pads the record.
std::string MovieClickRegion(ByteOrder order, int16_t type, int32_t hold, uint8_t flags,
                             const std::vector<MovieRegionPlan>& regions, int32_t claimed = -1, size_t length = 0,
                             const std::string& sound = MovieField(""), const std::string& event = MovieField(""),
                             const std::string& target = MovieField(""));

// One-shot sounds: (relative slot, name) and the frame each is followed by.
std::string MovieOneShots(ByteOrder order, const std::vector<std::pair<int32_t, std::string>>& sounds,
                          const std::vector<std::string>& follows);

// The audio bed: its play order and chunk slots.
std::string MovieLoopTable(ByteOrder order, const std::vector<int16_t>& play, const std::vector<int32_t>& locs);

// Timed cues: a claimed count and (tick, target frame) pairs.
std::string MovieCueTable(ByteOrder order, int32_t claimed, const std::vector<std::pair<int32_t, std::string>>& cues);

// A frame picture of width × height literal rows, every pixel `value`.
std::string LiteralFrame(int width, int height, uint8_t value, ByteOrder order = ByteOrder::Little);

} // namespace orvik::test
