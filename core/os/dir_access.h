#pragma once

// The engine's abstract directory accessor: a current directory, a listing,
// and making, renaming, removing and linking entries, for the same three
// access types as FileAccess. The base adds recursive creation, recursive
// erasure of contents, file and directory copies and the mapping of "res://"
// and "user://" onto real directories.

#include <cstdint>

#include "core/error_list.h"
#include "core/list.h"
#include "core/os/memory.h"
#include "core/ustring.h"

class DirAccess {
public:
    enum AccessType { ACCESS_RESOURCES, ACCESS_USERDATA, ACCESS_FILESYSTEM, ACCESS_MAX };

    typedef DirAccess* (*CreateFunc)();

private:
    AccessType _access_type = ACCESS_FILESYSTEM;
    static CreateFunc create_func[ACCESS_MAX];

    Error _copy_dir(DirAccess* p_target_da, const String& p_to, int p_chmod_flags, bool p_copy_links,
                    int p_depth);
    Error _erase_recursive(int p_depth);

    template <class T> static DirAccess* _create_builtin() { return memnew(T); }

protected:
    String _get_root_path() const;
    virtual String _get_root_string() const;

    String fix_path(const String& p_path) const;

public:
    // Directory levels the recursive copy and erasure descend at most: deeper
    // trees come from link loops or hostile input, not from real projects.
    static constexpr int MAX_RECURSION_DEPTH = 256;

    virtual Error list_dir_begin() = 0;
    virtual String get_next() = 0;
    virtual bool current_is_dir() const = 0;
    virtual bool current_is_hidden() const = 0;
    virtual void list_dir_end() = 0;

    virtual int get_drive_count() = 0;
    virtual String get_drive(int p_drive) = 0;
    virtual int get_current_drive();
    virtual bool drives_are_shortcuts() { return false; }

    virtual Error change_dir(String p_dir) = 0;
    virtual String get_current_dir() = 0;
    virtual String get_current_dir_without_drive() { return get_current_dir(); }
    virtual Error make_dir(String p_dir) = 0;
    virtual Error make_dir_recursive(String p_dir);
    // Empties the current directory; symbolic links inside are removed
    // themselves, never followed.
    virtual Error erase_contents_recursive();

    virtual bool file_exists(String p_file) = 0;
    virtual bool dir_exists(String p_dir) = 0;
    static bool exists(String p_dir);
    virtual uint64_t get_space_left() = 0;

    Error copy_dir(String p_from, String p_to, int p_chmod_flags = -1, bool p_copy_links = false);
    virtual Error copy(String p_from, String p_to, int p_chmod_flags = -1);
    virtual Error rename(String p_from, String p_to) = 0;
    virtual Error remove(String p_name) = 0;

    virtual bool is_link(String p_file) = 0;
    virtual String read_link(String p_file) = 0;
    virtual Error create_link(String p_source, String p_target) = 0;

    static String get_full_path(const String& p_path, AccessType p_access);
    static DirAccess* create_for_path(const String& p_path);
    static DirAccess* create(AccessType p_access);
    static DirAccess* open(const String& p_path, Error* r_error = nullptr);

    template <class T> static void make_default(AccessType p_access) {
        create_func[p_access] = _create_builtin<T>;
    }

    AccessType get_access_type() const { return _access_type; }
    virtual String get_filesystem_type() const = 0;

    DirAccess() = default;
    virtual ~DirAccess() = default;
    DirAccess(const DirAccess&) = delete;
    DirAccess& operator=(const DirAccess&) = delete;
};

// Owns one DirAccess (or none) and deletes it.
struct DirAccessRef {
    DirAccess* f;

    DirAccess* operator->() { return f; }
    operator bool() const { return f != nullptr; }

    explicit DirAccessRef(DirAccess* fa) : f(fa) {}
    ~DirAccessRef() {
        if (f) memdelete(f);
    }
    DirAccessRef(const DirAccessRef&) = delete;
    DirAccessRef& operator=(const DirAccessRef&) = delete;
};

// Moves an accessor into a directory for its own lifetime and back after.
class DirChanger {
    DirAccess* da;
    String original_dir;

public:
    DirChanger(DirAccess* p_da, String p_dir) : da(p_da), original_dir(p_da->get_current_dir()) {
        p_da->change_dir(p_dir);
    }
    ~DirChanger() { da->change_dir(original_dir); }
    DirChanger(const DirChanger&) = delete;
    DirChanger& operator=(const DirChanger&) = delete;
};
