#pragma once

// Font: the interface canvas items draw text through. Each font kind draws
// one character at a time (and its outline pass when it has one); drawing
// a string walks its characters with the advances they report.

#include "core/color.h"
#include "core/math/vector2.h"
#include "core/resource.h"
#include "core/rid.h"
#include "core/ustring.h"

class Font : public Resource {
    ORVCLASS(Font, Resource);

public:
    // Draws one character and returns how far the pen moves.
    virtual float draw_char(RID p_canvas_item, const Point2& p_pos, CharType p_char, CharType p_next = 0,
                            const Color& p_modulate = Color(1, 1, 1), bool p_outline = false) const = 0;
    virtual bool has_outline() const { return false; }
    // Draws the text from the position; with a clip width of 0 or more no
    // character starts beyond it.
    void draw(RID p_canvas_item, const Point2& p_pos, const String& p_text, const Color& p_modulate = Color(1, 1, 1),
              int p_clip_w = -1, const Color& p_outline_modulate = Color(1, 1, 1)) const;

    Font() = default;
    ~Font() override = default;
};
