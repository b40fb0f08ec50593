#include "scene/gui/control.h"

Control::~Control() = default;

// As for nodes: only a live tracked object converts.
Variant::operator Control*() const {
    if (type != OBJECT || !_obj().tracker) return nullptr;
    return dynamic_cast<Control*>(_obj().tracker->instance.load());
}
