#pragma once

// Resource: the base of every shareable, loadable and savable piece of data.
// It is a Reference with a path (the file it was loaded from or saved to), a
// name and an index inside its file. A non-empty path is registered in the
// resource cache, so one path names at most one live resource and loading
// the same path again can hand out the same object.

#include "core/hash_map.h"
#include "core/object.h"
#include "core/os/rw_lock.h"
#include "core/reference.h"

class Resource : public Reference {
    ORVCLASS(Resource, Reference)

    String name;
    String path_cache;
    int subindex = 0;
    bool local_to_scene = false;

    // The script forms of set_path: without and with taking the path over.
    void _set_path(const String& p_path) { set_path(p_path, false); }
    void _take_over_path(const String& p_path) { set_path(p_path, true); }

protected:
    static void _bind_methods();
    // Called at the end of every set_path that changed the path.
    virtual void _resource_path_changed() {}

public:
    Resource() = default;
    ~Resource() override;

    // The file extension of the class.
    virtual String get_base_extension() const { return "res"; }

    // Moves the resource to a new path in the cache. A path that another
    // live resource holds is refused (the path ends empty) unless taken
    // over, which leaves the other resource unnamed and this one cached.
    virtual void set_path(const String& p_path, bool p_take_over = false);
    String get_path() const { return path_cache; }

    void set_name(const String& p_name) { name = p_name; }
    String get_name() const { return name; }
    void set_subindex(int p_subindex) { subindex = p_subindex; }
    int get_subindex() const { return subindex; }
    void set_local_to_scene(bool p_enable) { local_to_scene = p_enable; }
    bool is_local_to_scene() const { return local_to_scene; }

    // The handle of the server-side object behind the resource; none here.
    virtual RID get_rid() const { return RID(); }
};

typedef Ref<Resource> RES;

// The process-wide table from a path to the live resource registered under
// it. It holds plain pointers: it never keeps a resource alive.
class ResourceCache {
    friend class Resource;
    friend class ResourceLoader; // looks up and takes its reference under one read lock
    static HashMap<String, Resource*>& resources();

public:
    static ReadWriteLock lock;

    static bool has(const String& p_path);
    // The resource registered under the path, or null; no reference is taken.
    static Resource* get(const String& p_path);
    static int get_cached_resource_count();
    // Reports resources still cached and empties the table; for the end of clean-up.
    static void clear();
    // Listing the cache is a debugging aid of debug builds; this build only says so.
    static void dump(const char* p_file = nullptr, bool p_short = false);
};
