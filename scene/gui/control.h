#pragma once

// Control: the base of every GUI element.

#include "scene/2d/canvas_item.h"

class Control : public CanvasItem {
    ORVCLASS(Control, CanvasItem)

public:
    // A control without a position or size yet sits at its parent's origin.
    Transform2D get_transform() const override { return Transform2D(); }

    Control() = default;
    ~Control() override;
};
