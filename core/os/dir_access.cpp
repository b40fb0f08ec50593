#include "core/os/dir_access.h"

#include "core/error_macros.h"
#include "core/local_vector.h"
#include "core/os/file_access.h"
#include "core/os/os.h"
#include "core/project_settings.h"

DirAccess::CreateFunc DirAccess::create_func[ACCESS_MAX] = {nullptr, nullptr, nullptr};

// --- Roots and path mapping --------------------------------------------------

String DirAccess::_get_root_path() const {
    switch (_access_type) {
    case ACCESS_RESOURCES: {
        ProjectSettings* ps = ProjectSettings::get_singleton();
        return ps ? ps->get_resource_path() : String();
    }
    case ACCESS_USERDATA: {
        OS* os = OS::get_singleton();
        return os ? os->get_user_data_dir() : String();
    }
    default:
        return "";
    }
}

String DirAccess::_get_root_string() const {
    switch (_access_type) {
    case ACCESS_RESOURCES:
        return "res://";
    case ACCESS_USERDATA:
        return "user://";
    default:
        return "";
    }
}

String DirAccess::fix_path(const String& p_path) const {
    switch (_access_type) {
    case ACCESS_RESOURCES: {
        ProjectSettings* ps = ProjectSettings::get_singleton();
        if (ps && p_path.begins_with("res://")) {
            String resource_path = ps->get_resource_path();
            if (!resource_path.empty()) return p_path.replace_first("res:/", resource_path);
            return p_path.replace_first("res://", "");
        }
    } break;
    case ACCESS_USERDATA: {
        if (p_path.begins_with("user://")) {
            OS* os = OS::get_singleton();
            String data_dir = os ? os->get_user_data_dir() : String();
            if (!data_dir.empty()) return p_path.replace_first("user:/", data_dir);
            return p_path.replace_first("user://", "");
        }
    } break;
    default:
        break;
    }
    return p_path;
}

// --- Creation ------------------------------------------------------------------

DirAccess* DirAccess::create(AccessType p_access) {
    ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
    if (!create_func[p_access]) return nullptr;
    DirAccess* da = create_func[p_access]();
    if (da) {
        da->_access_type = p_access;
        if (p_access == ACCESS_RESOURCES) {
            da->change_dir("res://");
        } else if (p_access == ACCESS_USERDATA) {
            da->change_dir("user://");
        }
    }
    return da;
}

DirAccess* DirAccess::create_for_path(const String& p_path) {
    if (p_path.begins_with("res://")) return create(ACCESS_RESOURCES);
    if (p_path.begins_with("user://")) return create(ACCESS_USERDATA);
    return create(ACCESS_FILESYSTEM);
}

DirAccess* DirAccess::open(const String& p_path, Error* r_error) {
    DirAccess* da = create_for_path(p_path);
    ERR_FAIL_COND_V_MSG(!da, nullptr, "Cannot create DirAccess for path '" + p_path + "'.");
    Error err = da->change_dir(p_path);
    if (r_error) *r_error = err;
    if (err != OK) {
        memdelete(da);
        return nullptr;
    }
    return da;
}

bool DirAccess::exists(String p_dir) {
    DirAccess* da = create_for_path(p_dir);
    if (!da) return false;
    bool valid = da->change_dir(p_dir) == OK;
    memdelete(da);
    return valid;
}

String DirAccess::get_full_path(const String& p_path, AccessType p_access) {
    DirAccess* d = create(p_access);
    if (!d) return p_path;
    d->change_dir(p_path);
    String full = d->get_current_dir();
    memdelete(d);
    return full;
}

// --- Drives --------------------------------------------------------------------

int DirAccess::get_current_drive() {
    String path = get_current_dir().to_lower();
    for (int i = 0; i < get_drive_count(); i++) {
        String d = get_drive(i).to_lower();
        if (path.begins_with(d)) return i;
    }
    return 0;
}

// --- Recursive creation and erasure ----------------------------------------------

Error DirAccess::make_dir_recursive(String p_dir) {
    if (p_dir.length() < 1) return OK;

    String full_dir;
    if (p_dir.is_rel_path()) {
        full_dir = get_current_dir().plus_file(p_dir);
    } else {
        full_dir = p_dir;
    }
    full_dir = full_dir.replace("\\", "/");

    String base;
    if (full_dir.begins_with("res://")) {
        base = "res://";
    } else if (full_dir.begins_with("user://")) {
        base = "user://";
    } else if (full_dir.is_network_share_path()) {
        int pos = full_dir.find("/", 2);
        ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
        pos = full_dir.find("/", pos + 1);
        ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
        base = full_dir.substr(0, pos + 1);
    } else if (full_dir.begins_with("/")) {
        base = "/";
    } else if (full_dir.find(":/") != -1) {
        base = full_dir.substr(0, full_dir.find(":/") + 2);
    } else {
        ERR_FAIL_V(ERR_INVALID_PARAMETER);
    }

    full_dir = full_dir.replace_first(base, "").simplify_path();
    Vector<String> subdirs = full_dir.split("/");

    String curpath = base;
    for (int i = 0; i < subdirs.size(); i++) {
        curpath = curpath.plus_file(subdirs.get(i));
        Error err = make_dir(curpath);
        if (err != OK && err != ERR_ALREADY_EXISTS) {
            ERR_FAIL_V_MSG(err, "Could not create directory: " + curpath);
        }
    }
    return OK;
}

Error DirAccess::_erase_recursive(int p_depth) {
    if (p_depth >= MAX_RECURSION_DEPTH) return ERR_CYCLIC_LINK;

    List<String> dirs;
    List<String> files;

    list_dir_begin();
    String n = get_next();
    while (!n.empty()) {
        if (n != "." && n != "..") {
            // A link is an entry of this directory, whatever it points at:
            // descending into it would erase files outside the tree.
            if (current_is_dir() && !is_link(get_current_dir().plus_file(n))) {
                dirs.push_back(n);
            } else {
                files.push_back(n);
            }
        }
        n = get_next();
    }
    list_dir_end();

    for (List<String>::Element* E = dirs.front(); E; E = E->next()) {
        Error err = change_dir(E->get());
        if (err != OK) return err;
        err = _erase_recursive(p_depth + 1);
        if (err) {
            change_dir("..");
            return err;
        }
        err = change_dir("..");
        if (err) return err;
        err = remove(get_current_dir().plus_file(E->get()));
        if (err) return err;
    }

    for (List<String>::Element* E = files.front(); E; E = E->next()) {
        Error err = remove(get_current_dir().plus_file(E->get()));
        if (err) return err;
    }
    return OK;
}

Error DirAccess::erase_contents_recursive() {
    return _erase_recursive(0);
}

// --- Copies ----------------------------------------------------------------------

// The largest piece a file copy moves at once.
static constexpr uint64_t COPY_CHUNK = 65536;

Error DirAccess::copy(String p_from, String p_to, int p_chmod_flags) {
    Error err;
    FileAccess* fsrc = FileAccess::open(p_from, FileAccess::READ, &err);
    if (err) {
        ERR_PRINT("Failed to open " + p_from);
        return err;
    }

    FileAccess* fdst = FileAccess::open(p_to, FileAccess::WRITE, &err);
    if (err) {
        fsrc->close();
        memdelete(fsrc);
        ERR_PRINT("Failed to open " + p_to);
        return err;
    }

    fsrc->seek_end(0);
    uint64_t size = fsrc->get_position();
    fsrc->seek(0);
    err = OK;
    uint64_t buffer_size = size < COPY_CHUNK ? size : COPY_CHUNK;
    LocalVector<uint8_t> buffer;
    if (buffer_size > 0) buffer.resize(uint32_t(buffer_size));
    while (size > 0) {
        if (fsrc->get_error() != OK) {
            err = fsrc->get_error();
            break;
        }
        if (fdst->get_error() != OK) {
            err = fdst->get_error();
            break;
        }
        int64_t bytes_read = int64_t(fsrc->get_buffer(buffer.ptr(), buffer_size));
        if (bytes_read <= 0) {
            err = FAILED;
            break;
        }
        fdst->store_buffer(buffer.ptr(), uint64_t(bytes_read));
        size -= uint64_t(bytes_read) < size ? uint64_t(bytes_read) : size;
    }

    // The last write, or the flush, may be the one that failed: a copy that
    // did not reach the disk is not a success.
    if (err == OK) {
        fdst->flush();
        if (fdst->get_error() != OK) err = fdst->get_error();
    }

    if (err == OK && p_chmod_flags != -1) {
        fdst->close();
        err = FileAccess::set_unix_permissions(p_to, uint32_t(p_chmod_flags));
        // A file system without permissions is no failure of the copy.
        if (err == ERR_UNAVAILABLE) err = OK;
    }

    memdelete(fsrc);
    memdelete(fdst);
    return err;
}

Error DirAccess::_copy_dir(DirAccess* p_target_da, const String& p_to, int p_chmod_flags, bool p_copy_links,
                           int p_depth) {
    if (p_depth >= MAX_RECURSION_DEPTH) return ERR_CYCLIC_LINK;

    List<String> dirs;

    list_dir_begin();
    String n = get_next();
    while (!n.empty()) {
        if (n != "." && n != "..") {
            if (p_copy_links && is_link(get_current_dir().plus_file(n))) {
                create_link(read_link(get_current_dir().plus_file(n)), p_to + n);
            } else if (current_is_dir()) {
                dirs.push_back(n);
            } else {
                const String& rel_path = n;
                if (!n.is_rel_path()) {
                    list_dir_end();
                    return ERR_BUG;
                }
                Error err = copy(get_current_dir().plus_file(n), p_to + rel_path, p_chmod_flags);
                if (err) {
                    list_dir_end();
                    return err;
                }
            }
        }
        n = get_next();
    }
    list_dir_end();

    for (List<String>::Element* E = dirs.front(); E; E = E->next()) {
        String rel_path = E->get();
        String target_dir = p_to + rel_path;
        if (!p_target_da->dir_exists(target_dir)) {
            Error err = p_target_da->make_dir(target_dir);
            ERR_FAIL_COND_V_MSG(err != OK, err, "Cannot create directory '" + target_dir + "'.");
        }

        Error err = change_dir(E->get());
        ERR_FAIL_COND_V_MSG(err != OK, err, "Cannot change current directory to '" + E->get() + "'.");

        err = _copy_dir(p_target_da, p_to + rel_path + "/", p_chmod_flags, p_copy_links, p_depth + 1);
        if (err) {
            change_dir("..");
            ERR_FAIL_V_MSG(err, "Failed to copy recursively.");
        }
        err = change_dir("..");
        ERR_FAIL_COND_V_MSG(err != OK, err, "Failed to go back.");
    }
    return OK;
}

Error DirAccess::copy_dir(String p_from, String p_to, int p_chmod_flags, bool p_copy_links) {
    ERR_FAIL_COND_V_MSG(!dir_exists(p_from), ERR_FILE_NOT_FOUND, "Source directory doesn't exist.");

    DirAccess* target_da = DirAccess::create_for_path(p_to);
    ERR_FAIL_COND_V_MSG(!target_da, ERR_CANT_CREATE, "Cannot create DirAccess for path '" + p_to + "'.");

    if (!target_da->dir_exists(p_to)) {
        Error err = target_da->make_dir_recursive(p_to);
        if (err) {
            memdelete(target_da);
        }
        ERR_FAIL_COND_V_MSG(err != OK, err, "Cannot create directory '" + p_to + "'.");
    }

    if (!p_to.ends_with("/")) p_to = p_to + "/";

    DirChanger dir_changer(this, p_from);
    Error err = _copy_dir(target_da, p_to, p_chmod_flags, p_copy_links, 0);
    memdelete(target_da);
    return err;
}
