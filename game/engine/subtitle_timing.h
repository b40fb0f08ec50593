#pragma once
// Subtitles of conversation lines: which lines show one, and how far a
// subtitle is revealed while its voice plays. Each word gets a slot of the
// voice's length in proportion to its weight (its length plus a pause for
// punctuation); the word being spoken fades in over the start of its slot.
// Positions are byte offsets into the UTF-8 text.
#include <cstdint>
#include <string>
#include <vector>

#include "game/vk/puppet.h"

namespace engine {

struct subtitleTiming {
    std::string text;
    double start = 0;    // clock time the voice started (ms)
    double duration = 0; // voice length (ms)
    std::vector<int64_t> ends; // per word: the byte just after its last character
    std::vector<double> starts; // per word: ms after start; the first is 0
};

// The three numbers the view draws a subtitle with: bytes shown fully,
// bytes shown at least partly, and the opacity of the bytes between.
struct SubtitleReveal {
    int64_t Full = 0;
    int64_t Part = 0;
    double Alpha = 1;
};

// Whether a line shows a subtitle at all: a raw text that is not empty,
// does not begin with "*" and is not only spaces, on a line other than the
// idle lines 1 to 4.
bool Subtitled(const vk::PuppetDialogue& line);

subtitleTiming newSubtitleTiming(const std::string& text, double start, double duration);

// The reveal of a timing at the clock `now` for a subtitle of `length`
// bytes; the caller has already checked that the timing belongs to it.
SubtitleReveal RevealAt(const subtitleTiming& timing, int64_t length, double now);

} // namespace engine
