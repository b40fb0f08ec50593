// The core built-ins: random, sqrt, stringtonum, substring, true, false.
#include <cmath>

#include "game/engine/builtins.h"
#include "game/engine/session.h"
#include "game/script/utf16.h"
#include "game/vk/text.h"

namespace engine {

using script::Num;

void registerCoreBuiltins(builtinContext c) {
    Session* s = c.s;
    // 1 + floor(n × x); the draw comes before the argument is read.
    c.r("random", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const double x = s->Random ? s->Random() : 0;
        return Num(1 + std::floor(numArg(args, 1, 0) * x));
    }));
    c.r("sqrt", c.v([](const BuiltinArgs& args, script::Frame*) {
        return Num(std::floor(std::sqrt(numArg(args, 1, 0))));
    }));
    c.r("stringtonum", c.v([](const BuiltinArgs& args, script::Frame*) { return Num(numArg(args, 1, 0)); }));
    // The 1-based position of `part` in `text` in UTF-16 units, both
    // lower-cased; -1 when absent.
    c.r("substring", c.v([](const BuiltinArgs& args, script::Frame*) {
        const std::string text = vk::ToLower(strArg(args, 1));
        const std::string part = vk::ToLower(strArg(args, 2));
        const size_t at = text.find(part);
        if (at == std::string::npos) return Num(-1);
        const size_t units = script::UTF16Units(std::string_view(text).substr(0, at)).size();
        return Num(static_cast<double>(units) + 1);
    }));
    c.r("true", c.v([](const BuiltinArgs&, script::Frame*) { return Num(1); }));
    c.r("false", c.v([](const BuiltinArgs&, script::Frame*) { return Num(0); }));
}

} // namespace engine
