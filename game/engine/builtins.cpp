#include "game/engine/builtins.h"

#include <climits>
#include <cmath>

#include "game/engine/fatal.h"
#include "game/engine/geometry.h"
#include "game/engine/session.h"
#include "game/engine/setscripts.h"
#include "game/vk/text.h"

namespace engine {

std::string strArg(const BuiltinArgs& args, int64_t position) {
    if (position < 1 || position > static_cast<int64_t>(args.size())) return {};
    return args[static_cast<size_t>(position - 1)].String();
}

double numArg(const BuiltinArgs& args, int64_t position, double fallback) {
    if (position < 1 || position > static_cast<int64_t>(args.size())) return fallback;
    return args[static_cast<size_t>(position - 1)].Num();
}

int64_t wholeNumber(double x) {
    if (x != x) return 0;
    // 2^63 is the first double past the range; -2^63 is inside it.
    constexpr double kLimit = 9223372036854775808.0;
    if (x >= kLimit) return INT64_MAX;
    if (x <= -kLimit) return INT64_MIN;
    return static_cast<int64_t>(x);
}

std::optional<size_t> listIndex(double n, size_t len) {
    const double i = n - 1;
    // Also refuses NaN: every comparison with it is false.
    if (!(i >= 0) || i != std::floor(i) || !(i < static_cast<double>(len))) return std::nullopt;
    return static_cast<size_t>(i);
}

UnpackedPoint UnpackPoint(double p) {
    const uint32_t q = static_cast<uint32_t>(int32JS(p));
    const int32_t x = static_cast<int32_t>(q) >> 16;
    const int16_t y = static_cast<int16_t>(static_cast<uint16_t>(q & 0xFFFFu));
    return {static_cast<double>(x), static_cast<double>(y)};
}

void builtinContext::r(std::string_view name, BuiltinBody body) const {
    vk::Error err = s->Interp.Register(
        name, [body = std::move(body)](script::Interpreter&, const BuiltinArgs& args, const script::Expr&,
                                       script::Frame* frame) { return body(args, frame); });
    // A hub with a partial built-in table must never be used.
    if (err) RaiseFatal(err.message());
    s->BuiltinOrder.push_back(vk::ToLower(name));
}

BuiltinBody builtinContext::v(ValueBody body) {
    return [body = std::move(body)](const BuiltinArgs& args, script::Frame* frame) {
        return script::Result{body(args, frame), {}};
    };
}

BuiltinBody builtinContext::action(ActionBody body) {
    return [body = std::move(body)](const BuiltinArgs& args, script::Frame* frame) {
        return script::Result{script::Num(0), body(args, frame)};
    };
}

void builtinContext::log(const std::string& text) const {
    if (s->CurrentBinding) {
        if (s->CurrentBinding->Log) s->CurrentBinding->Log(text);
        return;
    }
    s->log(text);
}

vk::Result<Task*> builtinContext::task() const {
    Task* t = s->Exec.Current();
    // Code run by an effect on the pumping side holds no task of its own.
    if (t == nullptr || !t->OnOwnStack())
        return {nullptr, vk::Error::New("waiting builtin called outside a game task")};
    return {t, {}};
}

vk::Error builtinContext::yieldFrame() const {
    if (!s->HasRealFrames) return {};
    auto [t, err] = task();
    if (err) return err;
    // A while loop that waits for frames is never a runaway one.
    ++s->RealYieldSeq;
    t->NextFrame();
    return {};
}

std::optional<vk::Actor> builtinContext::star(const std::string& name) const {
    const std::string n = vk::ToLower(name);
    if (s->CurrentBinding && s->CurrentBinding->Set) {
        for (const vk::Actor& a : s->CurrentBinding->Set->Actors) {
            if (vk::ToLower(a.Identifier) == n) return a;
        }
    }
    if (const vk::Actor* a = s->StarRegistry.Find(n)) return *a;
    return std::nullopt;
}

void registerSessionBuiltins(Session& s) {
    const builtinContext c{&s};
    registerCoreBuiltins(c);
    registerDispatchBuiltins(c);
    registerTimingBuiltins(c);
    registerPuppetBuiltins(c);
    registerAudioBuiltins(c);
    registerPointerBuiltins(c);
    registerHelperBuiltins(c);
    registerPropBuiltins(c);
    registerSceneBuiltins(c);
    registerActorBuiltins(c);
    registerSaveBuiltins(c);
    registerPluginBuiltins(c);
}

} // namespace engine
