// Any script text that parses is compiled (never run): the compiler must
// refuse or accept every tree the parser builds without a crash.

#include <cstddef>
#include <cstdint>

#include "fuzz/ovscript_setup.h"
#include "modules/ovscript/ovscript_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_ovscript_setup();
    String code;
    code.parse_utf8(reinterpret_cast<const char*>(data), int(size));
    OVScriptParser parser;
    if (parser.parse(code) != OK) return 0;
    Ref<OVScript> script = memnew(OVScript);
    OVScriptCompiler compiler;
    const Error err = compiler.compile(&parser, script.ptr());
    if (err != OK && compiler.get_error().empty() && err != ERR_BUG && err != ERR_INVALID_DATA)
        __builtin_trap(); // a refused script says why
    return 0;
}
