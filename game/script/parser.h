#pragma once
// Turns a decoded script's tokens into its tree: a recursive-descent parser
// with precedence climbing for the binary operators. Strict inside
// handlers; at the top level a broken statement is dropped together with
// everything up to the next handler (when the script has handlers).
#include <memory>
#include <vector>

#include "game/script/tree.h"
#include "game/vk/error.h"
#include "game/vk/script.h"

namespace script {

// Blocks, expression levels and unary operators nest at most this deep
// together: deeper input would only exhaust the stack of the parser and
// the interpreter.
inline constexpr int kMaxNesting = 512;

struct ParseResult {
    std::shared_ptr<Script> script; // none on failure
    vk::Error err;                  // "script token %d: %s"
};

ParseResult Parse(const std::vector<vk::Token>& tokens);

} // namespace script
