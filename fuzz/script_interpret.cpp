// Any script that parses runs every handler without crashing: failures are
// values, the runaway guards hold, and a step limit keeps endless but
// guarded loops (long for loops, deep recursion) short.
#include <cstddef>
#include <cstdint>
#include <pthread.h>

#include "game/script/interpreter.h"
#include "game/script/parser.h"
#include "game/vk/script.h"

namespace {

// Enough for every guard to trip at least once within a run.
constexpr uint64_t kInterpretStepLimit = 200000;
// Scripts run where the game runs them, on a stack sized for the deepest
// script the parser accepts (script tasks reserve as much; only the pages
// touched are committed).
constexpr size_t kStackBytes = size_t{256} << 20;

void RunAll(const script::ParseResult& parsed) {
    script::Interpreter in;
    in.StepLimit = kInterpretStepLimit;
    in.WatchGlobals["watched"] = true;
    in.OnGlobalChange = [](const std::string&, const script::Value&, const script::Value&) {};
    in.OnUnknown = [](const std::string&, const std::vector<script::Value>&) {};
    (void)in.Register("message", [](script::Interpreter&, const std::vector<script::Value>& args,
                                    const script::Expr&, script::Frame*) {
        return script::Result{args.empty() ? script::Value{} : args[0], {}};
    });
    in.SetSpecialForm("sendtoactor",
                      [](script::Interpreter& self, const script::ExprList& args, script::Frame& frame) {
                          std::vector<script::Value> values;
                          vk::Error err = self.Args(args, frame, values);
                          return script::Result{script::Num(double(values.size())), err};
                      });
    auto instance = script::NewInstance("fuzz", parsed.script);
    in.SetFallbacks({instance});
    for (const std::string& name : parsed.script->Order) {
        (void)in.Run(instance, name, {script::Num(1), script::Str("a")}, nullptr, {"me", "target"});
        if (in.CurrentEvent != 0) __builtin_trap(); // every way out restores the event
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vk::DecodedScript decoded = vk::DecodeScript(vk::Bytes::Borrow({data, size}));
    if (decoded.err) return 0;
    script::ParseResult parsed = script::Parse(decoded.tokens);
    if (parsed.err) return 0;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kStackBytes);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        RunAll(*static_cast<const script::ParseResult*>(arg));
        return nullptr;
    };
    if (pthread_create(&thread, &attr, body, &parsed) != 0) __builtin_trap();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return 0;
}
