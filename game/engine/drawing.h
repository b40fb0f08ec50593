#pragma once
// Text, rectangles and outlines over the game picture are not drawn into
// the frame: they are collected as commands that the host draws with its own
// fonts after each painted frame.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct DrawCommand {
    std::string Op;  // "text", "rect" (filled) or "stroke" (outline)
    std::string Text;
    std::string Font;
    std::string Color;
    double X = 0, Y = 0;
    double W = 0, H = 0;
    double Line = 0;  // line width of a "stroke"
};

struct drawingStyle {
    std::string Font = "12px Arial";  // CSS font text
    std::string Fill = "#fff";
    std::string Stroke = "#fff";
    double LineWidth = 1;
};

using MeasureFn = std::function<double(std::string_view text, std::string_view font)>;

struct DrawContext {
    int64_t Width = 512;
    int64_t Height = 384;
    uint64_t Version = 0;  // up by one for every new overlay; the host redraws on change
    std::vector<DrawCommand> Commands;
    drawingStyle style;
    std::vector<drawingStyle> stack;
    MeasureFn Measure;  // the host's measuring; estimated when unset

    void Save() { stack.push_back(style); }
    // Every Restore pairs with an earlier Save: an unbalanced one is a fault
    // of the runtime's own code.
    void Restore();
    double MeasureText(std::string_view text) const;
    void FillText(std::string_view text, double x, double y);
    void FillRect(double x, double y, double w, double h);
};

// Breaks a text into lines no wider than `max` where it can: words stay
// whole, each CJK character may start a line, closing punctuation never does.
std::vector<std::string> WrapText(std::string_view text, const std::function<double(std::string_view)>& measure,
                                  double max);

// The colour of the fade rectangle: translucent black, alpha the level
// (capped at 1) to three decimals.
std::string fadeColor(double level);

} // namespace engine
