#pragma once
// Event dispatch: the registries of the game's script instances (boot
// library, stage, puppet, prop, cast, shop and flat scripts, and the shown
// set through its binding) and the routing of an event to them. For one
// send it resolves the named target, runs the handler along the chain of
// instances that may take the event until one takes it, and otherwise
// offers it to the target's parent scripts, the stage script and the boot
// library.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/engine/actors.h"
#include "game/engine/ordered.h"
#include "game/engine/props.h"
#include "game/script/interpreter.h"
#include "game/vk/bytes.h"
#include "game/vk/error.h"

namespace engine {

using script::InstanceRef;

// The scripts of the shown set, as dispatch sees them.
class ScriptBinding {
public:
    virtual ~ScriptBinding() = default;
    virtual InstanceRef FindInstance(const std::string& name) = 0;
    virtual InstanceRef MainScript() = 0;
};

// What dispatch needs to know of a live prop: its group and its shop.
struct PropLink {
    std::string Group;
    std::string Shop;
};

// What RunChain gathered: the value and pass flag of the last handler that
// ran, whether any member had the handler, and the members that ran.
struct ChainOutcome {
    script::Value value;
    bool found = false;
    bool passed = false;
    std::vector<InstanceRef> ran;
};

using ContextFor = std::function<script::CallContext(const InstanceRef& member)>;

class ScriptDispatch {
public:
    explicit ScriptDispatch(script::Interpreter& interp) : Interp(interp) {}

    script::Interpreter& Interp;
    // The live props and actors, by lower-cased name.
    std::shared_ptr<PropRuntime> Props = std::make_shared<PropRuntime>();
    std::shared_ptr<ActorRuntime> Actors = std::make_shared<ActorRuntime>();
    // Lookups into the live props and actors (by lower-cased name); the
    // prop and actor runtimes install them. Unset: no live prop or actor.
    std::function<std::optional<PropLink>(const std::string& name)> LiveProp;
    std::function<std::optional<std::string>(const std::string& name)> LiveActorCast;

    std::vector<InstanceRef> BootScripts; // "boot%d", in load order
    InstanceRef StageScript;
    // While set, stage sends do not fall back to the boot library.
    bool SuppressStageBootFallback = false;
    std::shared_ptr<ScriptBinding> Binding;
    orderedMap<InstanceRef> PuppetScripts;
    orderedMap<InstanceRef> PropScripts; // by lower-cased group name
    orderedMap<InstanceRef> CastScripts; // by actor name
    orderedMap<InstanceRef> ShopMains;   // by lower-cased shop file name
    orderedMap<InstanceRef> CastMains;   // by lower-cased cast file name
    orderedMap<InstanceRef> FlatScripts; // by lower-cased flat name
    std::function<void(const std::string&)> Log;

    // A script container made into an instance named `name`; none for empty
    // or undecodable data, and for a script that does not parse (logged).
    InstanceRef InstanceFrom(const vk::Bytes& data, const std::string& name) const;
    InstanceRef propScriptFor(const std::string& name) const;
    InstanceRef FindGlobalInstance(const std::string& name) const;
    InstanceRef resolveTarget(const std::string& command, const std::string& name,
                              const std::string& event) const;
    std::vector<InstanceRef> eventChain(const std::string& command, const InstanceRef& target,
                                        const std::string& event) const;
    vk::Error RunChain(const std::vector<InstanceRef>& chain, const std::string& event,
                       const std::vector<script::Value>& args, const ContextFor& context,
                       bool stop_when_taken, script::Frame* caller, ChainOutcome& out);
    script::Result SendEvent(const std::string& command, const std::string& name, const std::string& event,
                             const std::string& me, const std::vector<script::Value>& args,
                             script::Frame* caller);
    bool HasGlobal(const std::string& name) const;
    script::Result RunGlobal(const std::string& name, const std::vector<script::Value>& args);
    // The interpreter's fallbacks become the stage script (when there is
    // one) and then the boot library; called after either changes.
    void RefreshFallbacks();
    // The first boot script, or none.
    InstanceRef Boot() const;

    void log(const std::string& text) const {
        if (Log) Log(text);
    }
};

// Whether the instance's script has a handler under exactly this name (the
// keys are lower-cased; the event name is not).
bool HasHandler(const InstanceRef& instance, const std::string& event);

// The command families that sends are routed by.
bool IsActorAddress(std::string_view command);
bool IsPropAddress(std::string_view command);
bool IsBootAddress(std::string_view command);
bool IsObjectAddress(std::string_view command);
// `name` without a final dot and 1 to 4 lower-case letters or digits.
std::string_view StripScriptExtension(std::string_view name);

} // namespace engine
