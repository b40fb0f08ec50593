// Gettext MO catalogues from outside: every table and string must lie
// inside the file; anything else is refused, never read. The input follows
// the magic number, so every run reads the binary form.

#include <cstddef>
#include <cstdint>
#include <vector>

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
    std::vector<uint8_t> bytes = {0xde, 0x12, 0x04, 0x95};
    bytes.insert(bytes.end(), data, data + size);
    FileAccessMemory* file = memnew(FileAccessMemory);
    file->open_custom(bytes.data(), bytes.size());
    Error err = OK;
    Ref<Translation> t = TranslationLoaderPO::load_translation(file, true, &err);
    _set_print_output(nullptr);
    if (t.is_valid() != (err == OK)) __builtin_trap();
    return 0;
}
