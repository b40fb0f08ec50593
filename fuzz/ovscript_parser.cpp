// Script text from any file: parsing must never crash or overflow the stack
// however deep the text nests, and a text's token stream must parse too.
// Whole scripts go on through the type checks, against a fixed set of
// engine classes and without any file to load.

#include <cstddef>
#include <cstdint>

#include "core/core_string_names.h"
#include "core/pool_vector.h"
#include "core/reference.h"
#include "core/resource.h"
#include "core/string_name.h"
#include "core/variant_call.h"
#include "modules/ovscript/ovscript_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        register_variant_methods();
        CoreStringNames::create();
        Reference::initialize_class();
        Resource::initialize_class();
        return true;
    }();
    (void)ready;

    String code;
    code.parse_utf8(reinterpret_cast<const char*>(data), int(size));
    OVScriptParser parser;
    const Error from_text = parser.parse_function_body(code);
    if (from_text != OK && !parser.has_error()) __builtin_trap(); // a failure always says why

    // The same text as a whole script: class-level declarations, exports,
    // members, inner classes. No file is read: resource paths lead nowhere.
    const Error as_script = parser.parse(code);
    if (as_script != OK && !parser.has_error()) __builtin_trap();

    const Vector<uint8_t> stream = OVScriptTokenizerBuffer::parse_code_string(code);
    if (!stream.empty()) {
        parser.parse_function_body_bytecode(stream);
        parser.parse_bytecode(stream);
    }
    return 0;
}
