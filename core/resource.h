#pragma once

// Resource: the base of every shareable, loadable and savable piece of data.
// It is a Reference with a path (the file it was loaded from or saved to), a
// name and an index inside its file. A non-empty path is registered in the
// resource cache, so one path names at most one live resource and loading
// the same path again can hand out the same object.
//
// Beside that a resource can be duplicated (shallow or with its
// sub-resources), copied once per scene instance when it is local to its
// scene, tells its owner objects when it changes, and can reload its stored
// properties from its file.

#include "core/hash_map.h"
#include "core/map.h"
#include "core/object.h"
#include "core/os/sharded_rw_lock.h"
#include "core/reference.h"
#include "core/self_list.h"
#include "core/set.h"

class Node;
class Resource;

typedef Ref<Resource> RES;

class Resource : public Reference {
    ORVCLASS(Resource, Reference)

public:
    // One instancing of a scene: every local-to-scene resource met is
    // copied (or configured) once, whatever path reaches it.
    typedef Map<Ref<Resource>, Ref<Resource>> LocalSceneRemap;

private:
    Set<ObjectID> owners;
    String name;
    String path_cache;
    int subindex = 0;
    bool local_to_scene = false;
    // The scene node this copy was made for; held as an Object because the
    // core never calls a node. Not owned.
    Object* local_scene = nullptr;
    SelfList<Resource> remapped_list_node;

    // The script forms of set_path: without and with taking the path over.
    void _set_path(const String& p_path) { set_path(p_path, false); }
    void _take_over_path(const String& p_path) { set_path(p_path, true); }
    Object* _get_local_scene_bind() const { return local_scene; }
    // Removes the cache entry of the current path if it still names this resource.
    void _unregister_path();

protected:
    static void _bind_methods();
    // Called at the end of every set_path that changed the path.
    virtual void _resource_path_changed() {}

public:
    Resource();
    ~Resource() override;

    // Run when Resource or a class derived from it is registered: "res"
    // names Resource as the base of resource files (the first claim stays).
    static void register_custom_data_to_otdb();

    // The file extension of the class.
    virtual String get_base_extension() const { return "res"; }
    virtual bool editor_can_reload_from_file() { return true; }
    // Reads the resource's file again and takes its stored properties; a
    // path that is not a resource file, or a failed load, changes nothing.
    virtual void reload_from_file();

    // Moves the resource to a new path in the cache. A path that another
    // live resource holds is refused (the path ends empty) unless taken
    // over, which leaves the other resource unnamed and this one cached.
    virtual void set_path(const String& p_path, bool p_take_over = false);
    String get_path() const { return path_cache; }

    // A new resource of the same class with the stored properties copied;
    // with p_subresources every sub-resource, array and dictionary is
    // copied too. A resource met again on its own path of sub-resources
    // (a cycle) is not copied twice: the copy under way is used.
    virtual Ref<Resource> duplicate(bool p_subresources = false) const;
    // The copy of a local-to-scene resource for one scene instance.
    Ref<Resource> duplicate_for_local_scene(Object* p_for_scene, LocalSceneRemap& p_remap_cache);
    // Marks this resource and its local-to-scene sub-resources as belonging
    // to the scene without copying them.
    void configure_for_local_scene(Object* p_for_scene, LocalSceneRemap& p_remap_cache);
    // Lets a local copy prepare itself for its scene (through its script).
    virtual void setup_local_to_scene();

    void set_name(const String& p_name) { name = p_name; }
    String get_name() const { return name; }
    void set_subindex(int p_subindex) { subindex = p_subindex; }
    int get_subindex() const { return subindex; }
    void set_local_to_scene(bool p_enable) { local_to_scene = p_enable; }
    bool is_local_to_scene() const { return local_to_scene; }
    // The scene node of a copy made for a scene instance, else null. The
    // scene layer casts it to its node class.
    Object* get_local_scene() const { return local_scene; }

    // Owners hear "resource_changed" with this resource when it changes.
    void register_owner(Object* p_owner);
    void unregister_owner(Object* p_owner);
    void notify_change_to_owners();
    void emit_changed();

    // Membership in the loader's list of resources loaded through a
    // translation remap, reloaded when the locale changes.
    void set_as_translation_remapped(bool p_remapped);
    bool is_translation_remapped() const { return remapped_list_node.is_listed(); }

    // The handle of the server-side object behind the resource; none here.
    virtual RID get_rid() const { return RID(); }
};

// The process-wide table from a path to the live resource registered under
// it. It holds plain pointers: it never keeps a resource alive.
class ResourceCache {
    friend class Resource;
    friend class ResourceLoader; // looks up and takes its reference under one read lock
    static HashMap<String, Resource*>& resources();

public:
    // Looked up from many threads at once and changed rarely: readers count
    // themselves apart, so they do not slow each other down.
    static ShardedReadWriteLock lock;

    static bool has(const String& p_path);
    // The resource registered under the path, or null; no reference is taken.
    static Resource* get(const String& p_path);
    static int get_cached_resource_count();
    // Appends one reference per entry; a resource that is being released
    // gives a null reference.
    static void get_cached_resources(List<Ref<Resource>>* p_resources);
    // Reports resources still cached and empties the table; for the end of clean-up.
    static void clear();
    // Listing the cache is a debugging aid of debug builds; this build only says so.
    static void dump(const char* p_file = nullptr, bool p_short = false);
    static void reload_externals() {}
};
