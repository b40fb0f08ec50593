#pragma once
// Movie files: container files holding a chain of segments, each with its
// own palette, frames (with clickable regions, sounds and events), a
// looping audio bed, a table of named sounds and timed cues.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/vk/container.h"
#include "game/vk/result.h"

namespace vk {

inline constexpr int64_t kMovieVersion = 4;
// A frame without a click-region record has this type.
inline constexpr int64_t kMovieFramePlain = 6;

struct MovieRegion {
    int64_t Type = 0;
    int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0; // left, top, right, bottom
    std::string Sound, Event, Target;
    int64_t Record = 0; // offset of the region's record in its container
};

struct MovieFrame {
    int64_t Type = kMovieFramePlain;
    int64_t Height = 0, Width = 0;
    int64_t LocationFrame = 0; // slot of the frame's image
    std::string Name;
    std::string Sound, Event, Target; // sound started with the frame, event raised, its target
    std::vector<MovieRegion> Regions; // a frame with regions makes its segment interactive
    int64_t HoldTicks = 0;            // ticks of 1/60 s
    bool WaitsForVoice = false;
    bool HoldsDeadline = false;
    bool PlaysThroughRegions = false;
    int64_t LocationClickRegion = 0; // slot of the click-region record, 0 for none
    int64_t Record = 0;              // offset of the frame's record in the segment container
};

struct MovieCue {
    int64_t Tick = 0;
    std::string Target;
};

struct MovieSegment {
    std::shared_ptr<const vk::File> File; // the movie file, for later container access
    int64_t Bias = 0; // slot of the segment's container; references inside are relative to it
    int64_t Width = 0, Height = 0;
    int64_t OriginX = 0, OriginY = 0;
    Bytes PaletteRaw; // 2048 bytes, a view into the file
    std::vector<MovieFrame> Frames;
    std::string ActionFrame1, ActionFrame2;
    int64_t Flags = 0;
    bool KeySkips = false; // bit 0 of Flags
    int64_t MinHoldTicks = 0;
    std::vector<int64_t> AudioChunks; // slots of the looping audio bed, in play order
    bool AudioLoops = false;          // AudioChunks is not empty
    std::unordered_map<std::string, int64_t> Sounds;           // lower-case name to slot
    std::unordered_map<std::string, std::string> SoundFollows; // lower-case name to the next sound
    std::vector<std::string> SoundOrder;                       // keys of Sounds by first appearance
    std::vector<MovieCue> Cues;

    bool Interactive() const;
};

struct Movie {
    std::vector<MovieSegment> Segments; // in chain order
};

// Reads the chain of segments from container 0 on. A segment that fails
// fails the whole movie; a chain that comes back to a segment already read
// ends there.
Result<Movie> ReadMovie(Bytes file);

} // namespace vk
