// Script source from any file: lexing must never crash, and every text that
// lexes must write a token stream that reads back to the same tokens, values
// and lines.

#include <cstddef>
#include <cstdint>

#include "core/pool_vector.h"
#include "core/string_name.h"
#include "modules/ovscript/ovscript_tokenizer.h"

namespace {

// Enough for every seed; bounds the work one input can ask for.
constexpr int FUZZ_TOKENIZER_MAX_TOKENS = 200000;

bool fuzz_tokenizer_same(const OVScriptTokenizer& a, const OVScriptTokenizer& b) {
    const OVScriptTokenizer::Token kind = a.get_token();
    if (kind != b.get_token() || a.get_token_line() != b.get_token_line()) return false;
    switch (kind) {
        case OVScriptTokenizer::TK_IDENTIFIER:
            return a.get_token_identifier() == b.get_token_identifier();
        case OVScriptTokenizer::TK_CONSTANT:
            return a.get_token_constant().hash_compare(b.get_token_constant());
        case OVScriptTokenizer::TK_BUILT_IN_TYPE:
            return a.get_token_type() == b.get_token_type();
        case OVScriptTokenizer::TK_BUILT_IN_FUNC:
            return a.get_token_built_in_func() == b.get_token_built_in_func();
        case OVScriptTokenizer::TK_NEWLINE:
            return a.get_token_line_indent() == b.get_token_line_indent();
        default:
            return true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        return true;
    }();
    (void)ready;

    String code;
    code.parse_utf8(reinterpret_cast<const char*>(data), int(size));
    const Vector<uint8_t> stream = OVScriptTokenizerBuffer::parse_code_string(code);
    if (stream.empty()) return 0;

    OVScriptTokenizerText text;
    text.set_code(code);
    OVScriptTokenizerBuffer buffer;
    if (buffer.set_code_buffer(stream) != OK) __builtin_trap();
    for (int i = 0; i < FUZZ_TOKENIZER_MAX_TOKENS; i++) {
        if (!fuzz_tokenizer_same(text, buffer)) __builtin_trap();
        if (text.get_token() == OVScriptTokenizer::TK_EOF) break;
        text.advance(1);
        buffer.advance(1);
    }
    return 0;
}
