// The send forms: special forms through which scripts send events to one
// another, written send(target, event(arguments ...)). They get their
// argument expressions unevaluated, so the event call is never run as a
// call of its own.
#include <array>
#include <string_view>

#include "game/engine/builtins.h"
#include "game/engine/session.h"
#include "game/engine/setscripts.h"
#include "game/vk/text.h"

namespace engine {

using script::Expr;
using script::ExprKind;
using script::ExprList;
using script::Frame;
using script::Interpreter;
using script::Result;
using script::Value;

namespace {

constexpr std::array<std::string_view, 22> kObjectSends = {
    "sendtoprop",   "sendtoactor",   "sendtoscene",    "sendtoset",    "sendtoshop",    "sendtoshopfx",
    "sendtopuppet", "sendtocast",    "sendtostage",    "sendtoflat",   "sendtoboot",    "sendtopost",
    "sendtoserver", "sendtoactorfx", "sendtocastfx",   "sendtopropfx", "sendtostagefx", "sendtopuppetfx",
    "sendtoflatfx", "sendtopostfx",  "sendtoserverfx", "sendtobootfx"};

bool is_call(const Expr* e) {
    return e != nullptr && e->Kind == ExprKind::Call;
}

Result no_call(const builtinContext& c, const std::string& command) {
    c.log(command + ": no deferred call argument");
    return {};
}

Result object_send(const builtinContext& c, const std::string& command, Interpreter& in, const ExprList& args,
                   Frame& frame) {
    Session* s = c.s;
    const Expr* event = nullptr;
    std::string target;
    if (args.size() >= 2) event = args[1].get();
    if (args.size() == 1 && is_call(args[0].get())) {
        event = args[0].get();
        if (command == "sendtoboot" || command == "sendtobootfx") {
            target = "boot";
        } else {
            target = s->Dispatch.StageScript ? s->Dispatch.StageScript->Name : "main.stg";
        }
    } else {
        Result r = in.Eval(args.empty() ? nullptr : args[0].get(), frame);
        if (r.err) return r;
        target = r.value.String();
    }
    if (!is_call(event)) return no_call(c, command);
    std::vector<Value> values;
    if (vk::Error err = in.Args(event->Args, frame, values)) return {{}, err};
    if (command == "sendtoprop" && vk::ToLower(event->Text) == "mousedown" && s->InterceptClick &&
        s->InterceptClick(target)) {
        return {};
    }
    return s->Dispatch.SendEvent(command, target, event->Text, frame.Context.Me, values, &frame);
}

// Painting sends name a scene, a view and an object; button sends a flat and
// a button. The event call follows the names.
Result named_send(const builtinContext& c, const std::string& command, size_t names, Interpreter& in,
                  const ExprList& args, Frame& frame) {
    Session* s = c.s;
    std::vector<std::string> texts;
    for (size_t i = 0; i < names; ++i) {
        Result r = in.Eval(i < args.size() ? args[i].get() : nullptr, frame);
        if (r.err) return r;
        texts.push_back(r.value.String());
    }
    const Expr* event = args.size() > names ? args[names].get() : nullptr;
    if (!is_call(event)) return no_call(c, command);
    std::vector<Value> values;
    if (vk::Error err = in.Args(event->Args, frame, values)) return {{}, err};
    if (names == 2) {
        return s->StageCtrl->SendToButton(texts[0], texts[1], event->Text, frame.Context.Me, values, &frame);
    }
    if (!s->CurrentBinding) return {};
    const bool took =
        s->CurrentBinding->PaintingEvent(texts[0], texts[1], texts[2], event->Text, values, &frame);
    return {script::Num(took ? 1 : 0), {}};
}

} // namespace

void registerDispatchBuiltins(builtinContext c) {
    script::Interpreter& in = c.s->Interp;
    for (std::string_view name : kObjectSends) {
        const std::string command(name);
        in.SetSpecialForm(name, [c, command](Interpreter& i, const ExprList& args, Frame& frame) {
            return object_send(c, command, i, args, frame);
        });
    }
    for (const auto& send : {std::pair<std::string_view, size_t>{"sendtopainting", 3},
                             {"sendtopaintingfx", 3},
                             {"sendtobutton", 2},
                             {"sendtobuttonfx", 2}}) {
        // Copied out of the pair: a lambda may not capture a structured binding in every compiler.
        const std::string command(send.first);
        const size_t names = send.second;
        in.SetSpecialForm(send.first, [c, command, names](Interpreter& i, const ExprList& args, Frame& frame) {
            return named_send(c, command, names, i, args, frame);
        });
    }
    registerCursorBuiltins(c);
}

} // namespace engine
