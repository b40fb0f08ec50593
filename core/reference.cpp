#include "core/reference.h"

#include "core/class_db.h"
#include "core/script_language.h"

// --- Counting ------------------------------------------------------------------

bool Reference::init_ref() {
    if (!reference()) return false;
    // The first holder takes over the count the object was born with.
    uint32_t expected = 1;
    if (refcount_init.compare_exchange_strong(expected, 0)) unreference();
    return true;
}

void Reference::_notify_incremented() {
    if (ScriptInstance* si = get_script_instance()) si->refcount_incremented();
    if (get_binding_count() == 0 || ScriptServer::are_languages_finished()) return;
    for (int i = 0; i < MAX_SCRIPT_INSTANCE_BINDINGS; i++) {
        if (!has_script_instance_binding(i)) continue;
        if (ScriptLanguage* language = ScriptServer::get_language(i)) {
            language->refcount_incremented_instance_binding(this);
        }
    }
}

bool Reference::_notify_decremented() {
    bool keep_going = true;
    if (ScriptInstance* si = get_script_instance()) keep_going = si->refcount_decremented() && keep_going;
    if (get_binding_count() == 0 || ScriptServer::are_languages_finished()) return keep_going;
    // Every hook hears the change, also after one has objected.
    for (int i = 0; i < MAX_SCRIPT_INSTANCE_BINDINGS; i++) {
        if (!has_script_instance_binding(i)) continue;
        if (ScriptLanguage* language = ScriptServer::get_language(i)) {
            keep_going = language->refcount_decremented_instance_binding(this) && keep_going;
        }
    }
    return keep_going;
}

void Reference::_bind_methods() {
    ClassDB::bind_method("init_ref", &Reference::init_ref);
    ClassDB::bind_method("reference", &Reference::reference);
    ClassDB::bind_method("unreference", &Reference::unreference);
}

// --- Weak references -----------------------------------------------------------

Variant WeakRef::get_ref() const {
    if (ref_id == 0) return Variant();
    Object* object = ObjectDB::get_instance(ref_id);
    if (!object) return Variant();
    if (Reference* counted = Object::cast_to<Reference>(object)) {
        // A counted value; an object whose count already reached 0 gives an
        // Object value that holds nothing.
        return Variant(RefPtr(counted));
    }
    return Variant(object);
}

void WeakRef::set_obj(Object* p_object) {
    ref_id = p_object ? p_object->get_instance_id() : 0;
}

void WeakRef::set_ref(const Ref<Reference>& p_ref) {
    ref_id = p_ref.is_valid() ? p_ref->get_instance_id() : 0;
}

void WeakRef::_bind_methods() {
    ClassDB::bind_method("get_ref", &WeakRef::get_ref);
}
