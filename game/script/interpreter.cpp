#include "game/script/interpreter.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "game/script/text.h"
#include "game/vk/text.h"

namespace script {
namespace {

std::atomic<uint64_t> next_instance_serial{1};

inline void SetNumber(Value& out, double x) {
    out.Number = x;
    out.IsString = false;
    out.Text.clear();
}

// Keeps the current event and the live counts right on every way out of a
// running handler, a cancelled task's unwinding included.
class RunGuard {
public:
    using LiveMap = std::unordered_map<const Instance*, std::unordered_map<std::string, uint64_t>>;

    RunGuard(uint64_t& current, uint64_t event, LiveMap& live, const Instance* inst, std::string_view key)
        : current_(current), saved_(current), live_(live), inst_(inst), key_(key) {
        current_ = event;
        ++live_[inst_][key_];
    }
    ~RunGuard() {
        current_ = saved_;
        auto outer = live_.find(inst_);
        if (outer == live_.end()) return;
        auto inner = outer->second.find(key_);
        if (inner != outer->second.end() && --inner->second == 0) outer->second.erase(inner);
        if (outer->second.empty()) live_.erase(outer);
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    uint64_t& current_;
    uint64_t saved_;
    LiveMap& live_;
    const Instance* inst_;
    std::string key_;
};

// Out of line: the expression walk recurses through its caller, whose frame
// must stay small.
[[gnu::noinline]] vk::Error Concat(Value& out, const Value& right) {
    std::string text = out.String();
    std::string tail = right.String();
    if (text.size() + tail.size() > kMaxTextBytes)
        return vk::Errorf("text too long (%d bytes)", text.size() + tail.size());
    out = Str(std::move(text.append(tail)));
    return {};
}

[[gnu::noinline]] vk::Error UnknownExpression(const char* kind, const std::string& text) {
    return vk::Errorf("unknown expression %s %s", kind, text);
}

// A frame that a host made by hand to evaluate expressions may have no
// instance: its calls find only special forms and built-ins.
uint64_t SerialOf(const Frame& f) {
    return f.Instance ? f.Instance->serial : 0;
}

} // namespace

Instance::Instance(std::string name, std::shared_ptr<const script::Script> script,
                   std::shared_ptr<const Instance> parent)
    : Name(std::move(name)), Script(std::move(script)), Parent(std::move(parent)),
      serial(next_instance_serial.fetch_add(1, std::memory_order_relaxed)) {}

Interpreter::Interpreter() : RealYieldSeq([] { return uint64_t{0}; }) {}

vk::Error Interpreter::Register(std::string_view name, Builtin fn) {
    std::string key = vk::ToLower(name);
    if (builtins_.count(key)) return vk::Errorf("builtin registered twice: %s", key);
    builtins_.emplace(std::move(key), std::move(fn));
    ++generation_;
    return {};
}

void Interpreter::SetSpecialForm(std::string_view name, SpecialForm form) {
    special_forms_[vk::ToLower(name)] = std::move(form);
    ++generation_;
}

const Builtin* Interpreter::FindBuiltin(std::string_view name) const {
    auto it = builtins_.find(vk::ToLower(name));
    return it == builtins_.end() ? nullptr : &it->second;
}

const SpecialForm* Interpreter::FindSpecialForm(std::string_view name) const {
    auto it = special_forms_.find(vk::ToLower(name));
    return it == special_forms_.end() ? nullptr : &it->second;
}

void Interpreter::SetFallbacks(std::vector<InstanceRef> fallbacks) {
    fallbacks_ = std::move(fallbacks);
    ++generation_;
}

uint64_t Interpreter::LiveCount(const Instance* instance, std::string_view handler) const {
    auto outer = live_.find(instance);
    if (outer == live_.end()) return 0;
    auto inner = outer->second.find(vk::ToLower(handler));
    return inner == outer->second.end() ? 0 : inner->second;
}

// ---- Handlers ----

RunResult Interpreter::Run(const InstanceRef& instance, std::string_view name, std::vector<Value> args,
                           Frame* caller, const CallContext& context) {
    std::string key = vk::ToLower(name);
    const Handler* h = instance && instance->Script ? instance->Script->Find(key) : nullptr;
    if (!h) {
        RunResult r;
        r.passed = true;
        return r;
    }
    if (!StackRunner) return runHandler(instance, *h, key, name, std::move(args), caller, context);
    RunResult r;
    auto run = [&] { r = runHandler(instance, *h, key, name, std::move(args), caller, context); };
    // Held by reference: handing the handler over allocates nothing.
    StackRunner(std::function<void()>(std::ref(run)));
    return r;
}

RunResult Interpreter::runHandler(const InstanceRef& instance, const Handler& h, std::string_view key,
                                  std::string_view name, std::vector<Value> args, Frame* caller,
                                  const CallContext& context) {
    RunResult r;
    Frame f;
    f.Instance = instance;
    f.Context = context;
    f.Handler = std::string(name);
    f.Epoch = epoch_;
    if (caller) {
        f.Dispatch = caller->Dispatch;
        f.chain = caller->chain;
        f.depth = caller->depth + 1;
    } else {
        f.Dispatch = f.Handler;
        f.chain = &f.own_chain;
    }
    if (f.depth >= kMaxCallDepth) {
        r.err = vk::Errorf("dispatch cycle: %s.%s at depth %d", instance->Name, name, f.depth);
        return r;
    }
    for (size_t i = 0; i < h.ParamKeys.size(); ++i)
        f.Locals.SetLower(h.ParamKeys[i], i < args.size() ? std::move(args[i]) : Value{});
    f.Event = ++sequence_;
    RunGuard guard(CurrentEvent, f.Event, live_, instance.get(), key);

    FlowResult flow = Block(h.Body, f);
    if (flow.err) {
        r.err = std::move(flow.err);
        return r;
    }
    r.handled = true;
    r.passed = flow.flow == Flow::PassCode;
    r.consumed = f.chain->consumed;
    if (flow.flow == Flow::Return) r.value = std::move(flow.value);
    return r;
}

// ---- Statements ----

vk::Error Interpreter::step() {
    if (StepLimit != 0 && ++steps_ > StepLimit) return vk::Error::New("step limit exceeded");
    return {};
}

FlowResult Interpreter::Block(const StmtList& stmts, Frame& frame) {
    FlowResult flow;
    if (vk::Error err = block(stmts, frame, flow)) {
        flow.flow = Flow::Next;
        flow.value = Value{};
        flow.err = std::move(err);
    }
    return flow;
}

// Runs the statements until one fails or ends the flow; `flow` holds the
// flow word (and a return value) for the enclosing statements.
vk::Error Interpreter::block(const StmtList& stmts, Frame& frame, FlowResult& flow) {
    for (const Stmt& s : stmts) {
        if (frame.Epoch != epoch_) {
            flow.flow = Flow::Abandoned;
            return {};
        }
        if (vk::Error err = step()) return err;
        if (vk::Error err = stmt(s, frame, flow)) return err;
        if (flow.flow != Flow::Next) return {};
    }
    return {};
}

// Runs a nested block and hands its outcome to the enclosing statement.
#define ORVIK_NESTED_BLOCK(stmts)                                                                            \
    do {                                                                                                     \
        if (vk::Error err_ = block((stmts), frame, flow)) return err_;                                       \
    } while (0)

vk::Error Interpreter::stmt(const Stmt& s, Frame& frame, FlowResult& flow) {
    switch (s.Kind) {
    case StmtKind::Noop:
        return {};
    case StmtKind::Assign: {
        Value v;
        if (vk::Error err = eval(*s.Value, frame, v)) return err;
        if (v.IsString)
            setVarLower(s.Key, &s.var_cache, std::move(v), frame);
        else
            setNumberLower(s.Key, s.var_cache, v.Number, frame);
        return {};
    }
    case StmtKind::Call: {
        Value ignored;
        return call(*s.Value, frame, ignored);
    }
    case StmtKind::If: {
        Value c;
        if (vk::Error err = eval(*s.Condition, frame, c)) return err;
        ORVIK_NESTED_BLOCK(c.Truthy() ? s.Body : s.Else);
        return {};
    }
    case StmtKind::For:
        return forLoop(s, frame, flow);
    case StmtKind::While:
        return whileLoop(s, frame, flow);
    case StmtKind::Switch:
        return switchStmt(s, frame, flow);
    case StmtKind::Return: {
        Value v;
        if (s.Value)
            if (vk::Error err = eval(*s.Value, frame, v)) return err;
        flow.flow = Flow::Return;
        flow.value = std::move(v);
        return {};
    }
    case StmtKind::ExitCode:
        // Only the dispatched handler itself consumes the event.
        if (frame.chain && frame.Handler == frame.Dispatch) frame.chain->consumed = true;
        flow.flow = Flow::ExitCode;
        return {};
    case StmtKind::PassCode:
        flow.flow = Flow::PassCode;
        return {};
    case StmtKind::Local:
    case StmtKind::DumpLocal:
        for (const std::string& k : s.Keys)
            if (frame.Locals.IndexOfLower(k) < 0) frame.Locals.SetLower(k, Value{});
        return {};
    case StmtKind::Global:
        for (const std::string& k : s.Keys)
            if (Globals.IndexOfLower(k) < 0) Globals.SetLower(k, Value{});
        return {};
    case StmtKind::DumpGlobal:
        for (const std::string& k : s.Keys) Globals.Delete(k);
        return {};
    }
    return vk::Errorf("unknown statement %s", StmtKindName(s.Kind));
}

vk::Error Interpreter::forLoop(const Stmt& s, Frame& frame, FlowResult& flow) {
    Value from, to, stepv;
    if (vk::Error err = eval(*s.From, frame, from)) return err;
    if (vk::Error err = eval(*s.To, frame, to)) return err;
    if (s.Step)
        if (vk::Error err = eval(*s.Step, frame, stepv)) return err;
    const double step_by = s.Step ? stepv.Num() : 1;
    if (step_by == 0) return vk::Error::New("for loop with step 0");
    // A NaN step or bound compares false with everything: no pass runs.
    if (step_by != step_by) return {};
    double counter = from.Num();
    const double limit = to.Num();
    // Only an infinity in the step's direction (a bound never reached, or a
    // start the step cannot move) would make a loop that never ends.
    const double inf = std::numeric_limits<double>::infinity();
    const bool runs = (step_by > 0 && counter <= limit) || (step_by < 0 && counter >= limit);
    if (runs && (limit == inf || limit == -inf || counter == inf || counter == -inf))
        return vk::Error::New("for loop with non-finite bound");
    while ((step_by > 0 && counter <= limit) || (step_by < 0 && counter >= limit)) {
        if (vk::Error err = step()) return err;
        setNumberLower(s.Key, s.var_cache, counter, frame);
        ORVIK_NESTED_BLOCK(s.Body);
        if (flow.flow != Flow::Next) return {};
        const double next = counter + step_by;
        // Past 2^53 a small step can vanish in rounding: the counter would
        // stand still for ever.
        if (next == counter) return vk::Error::New("for loop step too small for its counter");
        counter = next;
    }
    return {};
}

vk::Error Interpreter::whileLoop(const Stmt& s, Frame& frame, FlowResult& flow) {
    uint64_t mark = RealYieldSeq();
    uint64_t runs = 0;
    for (;;) {
        Value c;
        if (vk::Error err = eval(*s.Condition, frame, c)) return err;
        if (!c.Truthy()) return {};
        if (frame.Epoch != epoch_) {
            flow.flow = Flow::Abandoned;
            return {};
        }
        if (vk::Error err = step()) return err;
        ORVIK_NESTED_BLOCK(s.Body);
        if (flow.flow != Flow::Next) return {};
        const uint64_t seq = RealYieldSeq();
        if (seq == mark) {
            if (++runs > kMaxWhilePasses) return vk::Error::New("while loop runaway (100k iterations)");
        } else {
            mark = seq;
            runs = 0;
        }
    }
}

vk::Error Interpreter::switchStmt(const Stmt& s, Frame& frame, FlowResult& flow) {
    Value v;
    if (vk::Error err = eval(*s.Value, frame, v)) return err;
    for (size_t i = 0; i < s.Cases.size(); ++i) {
        Value m;
        if (vk::Error err = eval(*s.Cases[i].Match, frame, m)) return err;
        if (!Equal(m, v)) continue;
        // Stacked cases with empty bodies share the next body.
        size_t run = i;
        while (run + 1 < s.Cases.size() && s.Cases[run].Body.empty()) ++run;
        ORVIK_NESTED_BLOCK(s.Cases[run].Body);
        return {};
    }
    return {};
}

#undef ORVIK_NESTED_BLOCK

// ---- Expressions ----

Result Interpreter::Eval(const Expr* expr, Frame& frame) {
    Result r;
    if (expr) r.err = eval(*expr, frame, r.value);
    if (r.err) r.value = Value{};
    return r;
}

Result Interpreter::Call(const Expr& call_expr, Frame& frame) {
    Result r;
    r.err = call(call_expr, frame, r.value);
    if (r.err) r.value = Value{};
    return r;
}

vk::Error Interpreter::Args(const ExprList& exprs, Frame& frame, std::vector<Value>& out) {
    out.clear();
    out.reserve(exprs.size());
    for (const auto& e : exprs) {
        out.emplace_back();
        if (vk::Error err = eval(*e, frame, out.back())) return err;
    }
    return {};
}

vk::Error Interpreter::eval(const Expr& e, Frame& frame, Value& out) {
    switch (e.Kind) {
    case ExprKind::Number:
        SetNumber(out, e.Number);
        return {};
    case ExprKind::String:
        out = Str(e.Text);
        return {};
    case ExprKind::Bool:
        SetNumber(out, e.Bool ? 1 : 0);
        return {};
    case ExprKind::Me:
        out = Str(frame.Context.Me);
        return {};
    case ExprKind::Target:
        out = Str(frame.Context.Target);
        return {};
    case ExprKind::Variable: {
        const Value* v = findVar(e.Key, e.var_cache, frame);
        if (v && v->IsString)
            out = *v;
        else
            SetNumber(out, v ? v->Number : 0);
        return {};
    }
    case ExprKind::Call:
        return call(e, frame, out);
    case ExprKind::Unary: {
        if (vk::Error err = eval(*e.Left, frame, out)) return err;
        if (e.Text == "not")
            SetNumber(out, out.Truthy() ? 0 : 1);
        else
            SetNumber(out, -out.Num());
        return {};
    }
    case ExprKind::Binary:
        return binary(e, frame, out);
    }
    return UnknownExpression(ExprKindName(e.Kind), e.Text);
}

vk::Error Interpreter::binary(const Expr& e, Frame& frame, Value& out) {
    if (vk::Error err = eval(*e.Left, frame, out)) return err;
    // Logical operators stop at a left operand that decides the result.
    if (e.Op == BinaryOp::And && !out.Truthy()) {
        SetNumber(out, 0);
        return {};
    }
    if (e.Op == BinaryOp::Or && out.Truthy()) {
        SetNumber(out, 1);
        return {};
    }
    // A literal or a variable on the right is read in place, not copied.
    static const Value kZero;
    Value scratch;
    const Value* rp = &scratch;
    const Expr& r = *e.Right;
    if (r.Kind == ExprKind::Number) {
        scratch.Number = r.Number;
    } else if (r.Kind == ExprKind::Variable) {
        rp = findVar(r.Key, r.var_cache, frame);
        if (!rp) rp = &kZero;
    } else if (vk::Error err = eval(r, frame, scratch)) {
        return err;
    }
    const Value& right = *rp;
    switch (e.Op) {
    case BinaryOp::Add:
        SetNumber(out, out.Num() + right.Num());
        return {};
    case BinaryOp::Sub:
        SetNumber(out, out.Num() - right.Num());
        return {};
    case BinaryOp::Mul:
        SetNumber(out, out.Num() * right.Num());
        return {};
    case BinaryOp::Div:
        SetNumber(out, std::trunc(out.Num() / right.Num()));
        return {};
    case BinaryOp::Lt:
        SetNumber(out, out.Num() < right.Num() ? 1 : 0);
        return {};
    case BinaryOp::Gt:
        SetNumber(out, out.Num() > right.Num() ? 1 : 0);
        return {};
    case BinaryOp::Le:
        SetNumber(out, out.Num() <= right.Num() ? 1 : 0);
        return {};
    case BinaryOp::Ge:
        SetNumber(out, out.Num() >= right.Num() ? 1 : 0);
        return {};
    case BinaryOp::Eq:
        SetNumber(out, Equal(out, right) ? 1 : 0);
        return {};
    case BinaryOp::Ne:
        SetNumber(out, Equal(out, right) ? 0 : 1);
        return {};
    case BinaryOp::Concat:
        return Concat(out, right);
    case BinaryOp::And:
    case BinaryOp::Or:
        SetNumber(out, right.Truthy() ? 1 : 0);
        return {};
    case BinaryOp::None:
        break;
    }
    return UnknownExpression("binary", e.Text);
}

// ---- Calls ----

// Targets tried before the arguments are evaluated: the calling script's
// own handler (calls by name only), then a special form.
void Interpreter::resolveEarly(const Expr& e, const Frame& frame) {
    CallCache& c = e.call_cache;
    c = CallCache{};
    c.instance_serial = SerialOf(frame);
    c.generation = generation_;
    if (e.Opcode == 0 && frame.Instance && frame.Instance->Script) {
        if (const Handler* h = frame.Instance->Script->Find(e.Key)) {
            c.early = CallCache::Early::OwnHandler;
            c.handler = h;
            return;
        }
    }
    auto sf = special_forms_.find(e.Key);
    if (sf != special_forms_.end()) {
        c.early = CallCache::Early::Special;
        c.entry = &sf->second;
        return;
    }
    c.early = CallCache::Early::Late;
}

// Targets tried after the arguments: a built-in, then (calls by name only)
// an ancestor's handler, then a fallback instance's handler.
void Interpreter::resolveLate(const Expr& e, const Frame& frame) {
    CallCache& c = e.call_cache;
    auto b = builtins_.find(e.Key);
    if (b != builtins_.end()) {
        c.late = CallCache::Late::Builtin;
        c.entry = &b->second;
        return;
    }
    if (e.Opcode == 0 && frame.Instance) {
        size_t depth = 0;
        for (const Instance* a = frame.Instance->Parent.get(); a; a = a->Parent.get(), ++depth) {
            if (const Handler* h = a->Script ? a->Script->Find(e.Key) : nullptr) {
                c.late = CallCache::Late::Ancestor;
                c.handler = h;
                c.owner = depth;
                return;
            }
        }
        for (size_t i = 0; i < fallbacks_.size(); ++i) {
            const Instance* fb = fallbacks_[i].get();
            if (const Handler* h = fb && fb->Script ? fb->Script->Find(e.Key) : nullptr) {
                c.late = CallCache::Late::Fallback;
                c.handler = h;
                c.owner = i;
                return;
            }
        }
    }
    c.late = CallCache::Late::Unknown;
}

InstanceRef Interpreter::inheritedOwner(const CallCache& c, const Frame& frame) const {
    if (c.late == CallCache::Late::Fallback) return fallbacks_[c.owner];
    InstanceRef a = frame.Instance->Parent;
    for (size_t i = 0; i < c.owner; ++i) a = a->Parent;
    return a;
}

vk::Error Interpreter::call(const Expr& e, Frame& frame, Value& out) {
    CallCache& c = e.call_cache;
    if (c.generation != generation_ || c.instance_serial != SerialOf(frame) ||
        c.early == CallCache::Early::Unresolved)
        resolveEarly(e, frame);

    if (c.early == CallCache::Early::Special) {
        const SpecialForm& form = *static_cast<const SpecialForm*>(c.entry);
        Result r = form(*this, e.Args, frame);
        out = std::move(r.value);
        return r.err;
    }
    std::vector<Value> args;
    if (vk::Error err = Args(e.Args, frame, args)) return err;

    if (c.early == CallCache::Early::OwnHandler) {
        RunResult r =
            runHandler(frame.Instance, *c.handler, e.Key, e.Text, std::move(args), &frame, frame.Context);
        out = std::move(r.value);
        return r.err;
    }
    // Evaluating the arguments may have changed the registrations.
    if (c.generation != generation_ || c.instance_serial != SerialOf(frame)) {
        resolveEarly(e, frame);
        if (c.early != CallCache::Early::Late) {
            // Rare: a target that now comes first; take it with the
            // arguments already evaluated.
            if (c.early == CallCache::Early::OwnHandler) {
                RunResult r = runHandler(frame.Instance, *c.handler, e.Key, e.Text, std::move(args), &frame,
                                         frame.Context);
                out = std::move(r.value);
                return r.err;
            }
            c.early = CallCache::Early::Late;
        }
    }
    if (c.late == CallCache::Late::Unresolved) resolveLate(e, frame);

    switch (c.late) {
    case CallCache::Late::Builtin: {
        const Builtin& fn = *static_cast<const Builtin*>(c.entry);
        Result r = fn(*this, args, e, &frame);
        out = std::move(r.value);
        return r.err;
    }
    case CallCache::Late::Ancestor:
    case CallCache::Late::Fallback: {
        InstanceRef owner = inheritedOwner(c, frame);
        RunResult r = runHandler(owner, *c.handler, e.Key, e.Text, std::move(args), &frame, frame.Context);
        out = std::move(r.value);
        return r.err;
    }
    default:
        break;
    }
    // No target: a silent no-op, reported once per name.
    SetNumber(out, 0);
    if (unknown_.emplace(e.Key, true).second && OnUnknown) OnUnknown(e.Text, args);
    return {};
}

// ---- Variables ----

const Value* Interpreter::findVar(std::string_view key, VarCache& c, const Frame& frame) const {
    const Values& locals = frame.Locals;
    if (c.local_shape != locals.Shape()) {
        c.local_shape = locals.Shape();
        c.local_index = locals.IndexOfLower(key);
        c.global_shape = 0;
    }
    if (c.local_index >= 0) return &locals.At(c.local_index);
    if (c.global_shape != Globals.Shape()) {
        c.global_shape = Globals.Shape();
        c.global_index = Globals.IndexOfLower(key);
    }
    return c.global_index >= 0 ? &Globals.At(c.global_index) : nullptr;
}

Value Interpreter::GetVar(std::string_view name, const Frame& frame) const {
    VarCache scratch;
    const Value* v = findVar(vk::ToLower(name), scratch, frame);
    return v ? *v : Value{};
}

void Interpreter::setVarLower(std::string_view key, VarCache* cache, Value v, Frame& frame) {
    VarCache scratch;
    VarCache& c = cache ? *cache : scratch;
    Values& locals = frame.Locals;
    if (c.local_shape != locals.Shape()) {
        c.local_shape = locals.Shape();
        c.local_index = locals.IndexOfLower(key);
        c.global_shape = 0;
    }
    if (c.local_index >= 0) {
        locals.At(c.local_index) = std::move(v);
        return;
    }
    if (c.global_shape != Globals.Shape()) {
        c.global_shape = Globals.Shape();
        c.global_index = Globals.IndexOfLower(key);
    }
    if (c.global_index >= 0) {
        setGlobalLower(key, std::move(v));
        return;
    }
    locals.SetLower(key, std::move(v));
}

void Interpreter::setNumberLower(std::string_view key, VarCache& c, double x, Frame& frame) {
    Values& locals = frame.Locals;
    if (c.local_shape == locals.Shape() && c.local_index >= 0) {
        SetNumber(locals.At(c.local_index), x);
        return;
    }
    setVarLower(key, &c, Num(x), frame);
}

void Interpreter::SetVar(std::string_view name, Value v, Frame& frame) {
    setVarLower(vk::ToLower(name), nullptr, std::move(v), frame);
}

void Interpreter::SetGlobal(std::string_view name, Value v) {
    setGlobalLower(vk::ToLower(name), std::move(v));
}

void Interpreter::setGlobalLower(std::string_view key, Value v) {
    bool watched = false;
    if (!WatchGlobals.empty()) {
        auto it = WatchGlobals.find(std::string(key));
        watched = it != WatchGlobals.end() && it->second;
    }
    if (!watched) {
        Globals.SetLower(key, std::move(v));
        return;
    }
    // An absent global counts as the empty text, so a first non-empty
    // value is reported and a first empty one is not.
    const Value* before = Globals.FindLower(key);
    Value old_value = before ? *before : Str("");
    Globals.SetLower(key, v);
    if (!Equal(old_value, v) && OnGlobalChange) OnGlobalChange(std::string(key), old_value, v);
}

} // namespace script
