#pragma once

// NodePath: a node in the scene tree and optionally a property inside it,
// written as names separated by "/" (a leading "/" makes it absolute) and
// subnames each introduced by ":" (/root/Main/Player:position:x). Names are
// interned, so comparing and hashing never compare text. Copies share one
// counted record; the two in-place changes give a path its own record first.

#include "core/string_name.h"
#include "core/ustring.h"
#include "core/vector.h"

#include <atomic>

class NodePath {
    struct Data {
        std::atomic<uint32_t> refcount{1};
        Vector<StringName> path;
        Vector<StringName> subpath;
        // The subnames joined with ":", made on first request. Copies on
        // other threads may share the record: the name is published once by
        // a compare-and-swap, and the hash below with a release store.
        mutable std::atomic<StringName*> concatenated_subpath{nullptr};
        bool absolute = false;
        mutable std::atomic<bool> hash_cache_valid{false};
        mutable std::atomic<uint32_t> hash_cache{0};

        Data() = default;
        Data(const Data&) = delete;
        Data& operator=(const Data&) = delete;
        ~Data();
    };

    mutable Data* data = nullptr;

    void unref();
    void _update_hash_cache() const;
    // Gives this path a record that no other copy shares.
    void _make_unique();
    static bool try_ref(Data* p_data);

public:
    bool is_absolute() const;
    int get_name_count() const;
    StringName get_name(int p_idx) const;
    int get_subname_count() const;
    StringName get_subname(int p_idx) const;
    Vector<StringName> get_names() const;
    Vector<StringName> get_subnames() const;
    StringName get_concatenated_subnames() const;

    NodePath rel_path_to(const NodePath& p_np) const;
    NodePath get_as_property_path() const;

    void prepend_period();

    uint32_t hash() const {
        if (!data) return 0;
        if (!data->hash_cache_valid.load(std::memory_order_acquire)) _update_hash_cache();
        return data->hash_cache.load(std::memory_order_relaxed);
    }

    operator String() const;
    bool is_empty() const { return data == nullptr; }

    bool operator==(const NodePath& p_path) const;
    bool operator!=(const NodePath& p_path) const;
    void operator=(const NodePath& p_path);

    void simplify();
    NodePath simplified() const;

    NodePath(const Vector<StringName>& p_path, bool p_absolute);
    NodePath(const Vector<StringName>& p_path, const Vector<StringName>& p_subpath, bool p_absolute);
    NodePath(const NodePath& p_path);
    NodePath(const String& p_path);
    NodePath(const char* p_path) : NodePath(String(p_path)) {}
    NodePath() = default;
    ~NodePath();
};
