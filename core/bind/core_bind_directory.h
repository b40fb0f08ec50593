#pragma once

// The script-visible directory object ("Directory"): one engine directory
// access, starting at the resources root, with listing, navigation and the
// file operations; absolute paths go through a temporary access of their
// own kind so the object's current directory stays put.

#include "core/os/dir_access.h"
#include "core/reference.h"

class _Directory : public Reference {
    ORVCLASS(_Directory, Reference);

    DirAccess* d = nullptr;
    bool _list_skip_navigational = false;
    bool _list_skip_hidden = false;

protected:
    static void _bind_methods();

public:
    Error open(const String& p_path);

    Error list_dir_begin(bool p_skip_navigational = false, bool p_skip_hidden = false);
    String get_next();
    bool current_is_dir() const;
    void list_dir_end();

    int get_drive_count();
    String get_drive(int p_drive);
    int get_current_drive();

    Error change_dir(String p_dir);
    String get_current_dir();
    Error make_dir(String p_dir);
    Error make_dir_recursive(String p_dir);

    bool file_exists(String p_file);
    bool dir_exists(String p_dir);

    // Whole KiB: the low ten bits are cleared.
    uint64_t get_space_left();

    Error copy(String p_from, String p_to);
    Error rename(String p_from, String p_to);
    Error remove(String p_name);

    _Directory();
    ~_Directory() override;
};
