#include "game/engine/subtitle_timing.h"

#include <algorithm>
#include <cmath>

#include "game/vk/text.h"

namespace engine {

namespace {

// The characters of Unicode's White_Space property.
bool subtitleSpace(char32_t c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool idleLineIdent(const std::string& ident) {
    if (ident.size() != 6) return false;
    static constexpr char kIdle[] = "idle ";
    for (size_t i = 0; i < 5; ++i) {
        char c = ident[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kIdle[i]) return false;
    }
    return ident[5] >= '1' && ident[5] <= '4';
}

// Seconds of voice a word weighs: its characters (2 to 10), plus a pause
// after sentence punctuation (4) or a comma (2).
double wordWeight(std::string_view word, int64_t chars) {
    double w = static_cast<double>(std::clamp<int64_t>(chars, 2, 10));
    if (word.find_first_of(".!?;:") != std::string_view::npos) return w + 4;
    if (word.find(',') != std::string_view::npos) return w + 2;
    return w;
}

} // namespace

bool Subtitled(const vk::PuppetDialogue& line) {
    if (line.Raw.empty() || line.Raw[0] == '*') return false;
    if (idleLineIdent(line.Ident)) return false;
    return line.Raw.find_first_not_of(' ') != std::string::npos;
}

subtitleTiming newSubtitleTiming(const std::string& text, double start, double duration) {
    subtitleTiming t;
    t.text = text;
    t.start = start;
    t.duration = duration;
    double total = 0;
    size_t wordStart = 0;
    int64_t chars = 0;
    auto endWord = [&](size_t end) {
        if (chars == 0) return;
        t.ends.push_back(static_cast<int64_t>(end));
        t.starts.push_back(total);
        total += wordWeight(std::string_view(text).substr(wordStart, end - wordStart), chars);
        chars = 0;
    };
    for (size_t at = 0; at < text.size();) {
        const vk::DecodedRune r = vk::DecodeRune(text, at);
        if (subtitleSpace(r.rune)) {
            endWord(at);
        } else {
            if (chars == 0) wordStart = at;
            ++chars;
        }
        at += r.width;
    }
    endWord(text.size());
    if (total > 0) {
        for (double& s : t.starts) s *= duration / total;
    }
    return t;
}

SubtitleReveal RevealAt(const subtitleTiming& timing, int64_t length, double now) {
    const SubtitleReveal all{length, length, 1};
    if (timing.ends.empty()) return all;
    const double elapsed = std::max(0.0, now - timing.start);
    if (elapsed >= timing.duration) return all;
    size_t i = 0;
    while (i + 1 < timing.starts.size() && elapsed >= timing.starts[i + 1]) ++i;
    const double next = i + 1 < timing.starts.size() ? timing.starts[i + 1] : timing.duration;
    const double fade = std::max(1.0, std::min(120.0, next - timing.starts[i]));
    const double steps = std::floor((elapsed - timing.starts[i]) / fade * 6);
    const double alpha = std::min(1.0, 0.15 + 0.85 * steps / 6);
    return {i == 0 ? 0 : timing.ends[i - 1], timing.ends[i], alpha};
}

} // namespace engine
