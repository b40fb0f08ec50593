// The script OS singleton's own bodies: launching programs, opening
// documents, the command line, delays, the Latin keyboard variant and the
// resource, texture and memory reports.

#include "core/bind/core_bind_os.h"

#include "core/image.h"
#include "core/map.h"
#include "core/print_string.h"
#include "core/resource.h"

int _OS::execute(const String& p_path, const PoolStringArray& p_arguments, bool p_blocking, Array p_output,
                 bool p_read_stderr, bool p_open_console) {
    List<String> args;
    for (int i = 0; i < p_arguments.size(); i++) args.push_back(p_arguments[i]);
    int64_t pid = -2;
    int exitcode = 0;
    String pipe;
    const Error err = OS::get_singleton()->execute(p_path, args, p_blocking, &pid, &pipe, &exitcode,
                                                   p_read_stderr, nullptr, p_open_console);
    p_output.clear();
    p_output.push_back(pipe);
    if (err != OK) return -1;
    return p_blocking ? exitcode : int(pid);
}

Error _OS::shell_open(String p_uri) {
    if (p_uri.begins_with("res://")) {
        WARN_PRINT(
            "Attempting to open an URL with the \"res://\" protocol. Use `ProjectSettings.globalize_path()` "
            "to "
            "convert a Orvik-specific path to a system path before opening it with `OS.shell_open()`.");
    } else if (p_uri.begins_with("user://")) {
        WARN_PRINT(
            "Attempting to open an URL with the \"user://\" protocol. Use `ProjectSettings.globalize_path()` "
            "to "
            "convert a Orvik-specific path to a system path before opening it with `OS.shell_open()`.");
    }
    return OS::get_singleton()->shell_open(p_uri);
}

PoolStringArray _OS::get_cmdline_args() {
    const List<String> cmdline = OS::get_singleton()->get_cmdline_args();
    PoolStringArray out;
    for (const List<String>::Element* E = cmdline.front(); E; E = E->next()) out.push_back(E->get());
    return out;
}

void _OS::delay_usec(int p_usec) const {
    ERR_FAIL_COND_MSG(p_usec < 0,
                      vformat("Can't sleep for %d microseconds. The delay provided must be greater than "
                              "or equal to 0 microseconds.",
                              p_usec));
    OS::get_singleton()->delay_usec(uint32_t(p_usec));
}

void _OS::delay_msec(int p_msec) const {
    ERR_FAIL_COND_MSG(p_msec < 0,
                      vformat("Can't sleep for %d milliseconds. The delay provided must be greater than "
                              "or equal to 0 milliseconds.",
                              p_msec));
    OS::get_singleton()->delay_usec(uint32_t(p_msec) * 1000u);
}

String _OS::get_latin_keyboard_variant() const {
    static const char* const names[] = {"QWERTY", "QWERTZ", "AZERTY", "QZERTY", "DVORAK", "NEO", "COLEMAK"};
    const int variant = int(OS::get_singleton()->get_latin_keyboard_variant());
    return variant >= 0 && variant < 7 ? names[variant] : "ERROR";
}

// --- Reports ------------------------------------------------------------------------------

void _OS::print_all_resources(const String& p_to_file) {
    OS::get_singleton()->print_all_resources(p_to_file);
}

void _OS::print_resources_by_type(const Vector<String>& p_types) {
    ERR_FAIL_COND_MSG(p_types.size() == 0,
                      "At least one type should be provided to print resources by type.");
    print_line(vformat("Resources currently in use for the following types: %s", Variant(p_types)));

    Map<String, int> type_count;
    List<Ref<Resource>> resources;
    ResourceCache::get_cached_resources(&resources);
    for (const List<Ref<Resource>>::Element* E = resources.front(); E; E = E->next()) {
        const Ref<Resource>& r = E->get();
        bool found = false;
        for (int i = 0; i < p_types.size() && !found; i++) found = r->is_class(p_types[i]);
        if (!found) continue;

        const String cls = r->get_class();
        if (!type_count.has(cls)) type_count[cls] = 0;
        type_count[cls] += 1;
        print_line(vformat("%s: %s", cls, r->get_path()));

        List<String> metas;
        r->get_meta_list(&metas);
        for (const List<String>::Element* M = metas.front(); M; M = M->next()) {
            print_line(vformat("  %s: %s", M->get(), r->get_meta(M->get())));
        }
    }
    for (const Map<String, int>::Element* E = type_count.front(); E; E = E->next()) {
        print_line(vformat("%s count: %d", E->key(), E->get()));
    }
}

namespace {

struct _OSCoreBindImg {
    String path;
    Vector2 size;
    int fmt = 0;
    ObjectID id = 0;
    int vram = 0;
    bool operator<(const _OSCoreBindImg& p_img) const {
        return vram == p_img.vram ? uint64_t(id) < uint64_t(p_img.id) : vram > p_img.vram;
    }
};

} // namespace

void _OS::print_all_textures_by_size() {
    List<_OSCoreBindImg> imgs;
    int64_t total = 0;
    {
        List<Ref<Resource>> resources;
        ResourceCache::get_cached_resources(&resources);
        for (const List<Ref<Resource>>::Element* E = resources.front(); E; E = E->next()) {
            const Ref<Resource>& r = E->get();
            if (!r->is_class("Texture")) continue;
            _OSCoreBindImg img;
            img.size = r->call("get_size");
            img.fmt = r->call("get_format");
            img.path = r->get_path();
            img.vram =
                int(Image::get_image_data_size(int(img.size.x), int(img.size.y), Image::Format(img.fmt)));
            img.id = r->get_instance_id();
            total += img.vram;
            imgs.push_back(img);
        }
    }
    imgs.sort();

    if (imgs.size() == 0) {
        print_line("No textures seem used in this project.");
    } else {
        print_line("Textures currently in use, sorted by VRAM usage:\nPath - VRAM usage (Dimensions)");
    }
    for (const List<_OSCoreBindImg>::Element* E = imgs.front(); E; E = E->next()) {
        print_line(vformat("%s - %s %s", E->get().path, String::humanize_size(uint64_t(E->get().vram)),
                           E->get().size));
    }
    print_line(vformat("Total VRAM usage: %s.", String::humanize_size(uint64_t(total))));
}

void _OS::dump_memory_to_file(const String& p_file) {
    OS::get_singleton()->dump_memory_to_file(p_file.utf8().get_data());
}

void _OS::dump_resources_to_file(const String& p_file) {
    OS::get_singleton()->dump_resources_to_file(p_file.utf8().get_data());
}
