#pragma once

// StyleBox: the interface of the boxes controls and canvas items draw as
// backgrounds and frames. Each style-box kind draws itself into a
// rectangle of a canvas item.

#include "core/math/rect2.h"
#include "core/resource.h"
#include "core/rid.h"

class CanvasItem;

class StyleBox : public Resource {
    ORVCLASS(StyleBox, Resource);

public:
    virtual void draw(RID p_canvas_item, const Rect2& p_rect) const = 0;
    // The item whose redraw runs now, for style boxes that read its state.
    static CanvasItem* get_current_item_drawn();

    StyleBox() = default;
    ~StyleBox() override = default;
};
