#include "main/main_start_args.h"

#include "core/os/dir_access.h"
#include "core/project_settings.h"

namespace {

bool main_start_is_scene_file(const String& p_path) {
    for (const char* ext : {".scn", ".tscn", ".escn", ".res", ".tres"})
        if (p_path.ends_with(ext)) return true;
    return false;
}

} // namespace

MainStartArgs main_start_read_args(const List<String>& p_args) {
    MainStartArgs out;
    Vector<String> args;
    for (const List<String>::Element* e = p_args.front(); e; e = e->next()) args.push_back(e->get());
    for (int i = 0; i < args.size(); ++i) {
        const String& arg = args[i];
        if (arg == "--check-only") {
            out.check_only = true;
        } else if (!arg.empty() && arg[0] != '-' && out.positional.empty()) {
            out.positional = arg;
            if (main_start_is_scene_file(arg)) out.scene = arg;
        } else if (i < args.size() - 1) {
            if (arg == "-s" || arg == "--script") {
                out.script = args[++i];
            } else if (arg == "--test") {
                out.test = args[++i];
            }
        }
    }
    return out;
}

String main_start_localize_scene_path(const String& p_path) {
    String local = p_path.replace("\\", "/");
    if (!local.begins_with("res://")) {
        const bool absolute = local.begins_with("/") || (local.length() > 1 && local[1] == ':');
        if (!absolute) {
            if (ProjectSettings::get_singleton()->is_using_datapack()) {
                local = "res://" + local;
            } else {
                const int sep = local.rfind("/");
                if (sep < 0) {
                    DirAccess* da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
                    local = da->get_current_dir().plus_file(local);
                    memdelete(da);
                } else {
                    DirAccess* da = DirAccess::open(local.substr(0, sep));
                    if (da) {
                        local = da->get_current_dir().plus_file(local.substr(sep + 1, local.length()));
                        memdelete(da);
                    }
                }
            }
        }
    }
    return ProjectSettings::get_singleton()->localize_path(local);
}
