// Token streams from exported projects: reading arbitrary bytes must never
// crash, read past the stream or reserve memory the stream does not back;
// every token of a stream that loads must be readable, and parsing it must
// never crash.

#include <cstddef>
#include <cstdint>

#include "core/core_string_names.h"
#include "core/pool_vector.h"
#include "core/string_name.h"
#include "core/variant_call.h"
#include "modules/ovscript/ovscript_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        register_variant_methods();
        CoreStringNames::create();
        return true;
    }();
    (void)ready;

    Vector<uint8_t> bytes;
    bytes.resize(int(size));
    for (size_t i = 0; i < size; i++) bytes.writer[int(i)] = data[i];
    OVScriptTokenizerBuffer tk;
    if (tk.set_code_buffer(bytes) != OK) return 0;
    // Every token takes a byte, and advancing from the last one is refused:
    // the byte count bounds the walk.
    for (size_t i = 0; i <= size && tk.get_token() != OVScriptTokenizer::TK_EOF; i++) {
        (void)tk.get_token_line();
        (void)tk.get_token_column();
        if (tk.get_token() == OVScriptTokenizer::TK_IDENTIFIER) (void)tk.get_token_identifier();
        if (tk.get_token() == OVScriptTokenizer::TK_CONSTANT) (void)tk.get_token_constant();
        tk.advance(1);
    }
    OVScriptParser parser;
    if (parser.parse_function_body_bytecode(bytes) != OK && !parser.has_error()) __builtin_trap();
    return 0;
}
