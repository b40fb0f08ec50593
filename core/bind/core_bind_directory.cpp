#include "core/bind/core_bind_directory.h"

#include "core/class_db.h"
#include "core/os/file_access.h"

#define DIR_GUARD_V(m_retval) ERR_FAIL_COND_V_MSG(!d, m_retval, "Directory must be opened before use.")

namespace {

// A temporary access for one absolute path; deleted on every way out.
struct DirAccessTemp {
    DirAccess* d;
    explicit DirAccessTemp(const String& p_path) : d(DirAccess::create_for_path(p_path)) {}
    ~DirAccessTemp() {
        if (d) memdelete(d);
    }
    DirAccessTemp(const DirAccessTemp&) = delete;
    DirAccessTemp& operator=(const DirAccessTemp&) = delete;
};

} // namespace

_Directory::_Directory() {
    d = DirAccess::create(DirAccess::ACCESS_RESOURCES);
}

_Directory::~_Directory() {
    if (d) memdelete(d);
}

Error _Directory::open(const String& p_path) {
    Error err = FAILED;
    DirAccess* alt = DirAccess::open(p_path, &err);
    if (!alt) return err == OK ? ERR_CANT_CREATE : err;
    if (d) memdelete(d);
    d = alt;
    return OK;
}

Error _Directory::list_dir_begin(bool p_skip_navigational, bool p_skip_hidden) {
    DIR_GUARD_V(ERR_UNCONFIGURED);
    _list_skip_navigational = p_skip_navigational;
    _list_skip_hidden = p_skip_hidden;
    return d->list_dir_begin();
}

String _Directory::get_next() {
    DIR_GUARD_V("");
    String next = d->get_next();
    while (next != "" && ((_list_skip_navigational && (next == "." || next == "..")) ||
                          (_list_skip_hidden && d->current_is_hidden()))) {
        next = d->get_next();
    }
    return next;
}

bool _Directory::current_is_dir() const {
    DIR_GUARD_V(false);
    return d->current_is_dir();
}

void _Directory::list_dir_end() {
    ERR_FAIL_COND_MSG(!d, "Directory must be opened before use.");
    d->list_dir_end();
}

int _Directory::get_drive_count() {
    DIR_GUARD_V(0);
    return d->get_drive_count();
}

String _Directory::get_drive(int p_drive) {
    DIR_GUARD_V("");
    return d->get_drive(p_drive);
}

int _Directory::get_current_drive() {
    DIR_GUARD_V(0);
    return d->get_current_drive();
}

Error _Directory::change_dir(String p_dir) {
    DIR_GUARD_V(ERR_UNCONFIGURED);
    return d->change_dir(p_dir);
}

String _Directory::get_current_dir() {
    DIR_GUARD_V("");
    return d->get_current_dir();
}

Error _Directory::make_dir(String p_dir) {
    DIR_GUARD_V(ERR_UNCONFIGURED);
    if (!p_dir.is_rel_path()) {
        DirAccessTemp temp(p_dir);
        ERR_FAIL_NULL_V(temp.d, ERR_CANT_CREATE);
        return temp.d->make_dir(p_dir);
    }
    return d->make_dir(p_dir);
}

Error _Directory::make_dir_recursive(String p_dir) {
    DIR_GUARD_V(ERR_UNCONFIGURED);
    if (!p_dir.is_rel_path()) {
        DirAccessTemp temp(p_dir);
        ERR_FAIL_NULL_V(temp.d, ERR_CANT_CREATE);
        return temp.d->make_dir_recursive(p_dir);
    }
    return d->make_dir_recursive(p_dir);
}

bool _Directory::file_exists(String p_file) {
    DIR_GUARD_V(false);
    if (!p_file.is_rel_path()) return FileAccess::exists(p_file);
    return d->file_exists(p_file);
}

bool _Directory::dir_exists(String p_dir) {
    DIR_GUARD_V(false);
    if (!p_dir.is_rel_path()) {
        DirAccessTemp temp(p_dir);
        ERR_FAIL_NULL_V(temp.d, false);
        return temp.d->dir_exists(p_dir);
    }
    return d->dir_exists(p_dir);
}

uint64_t _Directory::get_space_left() {
    DIR_GUARD_V(0);
    return d->get_space_left() / 1024 * 1024;
}

Error _Directory::copy(String p_from, String p_to) {
    DIR_GUARD_V(ERR_UNCONFIGURED);
    return d->copy(p_from, p_to);
}

Error _Directory::rename(String p_from, String p_to) {
    DIR_GUARD_V(ERR_UNCONFIGURED);
    ERR_FAIL_COND_V_MSG(p_from.empty() || p_from == "." || p_from == "..", ERR_INVALID_PARAMETER,
                        "Invalid path to rename.");
    if (!p_from.is_rel_path()) {
        DirAccessTemp temp(p_from);
        ERR_FAIL_NULL_V(temp.d, ERR_CANT_CREATE);
        ERR_FAIL_COND_V_MSG(!temp.d->file_exists(p_from) && !temp.d->dir_exists(p_from), ERR_DOES_NOT_EXIST,
                            "File or directory does not exist.");
        return temp.d->rename(p_from, p_to);
    }
    ERR_FAIL_COND_V_MSG(!d->file_exists(p_from) && !d->dir_exists(p_from), ERR_DOES_NOT_EXIST,
                        "File or directory does not exist.");
    return d->rename(p_from, p_to);
}

Error _Directory::remove(String p_name) {
    DIR_GUARD_V(ERR_UNCONFIGURED);
    if (!p_name.is_rel_path()) {
        DirAccessTemp temp(p_name);
        ERR_FAIL_NULL_V(temp.d, ERR_CANT_CREATE);
        return temp.d->remove(p_name);
    }
    return d->remove(p_name);
}

void _Directory::_bind_methods() {
    typedef _Directory C;
    ClassDB::bind_method("open", &C::open);
    ClassDB::bind_method("list_dir_begin", &C::list_dir_begin, false, false);
    ClassDB::bind_method("get_next", &C::get_next);
    ClassDB::bind_method("current_is_dir", &C::current_is_dir);
    ClassDB::bind_method("list_dir_end", &C::list_dir_end);
    ClassDB::bind_method("get_drive_count", &C::get_drive_count);
    ClassDB::bind_method("get_drive", &C::get_drive);
    ClassDB::bind_method("get_current_drive", &C::get_current_drive);
    ClassDB::bind_method("change_dir", &C::change_dir);
    ClassDB::bind_method("get_current_dir", &C::get_current_dir);
    ClassDB::bind_method("make_dir", &C::make_dir);
    ClassDB::bind_method("make_dir_recursive", &C::make_dir_recursive);
    ClassDB::bind_method("file_exists", &C::file_exists);
    ClassDB::bind_method("dir_exists", &C::dir_exists);
    ClassDB::bind_method("get_space_left", &C::get_space_left);
    ClassDB::bind_method("copy", &C::copy);
    ClassDB::bind_method("rename", &C::rename);
    ClassDB::bind_method("remove", &C::remove);
}
