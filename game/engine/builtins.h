#pragma once
// The frame every group of built-ins is written in. A group is a function
// of a builtinContext that registers its built-ins with r, usually through
// one of the adaptors v (a value that cannot fail) or action (a failure
// only; the call's value is always 0). Built-ins reach the rest of the
// runtime through the hub.
//
// Argument positions: every built-in reads its arguments with strArg and
// numArg, which count from 1 (the first argument is position 1), as the
// built-ins' own descriptions do. Position 0, negative positions and
// positions past the last argument read as missing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/script/interpreter.h"
#include "game/vk/error.h"
#include "game/vk/set.h"

namespace engine {

class Session;
class Task;

using BuiltinArgs = std::vector<script::Value>;
// The evaluated arguments (in call order) and the calling frame (may be
// absent); gives the value and a failure.
using BuiltinBody = std::function<script::Result(const BuiltinArgs& args, script::Frame* frame)>;
using ValueBody = std::function<script::Value(const BuiltinArgs& args, script::Frame* frame)>;
using ActionBody = std::function<vk::Error(const BuiltinArgs& args, script::Frame* frame)>;

// The argument at 1-based `position` as text; the empty text when missing.
std::string strArg(const BuiltinArgs& args, int64_t position);
// The argument at 1-based `position` as a number; `fallback` when missing.
double numArg(const BuiltinArgs& args, int64_t position, double fallback);

struct builtinContext {
    Session* s = nullptr;

    // Registers a built-in under `name`. A name registered twice is a
    // programming error: an internal fatal error that stops the making of
    // the hub.
    void r(std::string_view name, BuiltinBody body) const;
    static BuiltinBody v(ValueBody body);
    static BuiltinBody action(ActionBody body);

    // To the bound set's log when a set is bound, else to the dispatch's.
    void log(const std::string& text) const;
    // The running task, or "waiting builtin called outside a game task".
    vk::Result<Task*> task() const;
    // Waits for the next real frame; returns at once without real frames.
    vk::Error yieldFrame() const;
    // A copy of the star of that name (any letter case): the shown set's
    // first, then any set opened before.
    std::optional<vk::Actor> star(const std::string& name) const;
};

// Every group, in the fixed order of registration.
void registerSessionBuiltins(Session& s);
void registerCoreBuiltins(builtinContext c);
void registerDispatchBuiltins(builtinContext c);

} // namespace engine
