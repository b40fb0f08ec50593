#include "game/engine/drawing.h"

#include <cmath>
#include <cstdio>

#include "game/engine/fatal.h"
#include "game/script/utf16.h"
#include "game/script/value.h"
#include "game/vk/text.h"

namespace engine {

namespace {

// Characters that may not begin a line: closing punctuation, the prolonged
// sound mark and the small kana.
constexpr std::u32string_view kNoBreak =
    U"、。，．・？！ー」』）｝〕】〉》”’ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ";

bool standsAlone(char32_t r) {
    return r == U' ' || (r >= 0x3000 && r <= 0x30FF) || (r >= 0x3400 && r <= 0x4DBF) ||
           (r >= 0x4E00 && r <= 0x9FFF) || (r >= 0xF900 && r <= 0xFAFF) || (r >= 0xFF00 && r <= 0xFFEF);
}

bool hasNoBreak(std::string_view token) {
    for (size_t at = 0; at < token.size();) {
        vk::DecodedRune r = vk::DecodeRune(token, at);
        if (kNoBreak.find(r.rune) != std::u32string_view::npos) return true;
        at += r.width;
    }
    return false;
}

std::vector<std::string> tokens(std::string_view text) {
    std::vector<std::string> out;
    std::string word;
    for (size_t at = 0; at < text.size();) {
        vk::DecodedRune r = vk::DecodeRune(text, at);
        at += r.width;
        if (standsAlone(r.rune)) {
            if (!word.empty()) out.push_back(std::move(word)), word.clear();
            std::string single;
            vk::AppendUTF8(single, r.rune);
            out.push_back(std::move(single));
        } else {
            vk::AppendUTF8(word, r.rune);
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
    return out;
}

} // namespace

void DrawContext::Restore() {
    if (stack.empty()) RaiseFatal("unbalanced drawing state");
    style = std::move(stack.back());
    stack.pop_back();
}

double DrawContext::MeasureText(std::string_view text) const {
    if (Measure) return Measure(text, style.Font);
    // Without the host: 0.6 of the font size per UTF-16 unit. The size is the
    // font text before its first "px", read as the scripts read a number.
    std::string_view font = style.Font;
    size_t px = font.find("px");
    double size = script::Str(std::string(font.substr(0, px))).Num();
    return static_cast<double>(script::UTF16Units(text).size()) * size * 0.6;
}

void DrawContext::FillText(std::string_view text, double x, double y) {
    DrawCommand c;
    c.Op = "text";
    c.Text = text;
    c.Font = style.Font;
    c.Color = style.Fill;
    c.X = x, c.Y = y;
    Commands.push_back(std::move(c));
}

void DrawContext::FillRect(double x, double y, double w, double h) {
    DrawCommand c;
    c.Op = "rect";
    c.Color = style.Fill;
    c.X = x, c.Y = y, c.W = w, c.H = h;
    Commands.push_back(std::move(c));
}

std::vector<std::string> WrapText(std::string_view text, const std::function<double(std::string_view)>& measure,
                                  double max) {
    std::vector<std::string> lines(1);
    for (std::string& token : tokens(text)) {
        std::string& line = lines.back();
        if (token == " " && line.empty()) continue;
        std::string candidate = line + token;
        // The first token of a line is never measured, so a word wider than
        // the limit stays whole on a line of its own.
        bool overflows = !line.empty() && measure(candidate) > max;
        if (overflows && !hasNoBreak(token)) {
            lines.push_back(token == " " ? std::string() : std::move(token));
        } else {
            line = std::move(candidate);
        }
    }
    for (std::string& line : lines)
        while (!line.empty() && line.back() == ' ') line.pop_back();
    return lines;
}

std::string fadeColor(double level) {
    if (std::isnan(level)) return "rgba(0,0,0,NaN)";
    double v = std::min(1.0, level);
    if (v == -INFINITY) return "rgba(0,0,0,0.000)";
    // The exact product v × 1000: a double has 53 significant bits and 1000
    // needs 10, so the long double product (64 bits) is exact. Rounding the
    // double product instead would turn 0.0045 (just below) into 5.
    long double x = static_cast<long double>(v) * 1000.0L;
    long double whole = x >= 0 ? std::floor(x) : std::trunc(x);
    if (x >= 0 && x - whole >= 0.5L) whole += 1;
    long double limit = 9.2e18L;  // far levels saturate instead of overflowing
    int64_t q = static_cast<int64_t>(std::max(-limit, std::min(limit, whole)));
    char buf[64];
    std::snprintf(buf, sizeof buf, "rgba(0,0,0,%lld.%03lld)", static_cast<long long>(q / 1000),
                  static_cast<long long>(q % 1000));
    return buf;
}

} // namespace engine
