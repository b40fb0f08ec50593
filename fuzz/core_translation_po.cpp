// Gettext PO text from outside: parsing must never crash or read past the
// text, and a refused catalogue yields no translation.

#include <cstddef>
#include <cstdint>

#include "core/io/file_access_memory.h"
#include "core/io/translation_loader_po.h"
#include "core/string_name.h"
#include "core/translation.h"
#include "silent_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(4096);
        StringName::setup();
        return true;
    }();
    (void)ready;
    static PrintOutput quiet{silent, silent, silent_error, nullptr};
    _set_print_output(&quiet);
    FileAccessMemory* file = memnew(FileAccessMemory);
    file->open_custom(data, size);
    Error err = OK;
    Ref<Translation> t = TranslationLoaderPO::load_translation(file, true, &err);
    _set_print_output(nullptr);
    if (t.is_valid() != (err == OK)) __builtin_trap();
    return 0;
}
