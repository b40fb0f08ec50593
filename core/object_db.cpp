#include "core/class_db.h"
#include "core/hash_map.h"
#include "core/local_vector.h"
#include "core/object.h"
#include "core/os/rw_lock.h"
#include "core/print_output.h"
#include "core/print_string.h"

namespace {

struct ObjectPtrHash {
    static uint32_t hash(const Object* p_obj) { return mix_uint64(uint64_t(uintptr_t(p_obj))); }
};

// Function-local so that objects made by other static initialisers find the
// tables ready.
struct Instances {
    HashMap<ObjectID, Object*> instances;
    HashMap<Object*, ObjectID, ObjectPtrHash> instance_checks;
    ObjectID instance_counter = 1; // the last id handed out: the first object gets 2
    ReadWriteLock rw_lock;
};

Instances& db() {
    static Instances* instances = memnew(Instances); // never freed: objects may outlive static destruction
    return *instances;
}

bool stdout_is_verbose() {
    const PrintOutput* out = _get_print_output();
    return out && out->is_stdout_verbose && out->is_stdout_verbose();
}

String leak_detail(Object* p_obj, MethodBind* p_node_get_name, MethodBind* p_resource_get_path) {
    Variant::CallError err;
    if (p_node_get_name && p_obj->is_class("Node")) {
        return " - Node name: " + String(p_node_get_name->call(p_obj, nullptr, 0, err));
    }
    if (p_resource_get_path && p_obj->is_class("Resource")) {
        return " - Resource path: " + String(p_resource_get_path->call(p_obj, nullptr, 0, err));
    }
    return String();
}

struct ObjectDbLeak {
    ObjectID id;
    Object* object;
};

} // namespace

ObjectID ObjectDB::add_instance(Object* p_object) {
    ERR_FAIL_COND_V(p_object->get_instance_id() != 0, 0);
    Instances& d = db();
    WriteLockGuard guard(d.rw_lock);
    ObjectID id = ++d.instance_counter;
    d.instances[id] = p_object;
    d.instance_checks[p_object] = id;
    return id;
}

void ObjectDB::remove_instance(Object* p_object) {
    Instances& d = db();
    WriteLockGuard guard(d.rw_lock);
    const ObjectID* id = d.instance_checks.getptr(p_object);
    if (!id) return;
    d.instances.erase(*id);
    d.instance_checks.erase(p_object);
}

Object* ObjectDB::get_instance(ObjectID p_instance_id) {
    Instances& d = db();
    ReadLockGuard guard(d.rw_lock);
    Object* const* obj = d.instances.getptr(p_instance_id);
    return obj ? *obj : nullptr;
}

bool ObjectDB::has_instance_pointer(Object* p_object) {
    Instances& d = db();
    ReadLockGuard guard(d.rw_lock);
    return d.instance_checks.has(p_object);
}

int ObjectDB::get_object_count() {
    Instances& d = db();
    ReadLockGuard guard(d.rw_lock);
    return int(d.instances.size());
}

void ObjectDB::debug_objects(DebugFunc p_func) {
    Instances& d = db();
    ReadLockGuard guard(d.rw_lock);
    for (const ObjectID* K = d.instances.next(nullptr); K; K = d.instances.next(K))
        p_func(d.instances.get(*K));
}

void ObjectDB::cleanup() {
    Instances& d = db();
    // The leak report calls bound methods (a node's name, a resource's path),
    // and those may look objects up: it runs with no lock held, on a list
    // taken under the lock. Nothing else runs this late in shutdown.
    LocalVector<ObjectDbLeak> leaked;
    {
        ReadLockGuard guard(d.rw_lock);
        for (const ObjectID* K = d.instances.next(nullptr); K; K = d.instances.next(K))
            leaked.push_back({*K, d.instances.get(*K)});
    }
    if (!leaked.empty()) {
        WARN_PRINT("ObjectDB instances leaked at exit (run with --verbose for details).");
        if (stdout_is_verbose()) {
            MethodBind* node_get_name = ClassDB::get_method("Node", "get_name");
            MethodBind* resource_get_path = ClassDB::get_method("Resource", "get_path");
            for (uint32_t i = 0; i < leaked.size(); i++) {
                Object* obj = leaked[i].object;
                print_line("Leaked instance: " + obj->get_class() + ":" + itos(int64_t(leaked[i].id)) +
                           leak_detail(obj, node_get_name, resource_get_path));
            }
            print_line(
                "Hint: Leaked instances typically happen when nodes are removed from the scene tree (with "
                "`remove_child()`) but not freed (with `free()` or `queue_free()`).");
        }
    }
    WriteLockGuard guard(d.rw_lock);
    d.instances.clear();
    d.instance_checks.clear();
}
