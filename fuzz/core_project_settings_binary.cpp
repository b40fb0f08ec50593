// Binary settings files from outside: reading must never crash or hang, and
// whatever it stored must be listed and read back.

#include <cstddef>
#include <cstdint>

#include "core/project_settings.h"
#include "core/string_name.h"
#include "fuzz/core_memory_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        StringName::setup();
        return true;
    }();
    (void)ready;

    String path = fuzz_memory_file("project.binary", data, size);
    ProjectSettings* ps = memnew(ProjectSettings);
    (void)ps->_load_settings_binary(path);
    List<PropertyInfo> list;
    ps->get_property_list(&list);
    for (const List<PropertyInfo>::Element* E = list.front(); E; E = E->next()) (void)ps->get(E->get().name);
    memdelete(ps);
    return 0;
}
