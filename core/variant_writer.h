#pragma once

// Writes a value in the engine's text syntax of values, the syntax that
// VariantParser reads back: every type named by its constructor, strings
// quoted and escaped, reals written so that they read back unchanged.

#include "core/error_list.h"
#include "core/resource.h"
#include "core/variant.h"

class VariantWriter {
public:
    // Called once per piece of text, in order; the first failure stops the write and is returned.
    typedef Error (*StoreStringFunc)(void* p_ud, const String& p_string);

    // Containers nested deeper than this (a value that holds itself, say)
    // are written as null: the syntax cannot express a cycle, and the
    // parser refuses deeper text.
    static constexpr int MAX_NESTING_DEPTH = 1024;

    // The text a caller with its own resource table writes for a resource,
    // or an empty String to leave the choice to the writer.
    typedef String (*EncodeResourceFunc)(void* p_ud, const RES& p_resource);

    // A resource held by a counted reference is written as the encoder's
    // text, else as a reference to its file when it has one; every other
    // object is written as its class and stored properties.
    static Error write(const Variant& p_variant, StoreStringFunc p_store_string_func, void* p_store_string_ud,
                       EncodeResourceFunc p_encode_res_func = nullptr, void* p_encode_res_ud = nullptr);
    static Error write_to_string(const Variant& p_variant, String& r_string,
                                 EncodeResourceFunc p_encode_res_func = nullptr,
                                 void* p_encode_res_ud = nullptr);

    // The text of a real: "0", "nan", "inf", "inf_neg", or C's "%lg" form
    // when it reads back to exactly the value, else the shortest text that
    // does. p_single compares after narrowing to a 32-bit float.
    static String real_text(double p_value, bool p_single);
};
