// Finding the line of a top-level function definition in source text, for
// editors that jump to a function by name.

#include "modules/ovscript/ovscript_functions.h"
#include "modules/ovscript/ovscript_tokenizer.h"

int OVScriptFunctions::find_function(const String& p_function, const String& p_code) {
    OVScriptTokenizerText tokenizer;
    tokenizer.set_code(p_code);
    int indent = 0;
    // The tokenizer always reaches its end or an error, so the walk ends.
    while (true) {
        const OVScriptTokenizer::Token token = tokenizer.get_token();
        if (token == OVScriptTokenizer::TK_EOF || token == OVScriptTokenizer::TK_ERROR) return -1;
        if (token == OVScriptTokenizer::TK_NEWLINE) indent = tokenizer.get_token_line_indent();
        if (indent == 0 && token == OVScriptTokenizer::TK_FUNC &&
            tokenizer.get_token(1) == OVScriptTokenizer::TK_IDENTIFIER) {
            if (String(tokenizer.get_token_identifier(1)) == p_function) return tokenizer.get_token_line();
        }
        tokenizer.advance();
    }
}
