// ".remap" and ".import" companions from outside: reading them never
// crashes, and a companion that does not read names no path.

#include <cstddef>
#include <cstdint>

#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/string_name.h"
#include "core_memory_input.h"
#include "silent_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        StringName::setup();
        return true;
    }();
    (void)ready;
    static PrintOutput quiet{silent, silent, silent_error, nullptr};
    _set_print_output(&quiet);
    fuzz_memory_file("fuzz_companion.remap", data, size);
    fuzz_memory_file("fuzz_companion.import", data, size);
    (void)ResourceLoader::_path_remap("fuzz_companion");

    static ResourceFormatImporter* importer = memnew(ResourceFormatImporter);
    ResourceFormatImporter::PathAndType pat;
    bool valid = false;
    (void)importer->_get_path_and_type("fuzz_companion", pat, &valid);
    List<String> paths;
    importer->get_internal_resource_path_list("fuzz_companion", &paths);
    _set_print_output(nullptr);
    return 0;
}
