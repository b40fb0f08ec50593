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

#include "game/engine/walks.h"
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

// A script number made whole: truncated toward zero, NaN gives 0 and
// values beyond the 64-bit range saturate at its ends. Every number that a
// built-in turns into an integer goes through here, never a bare cast.
int64_t wholeNumber(double x);

// The 0-based place that a 1-based index `n` names in a list of `len`
// entries: n - 1 when that is a whole number from 0 to len - 1, else none
// (NaN and fractions included).
std::optional<size_t> listIndex(double n, size_t len);

// A packed screen point taken apart: x from the high 16 bits with its sign,
// y from the low 16 bits read as signed.
struct UnpackedPoint {
    double X = 0, Y = 0;
};
UnpackedPoint UnpackPoint(double p);

// A route that an actor joins from where it stands (x, y, z): from the
// nearest point on (keeping at least two points), the first replaced by
// the actor's position and every distance measured again.
std::vector<RoutePoint> resumeRoute(const std::vector<RoutePoint>& route, double x, double y, double z);

// Whether a conversation is open and shown.
bool ConversationShowing(const Session& s);
// The choices the open conversation offers; 0 when none is open.
double CountBevels(const Session& s);

// The generic property accessor of props and actors. One argument reads
// the named object's property; two or more write the second argument
// through the setter and give 0 with its failure. A name that finds no
// object gives the default and sets nothing.
template <class Ref> struct accessor {
    using LookupFn = std::function<Ref(const std::string& name)>;
    using GetterFn = std::function<script::Value(const Ref& object)>;
    using SetterFn = std::function<vk::Error(const Ref& object, const script::Value& value,
                                             const std::string& name, script::Frame* frame)>;
    LookupFn lookup;
    script::Value fallback;
    GetterFn get;
    SetterFn set;

    BuiltinBody body() const {
        return [a = *this](const BuiltinArgs& args, script::Frame* frame) -> script::Result {
            const std::string name = strArg(args, 1);
            Ref object = a.lookup(name);
            if (!object) return {a.fallback, {}};
            if (args.size() < 2) return {a.get(object), {}};
            return {script::Num(0), a.set(object, args[1], name, frame)};
        };
    }
};

// Every group, in the fixed order of registration.
void registerSessionBuiltins(Session& s);
void registerCoreBuiltins(builtinContext c);
void registerDispatchBuiltins(builtinContext c);
void registerTimingBuiltins(builtinContext c);
void registerPuppetBuiltins(builtinContext c);
void registerAudioBuiltins(builtinContext c);
void registerPointerBuiltins(builtinContext c);
void registerHelperBuiltins(builtinContext c);
void registerPropBuiltins(builtinContext c);
void registerSceneBuiltins(builtinContext c);
void registerActorBuiltins(builtinContext c);
void registerSaveBuiltins(builtinContext c);
void registerPluginBuiltins(builtinContext c);

// Parts of the scene group kept in their own file: the movie built-ins
// (registered in the middle of the scene group) and the screen, volume and
// cursor built-ins (after it).
void registerMovieBuiltins(builtinContext c);
void registerScreenBuiltins(builtinContext c);
// The cursor and log built-ins that follow the send forms.
void registerCursorBuiltins(builtinContext c);

} // namespace engine
