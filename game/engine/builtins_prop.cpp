// Prop built-ins: place, move, turn, hide and query the props of the open
// shops, and the script's own error line.
#include "game/engine/builtins.h"
#include "game/engine/session.h"
#include "game/engine/sprites.h"
#include "game/vk/text.h"

namespace engine {

using script::Num;
using script::Str;
using script::Value;

namespace {

using PropAccessor = accessor<PropRef>;

// A property number; text that does not read as one gives 0.
double propNumber(const Value& v) {
    const double x = propertyNumber(v);
    return x == x ? x : 0;
}

void makeWorldSpace(PropInstance& p) {
    p.WorldSpace = true;
    p.FrameOrder.reset();
    p.FrameLocked = false;
    p.DegVariants = false;
}

void lockOnHeading(PropInstance& p, const vk::PropState& state, double heading) {
    p.FrameOrder.reset();
    p.FrameIdx = FrameIndexForDegree(state, heading);
    p.FrameLocked = true;
}

void hideProps(Session* s, const BuiltinArgs& args) {
    const bool flag = args.size() < 2 || args[1].Truthy();
    const std::string name = vk::ToLower(strArg(args, 1));
    const PropRuntime& props = *s->Dispatch.Props;
    if (name != "all") {
        if (PropRef p = props.Get(name)) p->Hidden = flag;
        return;
    }
    // Hiding all marks only the props visible now; showing all clears every mark.
    props.Props.All([&](std::string_view, const PropRef& p) {
        if (flag && !p->Visible) return;
        p->Hidden = flag;
    });
}

vk::Error setVisible(Session* s, PropInstance& p, const Value& v) {
    const bool was = p.Visible;
    p.Visible = v.Truthy();
    if (was || !p.Visible) return {};
    auto [rect, err] = p.ScreenRect();
    if (err) return err;
    if (rect) s->EraseTextOver(rect->X, rect->Y, rect->W, rect->H);
    return {};
}

Value viewOf(const PropInstance& p) {
    if (!p.StateName.empty()) return Str(p.StateName);
    const vk::PropState* state = p.State();
    return Str(state ? vk::ToLower(state->Identifier) : std::string());
}

void setView(Session* s, PropInstance& p, const Value& v) {
    p.StateName = vk::ToLower(v.String());
    p.LastTick = 0;
    const double heading = propertyNumber(p.Deg);
    const vk::PropState* state = p.State();
    std::optional<std::vector<int64_t>> variants;
    if (state) variants = DegreeVariantFrames(*state, heading);
    const bool sameEvent = p.DegVariants && p.DegEvent == static_cast<double>(s->Interp.CurrentEvent);
    const bool lock = state && ((!state->Animated && state->Degrees.size() == state->Frames.size()) ||
                                (p.DegVariants && !variants && (sameEvent || state->Frames.size() <= 2)));
    if (lock) {
        lockOnHeading(p, *state, heading);
        p.Animating = false;
        return;
    }
    p.FrameIdx = 0;
    p.FrameLocked = false;
    p.FrameOrder.reset();
    if (state) p.FrameOrder = PlaySequence(*state, variants);
    const size_t frames = p.FrameOrder ? p.FrameOrder->size() : state ? state->Frames.size() : 0;
    p.Animating = state && frames > 1;
}

void setHeading(Session* s, PropInstance& p, const Value& v) {
    p.Deg = v;
    const double heading = propNumber(v);
    if (p.WorldSpace) {
        p.Directional = true;
        return;
    }
    p.DegVariants = true;
    p.DegEvent = static_cast<double>(s->Interp.CurrentEvent);
    const vk::PropState* state = p.State();
    if (state && p.Animating) {
        if (auto variants = DegreeVariantFrames(*state, heading)) {
            p.FrameOrder = PlaySequence(*state, variants);
            return;
        }
    }
    if (state && !state->Frames.empty()) lockOnHeading(p, *state, heading);
}

void placePropOnStar(const builtinContext& c, PropInstance& p, const Value& v) {
    const std::string name = v.String();
    const std::optional<vk::Actor> star = c.star(name);
    if (star) {
        makeWorldSpace(p);
        p.WorldX = static_cast<double>(star->PositionX);
        p.WorldY = static_cast<double>(star->PositionZ);
        p.WorldZ = static_cast<double>(star->PositionY);
        p.Deg = Num(static_cast<double>(static_cast<uint64_t>(star->Rotation8) & 0xFFu));
    }
    p.StarName = vk::ToLower(name);
    p.StarPending = !star && p.StarName.find('.') != std::string::npos;
}

Value propXY(Session* s, const BuiltinArgs& args) {
    PropRef p = s->Dispatch.Props->Get(vk::ToLower(strArg(args, 1)));
    if (!p || args.size() < 2) return Num(0);
    if (args.size() == 2) return Num(args[1].Num() == 2 ? p->AnchorY : p->AnchorX);
    p->AnchorX = propNumber(args[1]);
    p->AnchorY = propNumber(args[2]);
    p->ScreenPlaced = true;
    p->WorldSpace = false;
    return Num(0);
}

Value propXYZ(Session* s, const BuiltinArgs& args) {
    PropRef p = s->Dispatch.Props->Get(vk::ToLower(strArg(args, 1)));
    if (!p || args.size() < 2) return Num(0);
    if (args.size() == 2) {
        const double axis = args[1].Num();
        if (axis == 1) return Num(p->WorldX);
        if (axis == 2) return Num(p->WorldY);
        if (axis == 3) return Num(p->WorldZ);
        if (axis == 4) return Num(PackPoint(p->WorldX, p->WorldY));
        return Num(0);
    }
    makeWorldSpace(*p);
    p->WorldX = args[1].Num();
    p->WorldY = args[2].Num();
    p->WorldZ = numArg(args, 4, 0);
    p->StarPending = false;
    return Num(0);
}

Value starXYZ(const builtinContext& c, const BuiltinArgs& args) {
    const std::optional<vk::Actor> star = c.star(strArg(args, 1));
    if (!star) {
        c.log("starxyz: no star \"" + strArg(args, 1) + "\" in " + c.s->SetName);
        return Num(0);
    }
    const double axis = numArg(args, 2, 1);
    if (axis == 1) return Num(static_cast<double>(star->PositionX));
    if (axis == 2) return Num(static_cast<double>(star->PositionZ));
    if (axis == 3) return Num(static_cast<double>(star->PositionY));
    if (axis == 4) return Num(PackPoint(static_cast<double>(star->PositionX), static_cast<double>(star->PositionZ)));
    return Num(0);
}

Value indexToProp(Session* s, const BuiltinArgs& args) {
    s->LastResult.clear();
    const auto& keys = s->Dispatch.Props->Props.Keys();
    const auto i = listIndex(numArg(args, 1, 0), keys.size());
    if (!i) return Str("");
    if (PropRef p = s->Dispatch.Props->Get(keys[*i]); p && p->Shop) s->LastResult = p->Shop->Name;
    return Str(keys[*i]);
}

PropAccessor::SetterFn propSetter(std::function<void(PropInstance&, const Value&)> fn) {
    return [fn = std::move(fn)](const PropRef& p, const Value& v, const std::string&, script::Frame*) {
        fn(*p, v);
        return vk::Error();
    };
}

} // namespace

void registerPropBuiltins(builtinContext c) {
    Session* s = c.s;
    std::shared_ptr<PropRuntime> props = s->Dispatch.Props;
    auto make = [props](Value fallback, PropAccessor::GetterFn get, PropAccessor::SetterFn set) {
        return PropAccessor{[props](const std::string& name) { return props->Get(vk::ToLower(name)); },
                            std::move(fallback), std::move(get), std::move(set)}
            .body();
    };
    auto number = [&make](double PropInstance::*field) {
        return make(Num(0), [field](const PropRef& p) { return Num((*p).*field); },
                    propSetter([field](PropInstance& p, const Value& v) { p.*field = propNumber(v); }));
    };

    c.r("propexists", c.v([props](const BuiltinArgs& args, script::Frame*) {
        return Num(props->Get(vk::ToLower(strArg(args, 1))) ? 1 : 0);
    }));
    c.r("propis3d", c.v([](const BuiltinArgs&, script::Frame*) { return Num(0); }));
    c.r("propdelete", c.action([props](const BuiltinArgs& args, script::Frame*) {
        props->Remove(vk::ToLower(strArg(args, 1)));
        return vk::Error();
    }));
    c.r("prophide", c.action([s](const BuiltinArgs& args, script::Frame*) {
        hideProps(s, args);
        return vk::Error();
    }));
    c.r("propvisible", make(Num(0), [](const PropRef& p) { return Num(p->Visible ? 1 : 0); },
                            [s](const PropRef& p, const Value& v, const std::string&, script::Frame*) {
                                return setVisible(s, *p, v);
                            }));
    c.r("propview", make(Str(""), [](const PropRef& p) { return viewOf(*p); },
                         propSetter([s](PropInstance& p, const Value& v) { setView(s, p, v); })));
    c.r("propxy", c.v([s](const BuiltinArgs& args, script::Frame*) { return propXY(s, args); }));
    c.r("propxyz", c.v([s](const BuiltinArgs& args, script::Frame*) { return propXYZ(s, args); }));
    c.r("propset", make(Str(""), [](const PropRef& p) { return Str(p->SetName); },
                        propSetter([](PropInstance& p, const Value& v) {
                            p.SetName = vk::ToLower(v.String());
                            if (!p.SetName.empty()) makeWorldSpace(p);
                        })));
    c.r("propscale", number(&PropInstance::Scale));
    c.r("propzclip", number(&PropInstance::Zclip));
    c.r("propdist", number(&PropInstance::Dist));
    c.r("propspeed", number(&PropInstance::Speed));
    c.r("propowner", make(Str(""), [](const PropRef& p) { return p->Owner; },
                          propSetter([](PropInstance& p, const Value& v) { p.Owner = v; })));
    c.r("propinstance", c.action([props](const BuiltinArgs& args, script::Frame*) {
        props->Instance(strArg(args, 1), strArg(args, 2));
        return vk::Error();
    }));
    c.r("propdeg", make(Num(0), [](const PropRef& p) { return p->Deg; },
                        propSetter([s](PropInstance& p, const Value& v) { setHeading(s, p, v); })));
    c.r("countprops", c.v([props](const BuiltinArgs&, script::Frame*) {
        return Num(static_cast<double>(props->Props.Len()));
    }));
    c.r("indextoprop", c.v([s](const BuiltinArgs& args, script::Frame*) { return indexToProp(s, args); }));
    c.r("error", c.action([c](const BuiltinArgs& args, script::Frame*) {
        std::string line = "script error(): ";
        for (size_t i = 0; i < args.size(); ++i) line += (i > 0 ? ", " : "") + args[i].String();
        c.log(line);
        return vk::Error();
    }));
    c.r("propvalue", make(Num(0), [](const PropRef& p) { return p->Value; },
                          propSetter([](PropInstance& p, const Value& v) { p.Value = v; })));
    c.r("starxyz", c.v([c](const BuiltinArgs& args, script::Frame*) { return starXYZ(c, args); }));
    c.r("propstar", make(Str(""), [](const PropRef& p) { return Str(p->StarName); },
                         propSetter([c](PropInstance& p, const Value& v) { placePropOnStar(c, p, v); })));
}

} // namespace engine
