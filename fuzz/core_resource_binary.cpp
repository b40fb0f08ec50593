// Binary resource files from outside, plain or compressed: loading never
// reads outside the file or its tables and always ends, with a resource or
// an error.

#include <cstddef>
#include <cstdint>

#include "core/class_db.h"
#include "core/io/resource_format_binary.h"
#include "core/string_name.h"
#include "core_memory_input.h"
#include "silent_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Ref<ResourceFormatLoaderBinary>* loader = [] {
        StringName::setup();
        // Counted classes only, so that what the file makes is freed with the loader.
        ClassDB::register_class<Resource>();
        // Missing dependencies are passed over, so the stages after them run too.
        ResourceLoader::set_abort_on_missing_resources(false);
        auto* made = new Ref<ResourceFormatLoaderBinary>();
        made->instance();
        return made;
    }();
    static PrintOutput quiet{silent, silent, silent_error, nullptr};
    _set_print_output(&quiet);
    const String path = fuzz_memory_file("fuzz_resource.res", data, size);
    Ref<ResourceInteractiveLoader> staged = (*loader)->load_interactive(path, "", nullptr);
    if (staged.is_valid()) {
        // One stage per table entry at most: the loop is bounded by the file.
        for (int stage = 0; stage <= staged->get_stage_count() + 1; stage++) {
            if (staged->poll() != OK) break;
        }
    }
    List<String> deps;
    (*loader)->get_dependencies(path, &deps, true);
    (void)(*loader)->get_resource_type(path);
    _set_print_output(nullptr);
    return 0;
}
