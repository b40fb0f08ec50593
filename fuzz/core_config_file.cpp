// Configuration text from outside: reading must never crash, and whatever
// it stored must be listed and read back.

#include <cstddef>
#include <cstdint>

#include "core/class_db.h"
#include "core/io/config_file.h"
#include "core/pool_vector.h"
#include "core/resource.h"
#include "core/string_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        // Counted classes only, so that objects the text makes are freed with their values.
        ClassDB::register_class<Resource>();
        return true;
    }();
    (void)ready;

    Ref<ConfigFile> cfg;
    cfg.instance();
    (void)cfg->parse(String::utf8(reinterpret_cast<const char*>(data), int(size)));
    List<String> sections;
    cfg->get_sections(&sections);
    for (const List<String>::Element* e = sections.front(); e; e = e->next()) {
        List<String> keys;
        cfg->get_section_keys(e->get(), &keys);
        for (const List<String>::Element* k = keys.front(); k; k = k->next())
            (void)cfg->get_value(e->get(), k->get());
    }
    return 0;
}
