#pragma once
// The deepest script the runtime accepts: handlers nested as deep as the
// interpreter allows, each inside an expression nested as deep as the
// parser allows. h(kMaxCallDepth - 1) gives nesting × (kMaxCallDepth - 1).
#include <string>

#include "game/script/interpreter.h"
#include "game/script/parser.h"
#include "tests/support/script_assembler.h"

namespace engine::test {

inline std::string DeepestScript(int nesting) {
    std::string expr = "h(n - 1)";
    for (int i = 0; i < nesting; ++i) expr = "1 + (" + expr + ")";
    return "code h(n)\n if n > 0\n  return " + expr + "\n endif\n return 0\nendcode\n";
}

inline int DeepestAcceptedNesting() {
    int lo = 1, hi = script::kMaxNesting;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (script::Parse(orvik::test::ScriptTokens(DeepestScript(mid))).err) {
            hi = mid - 1;
        } else {
            lo = mid;
        }
    }
    return lo;
}

} // namespace engine::test
