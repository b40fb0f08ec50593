#pragma once

// Turning a path into a shared Resource. ResourceLoader keeps an ordered
// registry of format loaders and runs every load through one pipeline: the
// path becomes a local path (the resource's identity), a per-thread guard
// catches a resource that asks for itself while it loads, the resource
// cache is consulted, and the registered loaders are asked in order.

#include "core/hash_map.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/reference.h"
#include "core/resource.h"
#include "core/self_list.h"

// The base of every format loader: which files it reads and how.
class ResourceFormatLoader : public Reference {
    ORVCLASS(ResourceFormatLoader, Reference)

public:
    // Reads the resource at the path; original path is the one that was asked
    // for. This base reads nothing: a format overrides it.
    virtual RES load(const String& p_path, const String& p_original_path = "", Error* r_error = nullptr);
    virtual bool exists(const String& p_path) const;
    virtual void get_recognized_extensions(List<String>*) const {}
    // All extensions when the type is empty or handled, else none.
    virtual void get_recognized_extensions_for_type(const String& p_type, List<String>* p_extensions) const;
    // Whether the path's extension is one this loader lists (for the type, when given), ignoring case.
    virtual bool recognize_path(const String& p_path, const String& p_for_type = String()) const;
    virtual bool handles_type(const String&) const { return false; }
    virtual String get_resource_type(const String&) const { return String(); }
};

typedef void (*ResourceLoadedCallback)(RES p_resource, const String& p_path);

class ResourceLoader {
public:
    static constexpr int MAX_LOADERS = 64;

private:
    static Ref<ResourceFormatLoader> loader[MAX_LOADERS];
    static int loader_count;
    static ResourceLoadedCallback _loaded_callback;

    // A load under way: the local path and the thread loading it.
    struct LoadingMapKey {
        String path;
        Thread::ID thread = 0;
        bool operator==(const LoadingMapKey& p_other) const {
            return path == p_other.path && thread == p_other.thread;
        }
    };
    struct LoadingMapKeyHasher {
        static uint32_t hash(const LoadingMapKey& p_key) {
            return p_key.path.hash() + HashMapHasherDefault::hash(p_key.thread);
        }
    };
    static HashMap<LoadingMapKey, int, LoadingMapKeyHasher>& loading_map();
    static Mutex loading_map_mutex;

    static String _local_path(const String& p_path);

public:
    static void add_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader,
                                           bool p_at_front = false);
    static void remove_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader);
    static int get_loader_count() { return loader_count; }

    // The resource at the path: the cached one when there is one (unless
    // told not to use the cache), else what the first loader that reads it
    // makes, which then enters the cache under its local path.
    static RES load(const String& p_path, const String& p_type_hint = "", bool p_no_cache = false,
                    Error* r_error = nullptr);
    // Asks the loaders in order, bypassing the cache and the cycle guard.
    static RES _load(const String& p_path, const String& p_original_path, const String& p_type_hint,
                     Error* r_error);

    // Called after each successful load through the loaders, with the path as asked.
    static void set_load_callback(ResourceLoadedCallback p_callback) { _loaded_callback = p_callback; }

    // The path a resource path is remapped to. No remaps exist yet, so
    // every path stands for itself.
    static String path_remap(const String& p_path) { return p_path; }
    // The resources loaded through a translation remap, reloaded when the
    // locale changes; changed under the resource cache's write lock.
    static SelfList<Resource>::List remapped_list;

    // Reports loads that never finished and forgets them; for shutdown.
    static void finalize();

    static bool _add_to_loading_map(const String& p_path);
    static void _remove_from_loading_map(const String& p_path);
    static void _remove_from_loading_map_and_thread(const String& p_path, Thread::ID p_thread);
};
