// Properties, metadata and calls by name: how scripts, signals, the message
// queue and the file formats reach any object without knowing its class.

#include "core/class_db.h"
#include "core/local_vector.h"
#include "core/object.h"
#include "core/object_call_args.h"
#include "core/object_core_names.h"
#include "core/resource.h"
#include "core/script_language.h"
#include "core/translation.h"

namespace {

// The arguments of the fixed forms end at the first Nil.
int count_leading_arguments(const Variant** p_args, int p_max) {
    int argc = 0;
    while (argc < p_max && p_args[argc]->get_type() != Variant::NIL) argc++;
    return argc;
}

// A value of the type whose members a static type walk can look at; the
// types without named members give Nil, on which every member read fails
// just as it would on a value of that type.
Variant member_probe_of(Variant::Type p_type) {
    switch (p_type) {
    case Variant::VECTOR2: return Vector2();
    case Variant::RECT2: return Rect2();
    case Variant::VECTOR3: return Vector3();
    case Variant::TRANSFORM2D: return Transform2D();
    case Variant::PLANE: return Plane();
    case Variant::QUAT: return Quat();
    case Variant::AABB: return AABB();
    case Variant::BASIS: return Basis();
    case Variant::TRANSFORM: return Transform();
    case Variant::COLOR: return Color();
    default: return Variant();
    }
}

// Resources hold each other and containers may hold themselves; deeper
// nesting than values may have is not walked.
constexpr int MAX_RESOURCE_PATH_DEPTH = Variant::MAX_RECURSION_DEPTH;

void clear_paths_of_object(Object* p_object, int p_depth);

// A resource stored inside another file ("res://scene.tscn::3") forgets
// its path, and so do the resources its own values hold.
void clear_paths_in_value(const Variant& p_var, int p_depth) {
    if (p_depth > MAX_RESOURCE_PATH_DEPTH) return;
    switch (p_var.get_type()) {
    case Variant::OBJECT: {
        Resource* res = Object::cast_to<Resource>(p_var.operator Object*());
        if (!res) return;
        const String path = res->get_path();
        if (!path.begins_with("res://") || path.find("::") == -1) return;
        res->set_path("");
        clear_paths_of_object(res, p_depth + 1);
    } break;
    case Variant::ARRAY: {
        const Array a = p_var;
        for (int i = 0; i < a.size(); i++) clear_paths_in_value(a[i], p_depth + 1);
    } break;
    case Variant::DICTIONARY: {
        const Dictionary d = p_var;
        for (const Variant* key = d.next(); key; key = d.next(key)) {
            clear_paths_in_value(*key, p_depth + 1);
            clear_paths_in_value(d[*key], p_depth + 1);
        }
    } break;
    default:
        break;
    }
}

void clear_paths_of_object(Object* p_object, int p_depth) {
    List<PropertyInfo> plist;
    p_object->get_property_list(&plist);
    for (const List<PropertyInfo>::Element* E = plist.front(); E; E = E->next()) {
        clear_paths_in_value(p_object->get(E->get().name), p_depth);
    }
}

} // namespace

// --- Properties by name -----------------------------------------------------------------

void Object::set(const StringName& p_name, const Variant& p_value, bool* r_valid) {
    if (_script_instance && _script_instance->set(p_name, p_value)) {
        if (r_valid) *r_valid = true;
        return;
    }
    // The class database sets the flag itself when it knows the property.
    if (ClassDB::set_property(this, p_name, p_value, r_valid)) return;

    if (object_names::is_script(p_name)) {
        set_script(p_value);
        if (r_valid) *r_valid = true;
        return;
    }
    if (object_names::is_meta(p_name)) {
        // A copy, so the caller's Dictionary no longer reaches the object.
        _metadata = Dictionary(p_value.duplicate());
        if (r_valid) *r_valid = true;
        return;
    }
    if (_setv(p_name, p_value)) {
        if (r_valid) *r_valid = true;
        return;
    }
    bool valid = false;
    setvar(p_name, p_value, &valid);
    if (r_valid) *r_valid = valid;
}

Variant Object::get(const StringName& p_name, bool* r_valid) const {
    Variant ret;
    if (_script_instance && _script_instance->get(p_name, ret)) {
        if (r_valid) *r_valid = true;
        return ret;
    }
    if (ClassDB::get_property(const_cast<Object*>(this), p_name, ret)) {
        if (r_valid) *r_valid = true;
        return ret;
    }
    if (object_names::is_script(p_name)) {
        if (r_valid) *r_valid = true;
        return _script;
    }
    if (object_names::is_meta(p_name)) {
        if (r_valid) *r_valid = true;
        return _metadata; // shared: changes made through it reach the object
    }
    if (_getv(p_name, ret)) {
        if (r_valid) *r_valid = true;
        return ret;
    }
    bool valid = false;
    ret = getvar(p_name, &valid);
    if (r_valid) *r_valid = valid;
    return valid ? ret : Variant();
}

Variant Object::get_indexed(const Vector<StringName>& p_names, bool* r_valid) const {
    if (p_names.empty()) {
        if (r_valid) *r_valid = false;
        return Variant();
    }
    bool valid = false;
    Variant current = get(p_names[0], &valid);
    // A failed first read is not checked here: the next read then runs on Nil.
    for (int i = 1; i < p_names.size(); i++) {
        current = current.get_named(p_names[i], &valid);
        if (!valid) break;
    }
    if (r_valid) *r_valid = valid;
    return current;
}

void Object::set_indexed(const Vector<StringName>& p_names, const Variant& p_value, bool* r_valid) {
    if (p_names.empty()) {
        if (r_valid) *r_valid = false;
        return;
    }
    if (p_names.size() == 1) {
        set(p_names[0], p_value, r_valid);
        return;
    }
    bool local_valid = false;
    bool& valid = r_valid ? *r_valid : local_valid;

    // Read down the path, then write the modified copies back up it.
    LocalVector<Variant> value_stack;
    value_stack.push_back(get(p_names[0], &valid));
    if (!valid) return;
    for (int i = 1; i < p_names.size() - 1; i++) {
        value_stack.push_back(value_stack[value_stack.size() - 1].get_named(p_names[i], &valid));
        if (!valid) return;
    }
    value_stack.push_back(p_value);
    for (int i = p_names.size() - 1; i >= 1; i--) {
        const uint32_t top = value_stack.size() - 1;
        value_stack[top - 1].set_named(p_names[i], value_stack[top], &valid);
        value_stack.resize(top);
        if (!valid) return;
    }
    set(p_names[0], value_stack[0], &valid);
    value_stack.resize(0);
    ERR_FAIL_COND(!value_stack.empty());
}

void Object::get_property_list(List<PropertyInfo>* p_list, bool p_reversed) const {
    const PropertyInfo script_category(Variant::NIL, "Script Variables", PROPERTY_HINT_NONE, String(),
                                       PROPERTY_USAGE_CATEGORY);
    if (_script_instance && p_reversed) {
        p_list->push_back(script_category);
        _script_instance->get_property_list(p_list);
    }
    _get_property_listv(p_list, p_reversed);
    if (!is_class("Script")) {
        p_list->push_back(
            PropertyInfo(Variant::OBJECT, "script", PROPERTY_HINT_RESOURCE_TYPE, "Script", PROPERTY_USAGE_DEFAULT));
    }
    if (!_metadata.empty()) {
        p_list->push_back(PropertyInfo(Variant::DICTIONARY, "__meta__", PROPERTY_HINT_NONE, String(),
                                       PROPERTY_USAGE_NOEDITOR | PROPERTY_USAGE_INTERNAL_ENTRY));
    }
    if (_script_instance && !p_reversed) {
        p_list->push_back(script_category);
        _script_instance->get_property_list(p_list);
    }
}

Variant::Type Object::get_static_property_type(const StringName& p_property, bool* r_valid) const {
    bool found = false;
    Variant::Type type = ClassDB::get_property_type(get_class_name(), p_property, &found);
    if (found) {
        if (r_valid) *r_valid = true;
        return type;
    }
    if (_script_instance) return _script_instance->get_property_type(p_property, r_valid);
    if (r_valid) *r_valid = false;
    return Variant::NIL;
}

Variant::Type Object::get_static_property_type_indexed(const Vector<StringName>& p_path, bool* r_valid) const {
    if (r_valid) *r_valid = false;
    if (p_path.empty()) return Variant::NIL;
    bool found = false;
    const Variant::Type type = get_static_property_type(p_path[0], &found);
    if (!found) return Variant::NIL;
    if (p_path.size() == 1) {
        if (r_valid) *r_valid = true;
        return type;
    }
    Variant check = member_probe_of(type);
    for (int i = 1; i < p_path.size(); i++) {
        const Variant::Type t = check.get_type();
        // What such a value holds is only known at run time.
        if (t == Variant::OBJECT || t == Variant::DICTIONARY || t == Variant::ARRAY) return Variant::NIL;
        bool valid = false;
        check = check.get_named(p_path[i], &valid);
        if (!valid) return Variant::NIL;
    }
    if (r_valid) *r_valid = true;
    return check.get_type();
}

Variant Object::getvar(const Variant&, bool* r_valid) const {
    if (r_valid) *r_valid = false;
    return Variant();
}

void Object::setvar(const Variant&, const Variant&, bool* r_valid) {
    if (r_valid) *r_valid = false;
}

// --- Metadata -----------------------------------------------------------------------------

void Object::set_meta(const String& p_name, const Variant& p_value) {
    if (p_value.get_type() == Variant::NIL) {
        _metadata.erase(p_name);
        return;
    }
    _metadata[p_name] = p_value;
}

void Object::remove_meta(const String& p_name) {
    _metadata.erase(p_name);
}

bool Object::has_meta(const String& p_name) const {
    return _metadata.has(p_name);
}

Variant Object::get_meta(const String& p_name, const Variant& p_default) const {
    if (_metadata.has(p_name)) return _metadata[p_name];
    if (p_default.get_type() != Variant::NIL) return p_default;
    ERR_FAIL_V_MSG(Variant(), "The object does not have any 'meta' values with the key '" + p_name + "'.");
}

void Object::get_meta_list(List<String>* p_list) const {
    for (const Variant* key = _metadata.next(); key; key = _metadata.next(key)) p_list->push_back(*key);
}

// --- Calls by name --------------------------------------------------------------------------

bool Object::_free_by_call() {
    // A counted object belongs to its holders: freeing it here would leave
    // every Ref, RefPtr and Variant that holds it pointing at freed memory.
    ERR_FAIL_COND_V_MSG(Object::cast_to<Reference>(this), false,
                        "Can't free a Reference by calling \"free\": it is freed when its last reference is dropped.");
    memdelete(this);
    return true;
}

Variant Object::call(const StringName& p_method, const Variant** p_args, int p_argcount,
                     Variant::CallError& r_error) {
    r_error.error = Variant::CallError::CALL_OK;
    if (object_names::is_free(p_method)) {
        // Nothing of the object may be used once this returns true.
        if (!_free_by_call()) r_error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
        return Variant();
    }
    Variant ret;
    if (_script_instance) {
        ret = _script_instance->call(p_method, p_args, p_argcount, r_error);
        switch (r_error.error) {
        case Variant::CallError::CALL_OK:
        case Variant::CallError::CALL_ERROR_INVALID_ARGUMENT:
        case Variant::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
        case Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
            return ret; // the script handled or rejected the call
        default:
            break; // the script has no such method: the class may
        }
    }
    MethodBind* method = ClassDB::get_method(get_class_name(), p_method);
    if (method) {
        ret = method->call(this, p_args, p_argcount, r_error);
    } else {
        r_error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
    }
    return ret;
}

Variant Object::call(const StringName& p_method, const Variant& p_arg1, const Variant& p_arg2,
                     const Variant& p_arg3, const Variant& p_arg4, const Variant& p_arg5, const Variant& p_arg6,
                     const Variant& p_arg7, const Variant& p_arg8) {
    const Variant* args[8] = {&p_arg1, &p_arg2, &p_arg3, &p_arg4, &p_arg5, &p_arg6, &p_arg7, &p_arg8};
    Variant::CallError error;
    return call(p_method, args, count_leading_arguments(args, 8), error);
}

Variant Object::callv(const StringName& p_method, const Array& p_args) {
    // The call reads its own copy of the values: the method (a handler of an
    // emitted signal, say) may change or clear the caller's array meanwhile.
    const Array values = p_args.duplicate();
    const int argc = values.size();
    CallArgPointers args;
    if (!args.reserve(argc)) return Variant();
    for (int i = 0; i < argc; i++) args[i] = &values[i];

    Variant::CallError error;
    Variant ret = call(p_method, args.ptr(), argc, error);
    if (error.error != Variant::CallError::CALL_OK) {
        ERR_FAIL_V_MSG(Variant(), "Error calling method from 'callv': " +
                                      Variant::get_call_error_text(this, p_method, args.ptr(), argc, error) + ".");
    }
    return ret;
}

void Object::call_multilevel(const StringName& p_method, const Variant** p_args, int p_argcount) {
    if (object_names::is_free(p_method)) {
        _free_by_call();
        return;
    }
    if (_script_instance) _script_instance->call_multilevel(p_method, p_args, p_argcount);
    MethodBind* method = ClassDB::get_method(get_class_name(), p_method);
    if (method) {
        Variant::CallError error;
        method->call(this, p_args, p_argcount, error);
    }
}

void Object::call_multilevel_reversed(const StringName& p_method, const Variant** p_args, int p_argcount) {
    MethodBind* method = ClassDB::get_method(get_class_name(), p_method);
    if (method) {
        Variant::CallError error;
        method->call(this, p_args, p_argcount, error);
    }
    if (_script_instance) _script_instance->call_multilevel_reversed(p_method, p_args, p_argcount);
}

void Object::call_multilevel(const StringName& p_name, const Variant& p_arg1, const Variant& p_arg2,
                             const Variant& p_arg3, const Variant& p_arg4, const Variant& p_arg5,
                             const Variant& p_arg6, const Variant& p_arg7, const Variant& p_arg8) {
    const Variant* args[8] = {&p_arg1, &p_arg2, &p_arg3, &p_arg4, &p_arg5, &p_arg6, &p_arg7, &p_arg8};
    call_multilevel(p_name, args, count_leading_arguments(args, 8));
}

bool Object::has_method(const StringName& p_method) const {
    if (object_names::is_free(p_method)) return true;
    if (_script_instance && _script_instance->has_method(p_method)) return true;
    return ClassDB::has_method(get_class_name(), p_method);
}

void Object::get_method_list(List<MethodInfo>* p_list) const {
    ClassDB::get_method_list(get_class_name(), p_list);
    if (_script_instance) _script_instance->get_method_list(p_list);
}

namespace {

// The script-visible call forms take the method name as their first
// argument; false (with the error set) when it is missing or not a String.
bool check_method_name_argument(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
    if (p_argcount < 1) {
        r_error.error = Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_error.argument = 0;
        return false;
    }
    if (p_args[0]->get_type() != Variant::STRING) {
        r_error.error = Variant::CallError::CALL_ERROR_INVALID_ARGUMENT;
        r_error.argument = 0;
        r_error.expected = Variant::STRING;
        return false;
    }
    return true;
}

} // namespace

Variant Object::_call_bind(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
    if (!check_method_name_argument(p_args, p_argcount, r_error)) return Variant();
    const StringName method = *p_args[0];
    return call(method, &p_args[1], p_argcount - 1, r_error);
}

Variant Object::_call_deferred_bind(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
    if (!check_method_name_argument(p_args, p_argcount, r_error)) return Variant();
    r_error.error = Variant::CallError::CALL_OK;
    const StringName method = *p_args[0];
    _push_deferred_call(_instance_id, method, &p_args[1], p_argcount - 1, true);
    return Variant();
}

// --- Translation, text form and the rest ------------------------------------------------------

StringName Object::tr(const StringName& p_message) const {
    if (!_translate_messages || !TranslationServer::get_singleton()) return p_message;
    return TranslationServer::get_singleton()->translate(p_message);
}

String Object::to_string() {
    if (_script_instance) {
        bool valid = false;
        String ret = _script_instance->to_string(&valid);
        if (valid) return ret;
    }
    return "[" + get_class() + ":" + itos(int64_t(_instance_id)) + "]";
}

void Object::get_translatable_strings(List<String>* p_strings) const {
    List<PropertyInfo> plist;
    get_property_list(&plist);
    for (const List<PropertyInfo>::Element* E = plist.front(); E; E = E->next()) {
        if (!(E->get().usage & PROPERTY_USAGE_INTERNATIONALIZED)) continue;
        const String text = get(E->get().name);
        if (!text.empty()) p_strings->push_back(text);
    }
}

void Object::clear_internal_resource_paths() {
    clear_paths_of_object(this, 0);
}

void Object::_clear_internal_resource_paths(const Variant& p_var) {
    clear_paths_in_value(p_var, 0);
}

// --- Script-visible forms ---------------------------------------------------------------------

void Object::_set_bind(const String& p_set, const Variant& p_value) {
    set(p_set, p_value);
}

Variant Object::_get_bind(const String& p_name) const {
    return get(p_name);
}

void Object::_set_indexed_bind(const NodePath& p_name, const Variant& p_value) {
    set_indexed(p_name.get_as_property_path().get_subnames(), p_value);
}

Variant Object::_get_indexed_bind(const NodePath& p_name) const {
    return get_indexed(p_name.get_as_property_path().get_subnames());
}

Array Object::_get_property_list_bind() const {
    List<PropertyInfo> plist;
    get_property_list(&plist);
    return convert_property_list(&plist);
}

Array Object::_get_method_list_bind() const {
    List<MethodInfo> ml;
    get_method_list(&ml);
    Array ret;
    for (const List<MethodInfo>::Element* E = ml.front(); E; E = E->next()) ret.push_back(Dictionary(E->get()));
    return ret;
}

PoolVector<String> Object::_get_meta_list_bind() const {
    PoolVector<String> names;
    for (const Variant* key = _metadata.next(); key; key = _metadata.next(key)) names.push_back(*key);
    return names;
}
