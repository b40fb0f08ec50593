#include "core/object.h"

#include "core/class_db.h"
#include "core/os/mutex.h"
#include "core/script_language.h"

namespace {

// Marks the tracker slot while one thread makes the record.
ObjectTracker* const TRACKER_BUSY = reinterpret_cast<ObjectTracker*>(uintptr_t(1));

} // namespace

void postinitialize_handler(Object* p_object) {
    p_object->_postinitialize();
}

bool predelete_handler(Object* p_object) {
    return p_object->_predelete();
}

void ObjectTracker::release(ObjectTracker* p_tracker) {
    if (p_tracker->users.fetch_sub(1) == 1) memdelete(p_tracker);
}

// --- Life cycle ---------------------------------------------------------------

Object::Object() {
    _instance_id = ObjectDB::add_instance(this);
}

Object::~Object() {
    ObjectTracker* tracker = _tracker.load();
    while (tracker == TRACKER_BUSY) tracker = _tracker.load(); // another thread is publishing it
    if (tracker) {
        tracker->instance.store(nullptr);
        ObjectTracker::release(tracker);
    }
    if (_script_instance) memdelete(_script_instance);
    _script_instance = nullptr;

    if (_emitting) {
        ERR_PRINT("Object " + to_string() +
                  " was freed or unreferenced while a signal is being emitted from it. Try connecting to the "
                  "signal using 'CONNECT_DEFERRED' flag, or use queue_free() to free the object (if this object "
                  "is a Node) to avoid this error and potential crashes.");
    }
    for (EmissionGuard* guard = _emission_guards; guard; guard = guard->outer) guard->source_alive = false;
    _tear_down_connections();

    ObjectDB::remove_instance(this);
    _instance_id = 0;
    _predelete_state = 2;

    if (!ScriptServer::are_languages_finished()) {
        for (int i = 0; i < MAX_SCRIPT_INSTANCE_BINDINGS; i++) {
            void* binding = _instance_bindings[i].load();
            if (!binding) continue;
            ScriptLanguage* language = ScriptServer::get_language(i);
            if (language) language->free_instance_binding_data(binding);
        }
    }
}

void Object::_postinitialize() {
    _class_name_ptr = _get_class_namev();
    _initialize_classv();
    notification(NOTIFICATION_POSTINITIALIZE);
}

bool Object::_predelete() {
    _predelete_state = 1;
    notification(NOTIFICATION_PREDELETE, true);
    if (_predelete_state) _class_name_ptr = nullptr; // the destructors report their own class names
    return _predelete_state != 0;
}

void Object::notification(int p_what, bool p_reversed) {
    _notificationv(p_what, p_reversed);
    if (_script_instance) _script_instance->notification(p_what);
}

ObjectTracker* Object::_use_rc() {
    ObjectTracker* expected = nullptr;
    if (_tracker.compare_exchange_strong(expected, TRACKER_BUSY)) {
        ObjectTracker* tracker = memnew(ObjectTracker);
        tracker->instance.store(this);
        tracker->users.store(2); // the object and this caller
        tracker->instance_id = _instance_id;
        _tracker.store(tracker, std::memory_order_release);
        return tracker;
    }
    while (expected == TRACKER_BUSY) expected = _tracker.load(std::memory_order_acquire);
    expected->users.fetch_add(1);
    return expected;
}

// --- Class identity ---------------------------------------------------------------

// Class set-ups take this lock first: their class-database writes and error
// reports take the database's lock and the global lock after it, so neither
// of those may be held by a thread that asks for this one. Recursive, because
// a set-up sets up the parent classes and may make objects of other classes;
// statically initialised, because classes may be set up from static
// initialisers.
static pthread_mutex_t class_set_up_mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

void Object::_set_up_class_once(std::atomic<int>& p_state, void (*p_set_up)()) {
    constexpr int NOT_SET_UP = 0;
    constexpr int SETTING_UP = 1; // only ever seen by the thread holding the lock
    int err = pthread_mutex_lock(&class_set_up_mutex);
    if (err != 0) _mutex_system_failure("class set-up lock", err);
    if (p_state.load(std::memory_order_relaxed) == NOT_SET_UP) {
        p_state.store(SETTING_UP, std::memory_order_relaxed);
        p_set_up();
        p_state.store(CLASS_SET_UP, std::memory_order_release);
    }
    pthread_mutex_unlock(&class_set_up_mutex);
}

void Object::initialize_class() {
    static std::atomic<int> setup_state{0};
    if (setup_state.load(std::memory_order_acquire) == CLASS_SET_UP) return;
    _set_up_class_once(setup_state, [] {
        ClassDB::_add_class2("Object", StringName());
        _bind_methods();
    });
}

const StringName* Object::_get_class_namev() const {
    if (_class_name_cache.empty()) _class_name_cache = StringName("Object");
    return &_class_name_cache;
}

void Object::_add_class_to_db(const String& p_class, const String& p_inherits) {
    ClassDB::_add_class2(p_class, p_inherits);
}

void Object::_add_class_property_list(const String& p_class, List<PropertyInfo>* p_list) const {
    p_list->push_back(
        PropertyInfo(Variant::NIL, p_class, PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_CATEGORY));
    ClassDB::get_property_list(p_class, p_list, true, this);
}

// --- Script language bindings -------------------------------------------------------

void* Object::get_script_instance_binding(int p_script_language_index) {
    ERR_FAIL_INDEX_V(p_script_language_index, MAX_SCRIPT_INSTANCE_BINDINGS, nullptr);
    std::atomic<void*>& slot = _instance_bindings[p_script_language_index];
    void* binding = slot.load(std::memory_order_acquire);
    if (binding) return binding;

    ScriptLanguage* language = ScriptServer::get_language(p_script_language_index);
    if (!language) return nullptr;
    void* made = language->alloc_instance_binding_data(this);
    if (!made) return nullptr;
    // Two threads may both have asked the language; the first to store wins
    // and the other hands its binding back, so the count matches the slots.
    void* expected = nullptr;
    if (slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
        _binding_count.fetch_add(1);
        return made;
    }
    language->free_instance_binding_data(made);
    return expected;
}

bool Object::has_script_instance_binding(int p_script_language_index) const {
    ERR_FAIL_INDEX_V(p_script_language_index, MAX_SCRIPT_INSTANCE_BINDINGS, false);
    return _instance_bindings[p_script_language_index].load() != nullptr;
}

void Object::set_script_instance_binding(int p_script_language_index, void* p_data) {
    ERR_FAIL_INDEX(p_script_language_index, MAX_SCRIPT_INSTANCE_BINDINGS);
    _instance_bindings[p_script_language_index].store(p_data);
}
