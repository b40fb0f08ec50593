#pragma once
// The tree-walking interpreter of the game's scripts. It owns the global
// variables and the tables of built-ins and special forms, finds the
// target of every call (own handler, special form, built-in, ancestor,
// fallback), runs handlers of script instances with a call context, and
// guards against runaway recursion and loops.
//
// Stack: the walk recurses once per nested block and expression level.
// The deepest script the parser accepts, nested through 64 handlers, needs
// about 13 MiB of stack optimised (40 MiB with the address sanitizer); the
// task executor sizes its stacks for that.
//
// One thread uses an interpreter at a time. The interpreter never waits by
// itself: built-ins that wait ask the task executor, and a task that is
// cancelled unwinds by raising its own private signal through the
// interpreter. Every piece of the interpreter's state that a running
// handler changes (the current event, the live counts) is restored on
// every way out, unwinding included.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/script/tree.h"
#include "game/script/value.h"
#include "game/script/values.h"
#include "game/vk/error.h"

namespace script {

class Interpreter;
struct Frame;

// One loaded script under a name (a prop, an actor, a scene, ...). Shared
// by reference and never changed once made.
class Instance {
public:
    Instance(std::string name, std::shared_ptr<const script::Script> script,
             std::shared_ptr<const Instance> parent = nullptr);

    const std::string Name;
    const std::shared_ptr<const script::Script> Script;
    const std::shared_ptr<const Instance> Parent;
    // Unique for the life of the process; lookup caches key on it.
    const uint64_t serial;
};

using InstanceRef = std::shared_ptr<const Instance>;

inline InstanceRef NewInstance(std::string name, std::shared_ptr<const script::Script> script,
                               InstanceRef parent = nullptr) {
    return std::make_shared<const Instance>(std::move(name), std::move(script), std::move(parent));
}

// The object on whose behalf a handler runs, and the object it acts on:
// what the expressions `me` and `target` read.
struct CallContext {
    std::string Me;
    std::string Target;
};

// The outermost handler's chain of nested calls.
struct Chain {
    bool consumed = false; // the dispatched handler executed exitcode
};

// One running handler. Frames live on the stack of Run and are never
// copied (an outermost frame's chain points into the frame itself).
struct Frame {
    Frame() = default;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    InstanceRef Instance;
    CallContext Context;
    std::string Handler;  // the name as it was called
    std::string Dispatch; // the outermost handler's name (the event)
    Values Locals;
    uint64_t Epoch = 0;
    uint64_t Event = 0;
    int64_t depth = 0;
    Chain* chain = nullptr;
    Chain own_chain; // used when this frame is the outermost
};

// A value with its failure; a failure's value is the zero value.
struct Result {
    Value value;
    vk::Error err;
};

// A host function the scripts call by name. It gets the evaluated
// arguments, the call expression (for its text, opcode and unevaluated
// arguments) and the calling frame (absent only when called from outside
// a handler).
using Builtin =
    std::function<Result(Interpreter& in, const std::vector<Value>& args, const Expr& call, Frame* frame)>;

// A form that gets its argument expressions unevaluated and evaluates them
// itself (with Eval or Args) when and if it wants.
using SpecialForm = std::function<Result(Interpreter& in, const ExprList& args, Frame& frame)>;

// The outcome of running a handler, for the event dispatcher.
struct RunResult {
    Value value;
    bool passed = false;   // no such handler, or it ended with passcode
    bool handled = false;  // the handler ran (and did not fail)
    bool consumed = false; // the dispatched handler executed exitcode
    vk::Error err;
};

enum class Flow : uint8_t { Next, Return, ExitCode, PassCode, Abandoned };

struct FlowResult {
    Flow flow = Flow::Next;
    Value value;
    vk::Error err;
};

// Nested handler calls stop at this depth: deeper chains are dispatch
// cycles between scripts, never intended.
inline constexpr int64_t kMaxCallDepth = 64;
// A while loop whose body never waits for a real frame fails after this
// many passes in a row.
inline constexpr uint64_t kMaxWhilePasses = 100000;

// Concatenation refuses to build a longer text: no game text comes near,
// and a loop that doubles a text would otherwise exhaust memory.
inline constexpr size_t kMaxTextBytes = size_t{16} << 20;

class Interpreter {
public:
    Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    Values Globals;
    // Globals (lower-cased) whose changes are reported through OnGlobalChange.
    std::unordered_map<std::string, bool> WatchGlobals;
    // (lower-cased name, old value, new value) of a watched global.
    std::function<void(const std::string& name, const Value& old_value, const Value& new_value)>
        OnGlobalChange;
    // (name as written, evaluated arguments): the first call of a name that
    // finds no target.
    std::function<void(const std::string& name, const std::vector<Value>& args)> OnUnknown;
    // The count of waits for real frames; a while loop's runaway guard
    // restarts whenever it moves. Gives 0 until the session wires it.
    std::function<uint64_t()> RealYieldSeq;
    // The event number of the innermost running handler (0 when none).
    uint64_t CurrentEvent = 0;
    // Runs a whole handler started by Run (given as `run`) where the stack
    // is deep enough for the deepest legal script. Unset: on the caller's
    // stack. The hub points it at a script task's stack, so a handler
    // delivered on the host thread cannot overflow the host's stack.
    std::function<void(const std::function<void()>& run)> StackRunner;
    // For tools that run untrusted scripts unattended (fuzzing): when not
    // 0, a run fails with "step limit exceeded" once this many statements
    // and loop passes were executed in this interpreter's life.
    uint64_t StepLimit = 0;

    // Registers a built-in under the lower-cased name; a name registered
    // before fails with "builtin registered twice: %s", keeping the first.
    vk::Error Register(std::string_view name, Builtin fn);
    // Stores a special form under the lower-cased name, replacing any
    // earlier one.
    void SetSpecialForm(std::string_view name, SpecialForm form);
    const Builtin* FindBuiltin(std::string_view name) const;
    const SpecialForm* FindSpecialForm(std::string_view name) const;

    // The instances searched, in order, for handlers that the calling
    // script and its ancestors lack.
    void SetFallbacks(std::vector<InstanceRef> fallbacks);
    const std::vector<InstanceRef>& Fallbacks() const { return fallbacks_; }

    // Runs the handler `name` of an instance. Without such a handler:
    // passed, not handled, nothing else happens.
    RunResult Run(const InstanceRef& instance, std::string_view name, std::vector<Value> args, Frame* caller,
                  const CallContext& context);
    FlowResult Block(const StmtList& stmts, Frame& frame);
    // An absent expression gives the zero value.
    Result Eval(const Expr* expr, Frame& frame);
    Result Call(const Expr& call, Frame& frame);
    // Evaluates left to right into `out` (replaced); the first failure ends it.
    vk::Error Args(const ExprList& exprs, Frame& frame, std::vector<Value>& out);

    // Locals hide globals; an unknown name reads as the zero value.
    Value GetVar(std::string_view name, const Frame& frame) const;
    // Sets a global when the frame has no local of that name and a global
    // exists; otherwise sets (or creates) a local.
    void SetVar(std::string_view name, Value v, Frame& frame);
    void SetGlobal(std::string_view name, Value v);

    // Makes every handler now running stop before its next statement.
    void Abandon() { ++epoch_; }
    uint64_t Epoch() const { return epoch_; }

    // How many invocations of the handler (lower-cased name) of the
    // instance are running now.
    uint64_t LiveCount(const Instance* instance, std::string_view handler) const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NameMap = std::unordered_map<std::string, bool, Hash, std::equal_to<>>;

    // The expression walk recurses through eval and binary; everything
    // else stays out of line so that each level costs little stack.
    vk::Error eval(const Expr& e, Frame& frame, Value& out);
    [[gnu::noinline]] vk::Error call(const Expr& e, Frame& frame, Value& out);
    vk::Error block(const StmtList& stmts, Frame& frame, FlowResult& flow);
    [[gnu::noinline]] vk::Error stmt(const Stmt& s, Frame& frame, FlowResult& flow);
    [[gnu::noinline]] vk::Error forLoop(const Stmt& s, Frame& frame, FlowResult& flow);
    [[gnu::noinline]] vk::Error whileLoop(const Stmt& s, Frame& frame, FlowResult& flow);
    [[gnu::noinline]] vk::Error switchStmt(const Stmt& s, Frame& frame, FlowResult& flow);
    [[gnu::noinline]] vk::Error binary(const Expr& e, Frame& frame, Value& out);
    [[gnu::noinline]] RunResult runHandler(const InstanceRef& instance, const Handler& h,
                                           std::string_view key, std::string_view name,
                                           std::vector<Value> args, Frame* caller,
                                           const CallContext& context);
    [[gnu::noinline]] void resolveEarly(const Expr& e, const Frame& frame);
    [[gnu::noinline]] void resolveLate(const Expr& e, const Frame& frame);
    InstanceRef inheritedOwner(const CallCache& c, const Frame& frame) const;
    const Value* findVar(std::string_view key, VarCache& cache, const Frame& frame) const;
    void setVarLower(std::string_view key, VarCache* cache, Value v, Frame& frame);
    void setNumberLower(std::string_view key, VarCache& cache, double x, Frame& frame);
    [[gnu::noinline]] void setGlobalLower(std::string_view key, Value v);
    vk::Error step();

    std::unordered_map<std::string, Builtin, Hash, std::equal_to<>> builtins_;
    std::unordered_map<std::string, SpecialForm, Hash, std::equal_to<>> special_forms_;
    std::vector<InstanceRef> fallbacks_;
    uint64_t epoch_ = 0;
    uint64_t sequence_ = 0;
    // Changes whenever a registration or the fallbacks change, so call
    // caches resolved before are resolved again.
    uint64_t generation_ = 1;
    uint64_t steps_ = 0;
    std::unordered_map<const Instance*, std::unordered_map<std::string, uint64_t>> live_;
    NameMap unknown_;
};

} // namespace script
