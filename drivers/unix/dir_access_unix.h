#pragma once

// Directories over POSIX calls. The current directory never leaves the root
// of the accessor's kind; drives are the file system root, removable mounts,
// the home directory and the desktop's bookmarks.

#include <dirent.h>

#include "core/list.h"
#include "core/os/dir_access.h"

class DirAccessUnix : public DirAccess {
    DIR* dir_stream = nullptr;
    bool _cisdir = false;
    bool _cishidden = false;

    void _get_drives(List<String>* list);

protected:
    String current_dir;
    virtual String fix_unicode_name(const char* p_name) const { return String::utf8(p_name); }
    virtual bool is_hidden(const String& p_name);

public:
    // Where the mount table is read from; tests point it at a fixture.
    static const char* mount_table_path;

    Error list_dir_begin() override;
    String get_next() override;
    bool current_is_dir() const override;
    bool current_is_hidden() const override;
    void list_dir_end() override;

    int get_drive_count() override;
    String get_drive(int p_drive) override;
    int get_current_drive() override;
    bool drives_are_shortcuts() override;

    Error change_dir(String p_dir) override;
    String get_current_dir() override;
    Error make_dir(String p_dir) override;

    bool file_exists(String p_file) override;
    bool dir_exists(String p_dir) override;

    virtual uint64_t get_modified_time(String p_file);

    Error rename(String p_path, String p_new_path) override;
    Error remove(String p_path) override;

    bool is_link(String p_file) override;
    String read_link(String p_file) override;
    Error create_link(String p_source, String p_target) override;

    uint64_t get_space_left() override;
    String get_filesystem_type() const override;

    DirAccessUnix();
    ~DirAccessUnix() override;
};
