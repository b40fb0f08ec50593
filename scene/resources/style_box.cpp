#include "scene/resources/style_box.h"

#include "scene/2d/canvas_item.h"

CanvasItem* StyleBox::get_current_item_drawn() {
    return CanvasItem::get_current_item_drawn();
}
