#pragma once

// Control: the base of every GUI element.

#include "scene/2d/canvas_item.h"

class Control : public CanvasItem {
    ORVCLASS(Control, CanvasItem)

public:
    Control() = default;
    ~Control() override;
};
