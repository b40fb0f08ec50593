// ZIP archives from outside: entry names never overrun their buffer, long
// names are refused, and every mounted entry reads inside the archive.

#include <cstddef>
#include <cstdint>

#include "core/io/zip_archive.h"
#include "core_memory_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    String path = fuzz_memory_file("/fuzz/input.zip", data, size);
    {
        PackedData packs;
        packs.add_pack_source(ZipArchive::get_singleton());
        if (packs.add_pack(path, true, 0) == OK) {
            DirAccessPack da;
            da.list_dir_begin();
            int listed = 0;
            for (String name = da.get_next(); !name.empty() && listed < 32; name = da.get_next(), listed++) {
                if (da.current_is_dir()) continue;
                FileAccess* f = FileAccess::open("res://" + name, FileAccess::READ);
                if (!f) continue;
                uint8_t buf[512];
                f->get_buffer(buf, sizeof(buf));
                f->seek(3);
                f->get_buffer(buf, 16);
                memdelete(f);
            }
        }
    }
    FileAccessMemory::cleanup();
    return 0;
}
