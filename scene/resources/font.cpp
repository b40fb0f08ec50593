#include "scene/resources/font.h"

void Font::draw(RID p_canvas_item, const Point2& p_pos, const String& p_text, const Color& p_modulate, int p_clip_w,
                const Color& p_outline_modulate) const {
    const int length = p_text.length();
    const bool outline = has_outline();
    float x = 0;
    for (int i = 0; i < length; i++) {
        if (p_clip_w >= 0 && x > float(p_clip_w)) break;
        const CharType c = p_text[i];
        const CharType next = i + 1 < length ? CharType(p_text[i + 1]) : 0;
        const Point2 at = p_pos + Point2(x, 0);
        if (outline) draw_char(p_canvas_item, at, c, next, p_outline_modulate, true);
        x += draw_char(p_canvas_item, at, c, next, p_modulate, false);
    }
}
