// The table from a path to the live resource registered under it.

#include "core/os/os.h"
#include "core/print_string.h"
#include "core/resource.h"

ShardedReadWriteLock ResourceCache::lock;

HashMap<String, Resource*>& ResourceCache::resources() {
    // Never destroyed: resources may be freed during static destruction.
    static HashMap<String, Resource*>* table = new HashMap<String, Resource*>();
    return *table;
}

bool ResourceCache::has(const String& p_path) {
    ShardedReadLockGuard guard(lock);
    return resources().getptr(p_path) != nullptr;
}

Resource* ResourceCache::get(const String& p_path) {
    ShardedReadLockGuard guard(lock);
    Resource** found = resources().getptr(p_path);
    return found ? *found : nullptr;
}

int ResourceCache::get_cached_resource_count() {
    ShardedReadLockGuard guard(lock);
    return resources().size();
}

void ResourceCache::get_cached_resources(List<Ref<Resource>>* p_resources) {
    ShardedReadLockGuard guard(lock);
    const String* key = nullptr;
    while ((key = resources().next(key))) {
        // A resource whose count already reached 0 refuses the new holder
        // and gives a null reference: its destructor waits for this lock.
        p_resources->push_back(Ref<Resource>(*resources().getptr(*key)));
    }
}

void ResourceCache::dump(const char* p_file, bool p_short) {
    (void)p_file, (void)p_short;
    WARN_PRINT("ResourceCache::dump only with in debug builds.");
}

void ResourceCache::clear() {
    if (resources().size()) {
        ERR_PRINT("Resources still in use at exit (run with --verbose for details).");
        if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
            const String* key = nullptr;
            while ((key = resources().next(key))) {
                print_line(vformat("Resource still in use: %s (%s)", *key, (*resources().getptr(*key))->get_class()));
            }
        }
    }
    resources().clear();
}
