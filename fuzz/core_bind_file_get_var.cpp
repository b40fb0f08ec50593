// Saves as a script reads them: File.get_var over arbitrary file bytes must
// never crash, and a stored length the file cannot back must fail as a short
// read before anything is reserved for it.

#include <cstddef>
#include <cstdint>

#include "core/bind/core_bind_file.h"
#include "core/class_db.h"
#include "core/resource.h"
#include "core/string_name.h"
#include "fuzz/core_memory_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        StringName::setup();
        ClassDB::register_class<Resource>();
        return true;
    }();
    (void)ready;
    if (size > (1u << 24)) return 0;
    const String path = fuzz_memory_file("/save.bin", data, size);

    for (bool allow_objects : {false, true}) {
        _File* file = memnew(_File);
        if (file->open(path, _File::READ) == OK) {
            // Every value read consumes at least its four length bytes.
            for (size_t n = 0; n <= size / 4 && !file->eof_reached(); n++) file->get_var(allow_objects);
        }
        memdelete(file);
    }
    return 0;
}
