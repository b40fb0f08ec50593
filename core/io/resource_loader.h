#pragma once

// Turning a path into a shared Resource. ResourceLoader keeps an ordered
// registry of format loaders and runs every load through one pipeline: the
// path becomes a local path (the resource's identity), a per-thread guard
// catches a resource that asks for itself while it loads, the resource
// cache is consulted, the path is remapped (translation remaps, path remaps,
// ".remap" files) and the registered loaders are asked in order. The same
// registry answers questions about files without loading them.

#include "core/hash_map.h"
#include "core/map.h"
#include "core/oa_hash_map.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/reference.h"
#include "core/resource.h"
#include "core/self_list.h"
#include "core/vector.h"

// A load that advances one step per poll and hands out its resource once
// complete. poll answers OK while steps remain, ERR_FILE_EOF when done and
// any other code when the load failed.
class ResourceInteractiveLoader : public Reference {
    ORVCLASS(ResourceInteractiveLoader, Reference)
    friend class ResourceLoader;

    // The loading-map entry this loader holds for the resource loader, if
    // any; released by the destructor on whatever thread it runs.
    String loading_entry_path;
    Thread::ID loading_entry_thread = 0;

protected:
    static void _bind_methods();

public:
    virtual void set_local_path(const String& p_local_path) = 0;
    virtual Ref<Resource> get_resource() = 0;
    virtual Error poll() = 0;
    virtual int get_stage() const = 0;
    virtual int get_stage_count() const = 0;
    virtual void set_translation_remapped(bool p_remapped) = 0;
    // Polls until the load completes or fails; the last code.
    virtual Error wait();

    ~ResourceInteractiveLoader() override;
};

// The staged form of a resource that is already loaded: complete from the start.
class ResourceInteractiveLoaderDefault : public ResourceInteractiveLoader {
    ORVCLASS(ResourceInteractiveLoaderDefault, ResourceInteractiveLoader)

public:
    Ref<Resource> resource;

    void set_local_path(const String&) override {}
    Ref<Resource> get_resource() override { return resource; }
    Error poll() override { return ERR_FILE_EOF; }
    int get_stage() const override { return 1; }
    int get_stage_count() const override { return 1; }
    void set_translation_remapped(bool p_remapped) override;
};

// The base of every format loader: which files it reads and how. A script
// attached to a loader answers load, get_recognized_extensions,
// handles_type, get_resource_type, get_dependencies and rename_dependencies
// when it defines a method of that name.
class ResourceFormatLoader : public Reference {
    ORVCLASS(ResourceFormatLoader, Reference)

protected:
    static void _bind_methods();

public:
    // The staged load; by default the whole load wrapped as one step.
    virtual Ref<ResourceInteractiveLoader> load_interactive(const String& p_path, const String& p_original_path = "",
                                                            Error* r_error = nullptr);
    // Reads the resource at the path; the original path is the one that was
    // asked for. By default the script's load, else the staged load polled
    // to its end. A loader must override load or load_interactive.
    virtual RES load(const String& p_path, const String& p_original_path = "", Error* r_error = nullptr);
    virtual bool exists(const String& p_path) const;
    virtual void get_recognized_extensions(List<String>* p_extensions) const;
    // All extensions when the type is empty or handled, else none.
    virtual void get_recognized_extensions_for_type(const String& p_type, List<String>* p_extensions) const;
    // Whether the path's extension is one this loader lists (for the type, when given), ignoring case.
    virtual bool recognize_path(const String& p_path, const String& p_for_type = String()) const;
    virtual bool handles_type(const String& p_type) const;
    virtual String get_resource_type(const String& p_path) const;
    virtual void get_dependencies(const String& p_path, List<String>* p_dependencies, bool p_add_types = false);
    virtual Error rename_dependencies(const String& p_path, const Map<String, String>& p_map);
    virtual bool is_import_valid(const String&) const { return true; }
    virtual bool is_imported(const String&) const { return false; }
    virtual int get_import_order(const String&) const { return 0; }
    virtual String get_import_group_file(const String&) const { return String(); }
};

typedef void (*ResourceLoadedCallback)(RES p_resource, const String& p_path);
typedef void (*DependencyErrorNotify)(void* p_ud, const String& p_loading, const String& p_which,
                                      const String& p_type);

class ResourceLoader {
public:
    static constexpr int MAX_LOADERS = 64;

private:
    static Ref<ResourceFormatLoader> loader[MAX_LOADERS];
    static int loader_count;
    static ResourceLoadedCallback _loaded_callback;
    static bool abort_on_missing_resource;

    // A load under way: the local path and the thread loading it.
    // The path's hash is taken once per load and kept in the key.
    struct LoadingMapKey {
        String path;
        Thread::ID thread = 0;
        uint32_t path_hash = 0;
        bool operator==(const LoadingMapKey& p_other) const {
            return thread == p_other.thread && path_hash == p_other.path_hash && path == p_other.path;
        }
    };
    struct LoadingMapKeyHasher {
        static uint32_t hash(const LoadingMapKey& p_key) {
            return p_key.path_hash + HashMapHasherDefault::hash(p_key.thread);
        }
    };
    // Open addressing: entering and leaving a load allocates nothing.
    static OAHashMap<LoadingMapKey, int, LoadingMapKeyHasher>& loading_map();
    static Mutex loading_map_mutex;

    static HashMap<String, Vector<String>>& translation_remaps();
    static HashMap<String, String>& path_remaps();

    static String _local_path(const String& p_path);
    // Asks one loader, so that a loader's own defaults can tell a nested
    // load through the registry from a call back into themselves.
    static RES _load_with(ResourceFormatLoader* p_loader, const String& p_path, const String& p_original_path,
                          Error* r_error);
    static Ref<ResourceFormatLoader> _find_custom_resource_format_loader(const String& p_path);

public:
    static DependencyErrorNotify dep_err_notify;
    static void* dep_err_notify_ud;

    static void add_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader,
                                           bool p_at_front = false);
    static void remove_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader);
    static int get_loader_count() { return loader_count; }

    // The resource at the path: the cached one when there is one (unless
    // told not to use the cache), else what the first loader that reads the
    // remapped path makes, which then enters the cache under its local path.
    static RES load(const String& p_path, const String& p_type_hint = "", bool p_no_cache = false,
                    Error* r_error = nullptr);
    // Asks the loaders in order, bypassing the cache, the cycle guard and the remaps.
    static RES _load(const String& p_path, const String& p_original_path, const String& p_type_hint,
                     Error* r_error);
    static Ref<ResourceInteractiveLoader> load_interactive(const String& p_path, const String& p_type_hint = "",
                                                           bool p_no_cache = false, Error* r_error = nullptr);

    static bool exists(const String& p_path, const String& p_type_hint = "");
    static String get_resource_type(const String& p_path);
    static void get_recognized_extensions_for_type(const String& p_type, List<String>* p_extensions);
    static void get_dependencies(const String& p_path, List<String>* p_dependencies, bool p_add_types = false);
    static Error rename_dependencies(const String& p_path, const Map<String, String>& p_map);
    static int get_import_order(const String& p_path);
    static String get_import_group_file(const String& p_path);
    static bool is_import_valid(const String& p_path);
    static bool is_imported(const String& p_path);
    // The file an import step made of the path, when it has an ".import"
    // companion; else the path itself.
    static String import_remap(const String& p_path);

    // Called after each successful load through the loaders, with the path as asked.
    static void set_load_callback(ResourceLoadedCallback p_callback) { _loaded_callback = p_callback; }
    // Whether a missing dependency aborts the load of the resource naming it.
    static void set_abort_on_missing_resources(bool p_abort) { abort_on_missing_resource = p_abort; }
    static bool get_abort_on_missing_resources() { return abort_on_missing_resource; }
    static void notify_dependency_error(const String& p_path, const String& p_dependency, const String& p_type) {
        if (dep_err_notify) dep_err_notify(dep_err_notify_ud, p_path, p_dependency, p_type);
    }
    static void set_dependency_error_notify_func(void* p_ud, DependencyErrorNotify p_err_notify) {
        dep_err_notify = p_err_notify;
        dep_err_notify_ud = p_ud;
    }

    // --- Remaps ---
    // The path to read instead of the path: its translated variant for the
    // current locale, then its path remap or else its ".remap" file. The
    // flag is set (never cleared) when the path has translation remaps.
    static String _path_remap(const String& p_path, bool* r_translation_remapped = nullptr);
    static String path_remap(const String& p_path) { return _path_remap(p_path); }
    static void load_translation_remaps();
    // Loads every translation-remapped resource again under the current locale.
    static void reload_translation_remaps();
    static void clear_translation_remaps();
    static void load_path_remaps();
    static void clear_path_remaps();
    // The resources loaded through a translation remap, reloaded when the
    // locale changes; changed under the resource cache's write lock.
    static SelfList<Resource>::List remapped_list;

    // --- Loaders defined by global script classes ---
    static bool add_custom_resource_format_loader(const String& p_script_path);
    static void remove_custom_resource_format_loader(const String& p_script_path);
    static void add_custom_loaders();
    static void remove_custom_loaders();

    // Reports loads that never finished and forgets them; for shutdown.
    static void finalize();

    static bool _add_to_loading_map(const String& p_path);
    static bool _add_to_loading_map(const LoadingMapKey& p_key);
    static void _remove_from_loading_map(const LoadingMapKey& p_key);
    static void _remove_from_loading_map(const String& p_path);
    static void _remove_from_loading_map_and_thread(const String& p_path, Thread::ID p_thread);
};
