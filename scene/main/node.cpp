#include "scene/main/node.h"

Node::~Node() = default;

// A value reaches its node only through the tracker: one held through a
// counted reference is not a node, and a deleted node reads as null.
Variant::operator Node*() const {
    if (type != OBJECT || !_obj().tracker) return nullptr;
    return dynamic_cast<Node*>(_obj().tracker->instance.load());
}
