// Arbitrary bytes loaded as a token-buffer script file (".ovc") through the
// script loader: refused or compiled, never a crash.

#include <cstddef>
#include <cstdint>

#include "core/io/resource_loader.h"
#include "fuzz/ovscript_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_ovscript_setup();
    Vector<uint8_t> bytes;
    bytes.resize(int(size > 0x7FFFFFF ? 0 : size));
    for (int i = 0; i < bytes.size(); i++) bytes.writer[i] = data[i];
    FileAccessMemory::register_file("fuzz.ovc", bytes);
    Error err;
    RES res = ResourceLoader::load("fuzz.ovc", "", true, &err);
    (void)res;
    return 0;
}
