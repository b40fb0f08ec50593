#pragma once

// Node: the base of every object that lives in the scene tree.

#include "core/object.h"

class Node : public Object {
    ORVCLASS(Node, Object)

public:
    Node() = default;
    ~Node() override;
};
