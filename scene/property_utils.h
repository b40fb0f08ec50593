#pragma once

// Which value a property would have after loading if the scene being saved
// did not store it, and whether a current value differs from that default:
// the packer stores only what differs.

#include "core/object.h"
#include "core/string_name.h"
#include "core/variant.h"

class PropertyUtils {
public:
    // Not symmetric: two floats differ unless they are within a tolerance
    // that grows with the first (the current value).
    static bool is_property_value_different(const Variant& p_a, const Variant& p_b);

    // The default of the property from the object's script, then its class;
    // for a name ending in "/" and digits only (an indexed entry) with no
    // other default, Nil counts as valid. The stored values of the scenes a
    // node was instanced from come first once scene states know their bases.
    static Variant get_property_default_value(const Object* p_object, const StringName& p_property,
                                              bool* r_is_valid = nullptr, bool* r_is_class_default = nullptr);
};
