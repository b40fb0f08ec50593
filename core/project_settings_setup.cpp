// Finding the project at start-up, mounting packs, and translating between
// "res://", "user://" and file-system paths.

#include "core/error_macros.h"
#include "core/io/compression.h"
#include "core/io/file_access_pack.h"
#include "core/os/dir_access.h"
#include "core/os/os.h"
#include "core/project_settings.h"

namespace {

const char* const SETTINGS_TEXT_FILE = "project.orvik";
const char* const SETTINGS_BINARY_FILE = "project.binary";
const char* const SETTINGS_OVERRIDE_FILE = "override.cfg";

} // namespace

// --- Packs ----------------------------------------------------------------------

bool ProjectSettings::_load_resource_pack(const String& p_pack, bool p_replace_files, int p_offset) {
    ERR_FAIL_COND_V_MSG(p_offset < 0, false, "A pack cannot begin before the start of its file.");
    PackedData* pd = PackedData::get_singleton();
    if (!pd || pd->are_lookups_disabled()) return false;
    if (pd->add_pack(p_pack, p_replace_files, uint64_t(p_offset)) != OK) return false;
    using_datapack = true;
    // From now on "res://" directories are the packs' directories.
    DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
    return true;
}

// --- The search ------------------------------------------------------------------

void ProjectSettings::_apply_override_file(const String& p_path) {
    // The file is optional; a broken one has been reported by the reader.
    (void)_load_settings_text(p_path);
}

Error ProjectSettings::_load_from_mounted_pack(const String& p_override_dir) {
    Error err = _load_settings_text_or_binary(String("res://").plus_file(SETTINGS_TEXT_FILE),
                                              String("res://").plus_file(SETTINGS_BINARY_FILE));
    if (err == OK) _apply_override_file(p_override_dir.plus_file(SETTINGS_OVERRIDE_FILE));
    return err;
}

bool ProjectSettings::_mount_pack_at_executable(String& r_exec_dir) {
    OS* os = OS::get_singleton();
    if (!os) return false;
    const String exec_path = os->get_executable_path();
    if (exec_path.empty()) return false;
    r_exec_dir = exec_path.get_base_dir();
    // A pack carried inside the executable comes first.
    if (_load_resource_pack(exec_path)) return true;

    const String& exec_dir = r_exec_dir;
    const String exec_filename = exec_path.get_file();
    const String exec_basename = exec_filename.get_basename();
    // Beside the executable, then in the working directory; with and
    // without the executable's own extension.
    const String candidates[] = {
        exec_dir.plus_file(exec_basename + ".pck"),
        exec_dir.plus_file(exec_filename + ".pck"),
        exec_basename + ".pck",
        exec_filename + ".pck",
    };
    for (const String& candidate : candidates) {
        if (_load_resource_pack(candidate)) return true;
    }
    return false;
}

Error ProjectSettings::_search_directories(const String& p_path, bool p_upwards) {
    DirAccess* d = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
    ERR_FAIL_COND_V_MSG(!d, ERR_CANT_CREATE, "Cannot create DirAccess for path '" + p_path + "'.");
    DirAccessRef dir(d);
    // A start that cannot be entered leaves the search in the working directory.
    (void)d->change_dir(p_path);

    String current = d->get_current_dir();
    String candidate = current;
    bool found = false;
    Error err = ERR_FILE_NOT_FOUND;
    // Each step climbs one level; the root, where ".." stays put, ends it.
    while (true) {
        err = _load_settings_text_or_binary(current.plus_file(SETTINGS_TEXT_FILE),
                                            current.plus_file(SETTINGS_BINARY_FILE));
        if (err == OK) {
            _apply_override_file(current.plus_file(SETTINGS_OVERRIDE_FILE));
            candidate = current;
            found = true;
            break;
        }
        if (!p_upwards) break;
        d->change_dir("..");
        String parent = d->get_current_dir();
        if (parent == current) break;
        current = parent;
    }

    resource_path = candidate.replace("\\", "/");
    if (!found) return err;
    if (resource_path.length() > 0 && resource_path.ends_with("/")) {
        resource_path = resource_path.substr(0, resource_path.length() - 1);
    }
    return OK;
}

Error ProjectSettings::_setup(const String& p_path, const String& p_main_pack, bool p_upwards) {
    // A remote file system, once the engine has one, would be asked first.

    if (!p_main_pack.empty()) {
        bool ok = _load_resource_pack(p_main_pack);
        ERR_FAIL_COND_V_MSG(!ok, ERR_CANT_OPEN, "Cannot open resource pack '" + p_main_pack + "'.");
        return _load_from_mounted_pack(p_main_pack.get_base_dir());
    }

    String exec_dir;
    if (_mount_pack_at_executable(exec_dir)) return _load_from_mounted_pack(exec_dir);

    return _search_directories(p_path, p_upwards);
}

Error ProjectSettings::setup(const String& p_path, const String& p_main_pack, bool p_upwards) {
    Error err = _setup(p_path, p_main_pack, p_upwards);
    if (err == OK) {
        String custom_settings = _GLOBAL_DEF("application/config/project_settings_override", "");
        if (!custom_settings.empty()) _apply_override_file(custom_settings);
    }

    project_data_dir_name = String(PROJECT_DATA_DIR_NAME_SUFFIX);
    if (bool(get(StringName("application/config/use_hidden_project_data_directory")))) {
        project_data_dir_name = "." + project_data_dir_name;
    }

    // Copied once: later changes of these settings do not reach the module.
    Compression::zstd_long_distance_matching = get(StringName("compression/formats/zstd/long_distance_matching"));
    Compression::zstd_level = get(StringName("compression/formats/zstd/compression_level"));
    Compression::zstd_window_log_size = get(StringName("compression/formats/zstd/window_log_size"));
    Compression::zlib_level = get(StringName("compression/formats/zlib/compression_level"));
    Compression::gzip_level = get(StringName("compression/formats/gzip/compression_level"));
    return err;
}

// --- Paths ------------------------------------------------------------------------

String ProjectSettings::localize_path(const String& p_path) const {
    if (resource_path.empty() || p_path.begins_with("res://") || p_path.begins_with("user://") ||
        (p_path.is_abs_path() && !p_path.begins_with(resource_path))) {
        return p_path.simplify_path();
    }

    const String path = p_path.replace("\\", "/").simplify_path();
    DirAccess* dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
    if (!dir) return p_path;
    DirAccessRef dir_ref(dir);

    if (dir->change_dir(path) == OK) {
        // Both end in "/", so a sibling whose name merely begins with the
        // project directory's name is not taken for part of it.
        String cwd = dir->get_current_dir().replace("\\", "/").plus_file("");
        String base = resource_path.plus_file("");
        if (cwd.begins_with(base)) return cwd.replace_first(base, "res://");
        return p_path;
    }

    int sep = path.rfind("/");
    if (sep == -1) return "res://" + path;
    String parent = localize_path(path.substr(0, sep));
    if (parent.empty()) return String();
    if (parent.ends_with("/")) sep++;
    return parent + path.substr(sep, path.length());
}

String ProjectSettings::globalize_path(const String& p_path) const {
    // Only the leading scheme is replaced: the rest of the path may hold
    // the same letters.
    if (p_path.begins_with("res://")) {
        if (!resource_path.empty()) return resource_path + p_path.substr(5, p_path.length());
        return p_path.substr(6, p_path.length());
    }
    if (p_path.begins_with("user://")) {
        OS* os = OS::get_singleton();
        String data_dir = os ? os->get_user_data_dir() : String();
        if (!data_dir.empty()) return data_dir + p_path.substr(6, p_path.length());
        return p_path.substr(7, p_path.length());
    }
    return p_path;
}

void ProjectSettings::clear(const String& p_name_text) {
    const StringName p_name(p_name_text);
    MutexGuard guard(lock);
    ERR_FAIL_COND_MSG(!props.has(p_name), "Request for nonexistent project setting: " + p_name_text + ".");
    props.erase(p_name);
}
