#pragma once

// FuncRef: a counted value naming one method of one object, so a script can
// keep something callable and call it later. The object is named by
// instance id and never kept alive: once it is freed, calls find nothing and
// fail softly instead of touching freed memory.

#include "core/reference.h"

class FuncRef : public Reference {
    ORVCLASS(FuncRef, Reference);

    ObjectID id = 0;
    StringName function;

protected:
    static void _bind_methods();

public:
    FuncRef() = default;

    // A target that is not there leaves the error kind "instance is null"
    // and prints nothing, so the caller's own error reporting names it.
    Variant call_func(const Variant** p_args, int p_argcount, Variant::CallError& r_error);
    Variant call_funcv(const Array& p_args);
    // A null object is reported and the previous target stays.
    void set_instance(Object* p_obj);
    void set_function(const StringName& p_func) { function = p_func; }
    StringName get_function() { return function; }
    // True while the object exists and has the method.
    bool is_valid() const;
};
