// Own-format packs from outside: a damaged table stops the mount without
// allocating beyond the file, and every mounted file reads inside the pack.

#include <cstddef>
#include <cstdint>

#include "core/io/file_access_pack.h"
#include "core_memory_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    String path = fuzz_memory_file("/fuzz/input.pck", data, size);
    {
        PackedData packs;
        if (packs.add_pack(path, true, 0) == OK) {
            DirAccessPack da;
            da.list_dir_begin();
            int listed = 0;
            for (String name = da.get_next(); !name.empty() && listed < 64; name = da.get_next(), listed++) {
                if (da.current_is_dir()) continue;
                FileAccess* f = FileAccess::open("res://" + name, FileAccess::READ);
                if (!f) f = FileAccess::open(name, FileAccess::READ);
                if (!f) continue;
                uint8_t buf[256];
                f->get_buffer(buf, sizeof(buf));
                memdelete(f);
            }
        }
    }
    FileAccessMemory::cleanup();
    return 0;
}
