#pragma once

// CanvasItem: the base of every node drawn on a 2D canvas.

#include "scene/main/node.h"

class CanvasItem : public Node {
    ORVCLASS(CanvasItem, Node)

public:
    CanvasItem() = default;
    ~CanvasItem() override;
};
