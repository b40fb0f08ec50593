#pragma once

// The descriptions of the reflective surface of classes and scripts: one
// property (or argument, return value, category or group entry) and one
// method or signal, with their hint kinds, usage bits and method flags.
// Scripts see both as Dictionaries; the conversions keep the key order.

#include "core/array.h"
#include "core/dictionary.h"
#include "core/list.h"
#include "core/string_name.h"
#include "core/ustring.h"
#include "core/variant.h"
#include "core/vector.h"

enum PropertyHint {
    PROPERTY_HINT_NONE = 0,
    PROPERTY_HINT_RANGE = 1,
    PROPERTY_HINT_EXP_RANGE = 2,
    PROPERTY_HINT_ENUM = 3,
    PROPERTY_HINT_EXP_EASING = 4,
    PROPERTY_HINT_LENGTH = 5,
    // 6 is unused.
    PROPERTY_HINT_KEY_ACCEL = 7,
    PROPERTY_HINT_FLAGS = 8,
    PROPERTY_HINT_LAYERS_2D_RENDER = 9,
    PROPERTY_HINT_LAYERS_2D_PHYSICS = 10,
    PROPERTY_HINT_LAYERS_2D_NAVIGATION = 11,
    PROPERTY_HINT_LAYERS_3D_RENDER = 12,
    PROPERTY_HINT_LAYERS_3D_PHYSICS = 13,
    PROPERTY_HINT_LAYERS_3D_NAVIGATION = 14,
    PROPERTY_HINT_FILE = 15,
    PROPERTY_HINT_DIR = 16,
    PROPERTY_HINT_GLOBAL_FILE = 17,
    PROPERTY_HINT_GLOBAL_DIR = 18,
    PROPERTY_HINT_RESOURCE_TYPE = 19,
    PROPERTY_HINT_MULTILINE_TEXT = 20,
    PROPERTY_HINT_PLACEHOLDER_TEXT = 21,
    PROPERTY_HINT_COLOR_NO_ALPHA = 22,
    PROPERTY_HINT_IMAGE_COMPRESS_LOSSY = 23,
    PROPERTY_HINT_IMAGE_COMPRESS_LOSSLESS = 24,
    PROPERTY_HINT_OBJECT_ID = 25,
    PROPERTY_HINT_TYPE_STRING = 26,
    PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE = 27,
    PROPERTY_HINT_METHOD_OF_VARIANT_TYPE = 28,
    PROPERTY_HINT_METHOD_OF_BASE_TYPE = 29,
    PROPERTY_HINT_METHOD_OF_INSTANCE = 30,
    PROPERTY_HINT_METHOD_OF_SCRIPT = 31,
    PROPERTY_HINT_PROPERTY_OF_VARIANT_TYPE = 32,
    PROPERTY_HINT_PROPERTY_OF_BASE_TYPE = 33,
    PROPERTY_HINT_PROPERTY_OF_INSTANCE = 34,
    PROPERTY_HINT_PROPERTY_OF_SCRIPT = 35,
    PROPERTY_HINT_OBJECT_TOO_BIG = 36,
    PROPERTY_HINT_NODE_PATH_VALID_TYPES = 37,
    PROPERTY_HINT_SAVE_FILE = 38,
    // Added after the others, so it follows SAVE_FILE rather than ENUM.
    PROPERTY_HINT_ENUM_SUGGESTION = 39,
    PROPERTY_HINT_MAX = 40,
};

enum PropertyUsageFlags {
    PROPERTY_USAGE_STORAGE = 1,
    PROPERTY_USAGE_EDITOR = 2,
    PROPERTY_USAGE_NETWORK = 4,
    PROPERTY_USAGE_EDITOR_HELPER = 8,
    PROPERTY_USAGE_CHECKABLE = 16,
    PROPERTY_USAGE_CHECKED = 32,
    PROPERTY_USAGE_INTERNATIONALIZED = 64,
    PROPERTY_USAGE_GROUP = 128,
    PROPERTY_USAGE_CATEGORY = 256,
    PROPERTY_USAGE_NO_INSTANCE_STATE = 2048,
    PROPERTY_USAGE_RESTART_IF_CHANGED = 4096,
    PROPERTY_USAGE_SCRIPT_VARIABLE = 8192,
    // Bits with a meaning inside the object model only; scripts never see them.
    PROPERTY_USAGE_AT_SCRIPT_DEFAULT = 1 << 17,
    PROPERTY_USAGE_ENUM_CLASS = 1 << 18,
    PROPERTY_USAGE_ANY_TYPE = 1 << 19,
    PROPERTY_USAGE_INTERNAL_ENTRY = 1 << 20,
    PROPERTY_USAGE_COPY_ON_DUPLICATE = 1 << 21,

    PROPERTY_USAGE_DEFAULT = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_NETWORK,
    PROPERTY_USAGE_DEFAULT_INTL = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_INTERNATIONALIZED,
    PROPERTY_USAGE_NOEDITOR = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_NETWORK,
};

enum MethodFlags {
    METHOD_FLAG_NORMAL = 1,
    METHOD_FLAG_EDITOR = 2,
    METHOD_FLAG_NOSCRIPT = 4,
    METHOD_FLAG_CONST = 8,
    METHOD_FLAG_REVERSE = 16,
    METHOD_FLAG_VIRTUAL = 32,
    METHOD_FLAG_FROM_SCRIPT = 64,
    METHOD_FLAG_VARARG = 128,
    METHOD_FLAGS_DEFAULT = METHOD_FLAG_NORMAL,
};

// A type number from outside (a script, a file): numbers that name no type give NIL.
inline Variant::Type variant_type_from_int(int64_t p_type) {
    return (p_type >= 0 && p_type < Variant::VARIANT_MAX) ? Variant::Type(p_type) : Variant::NIL;
}

struct PropertyInfo {
    Variant::Type type = Variant::NIL;
    String name;
    StringName class_name;
    PropertyHint hint = PROPERTY_HINT_NONE;
    String hint_string;
    uint32_t usage = PROPERTY_USAGE_DEFAULT;

    PropertyInfo() = default;
    // With the resource-type hint the class name is always the hint string.
    PropertyInfo(Variant::Type p_type, const String& p_name, PropertyHint p_hint = PROPERTY_HINT_NONE,
                 const String& p_hint_string = String(), uint32_t p_usage = PROPERTY_USAGE_DEFAULT,
                 const StringName& p_class_name = StringName());

    operator Dictionary() const;
    // Missing keys keep their defaults; the resource-type rule is not applied.
    static PropertyInfo from_dict(const Dictionary& p_dict);
};

Array convert_property_list(const List<PropertyInfo>* p_list);

struct MethodInfo {
    String name;
    PropertyInfo return_value;
    uint32_t flags = METHOD_FLAGS_DEFAULT;
    int id = 0;
    List<PropertyInfo> arguments;
    Vector<Variant> default_arguments;

    MethodInfo() = default;
    explicit MethodInfo(Variant::Type p_return_type);
    explicit MethodInfo(const String& p_name);
    MethodInfo(Variant::Type p_return_type, const String& p_name);
    MethodInfo(const PropertyInfo& p_return, const String& p_name);

    // A name followed by one to five argument descriptions, optionally
    // preceded by a return type or a whole return description.
    template <class... Args>
    MethodInfo(const String& p_name, const PropertyInfo& p_arg1, const Args&... p_args) : name(p_name) {
        add_arguments(p_arg1, p_args...);
    }
    template <class... Args>
    MethodInfo(Variant::Type p_return_type, const String& p_name, const PropertyInfo& p_arg1,
               const Args&... p_args)
        : name(p_name) {
        return_value.type = p_return_type;
        add_arguments(p_arg1, p_args...);
    }
    template <class... Args>
    MethodInfo(const PropertyInfo& p_return, const String& p_name, const PropertyInfo& p_arg1,
               const Args&... p_args)
        : name(p_name), return_value(p_return) {
        add_arguments(p_arg1, p_args...);
    }

    operator Dictionary() const;
    // "id" is not read back: the result's id is always 0.
    static MethodInfo from_dict(const Dictionary& p_dict);

private:
    template <class... Args> void add_arguments(const Args&... p_args) {
        static_assert(sizeof...(Args) <= 5, "a method description takes at most five argument descriptions");
        (arguments.push_back(p_args), ...);
    }
};
