#include "scene/2d/canvas_item.h"

CanvasItem::~CanvasItem() = default;
