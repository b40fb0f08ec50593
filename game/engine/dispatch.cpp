#include "game/engine/dispatch.h"

#include <algorithm>
#include <unordered_set>

#include "game/script/parser.h"
#include "game/vk/format.h"
#include "game/vk/script.h"
#include "game/vk/text.h"

namespace engine {

using script::Value;

namespace {

bool contains(const std::vector<InstanceRef>& list, const InstanceRef& x) {
    return std::find(list.begin(), list.end(), x) != list.end();
}

bool is_one_of(std::string_view command, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), command) != names.end();
}

bool is_key_event(const std::string& event) {
    return event == "keydown" || event == "keyrepeat";
}

} // namespace

bool HasHandler(const InstanceRef& instance, const std::string& event) {
    return instance && instance->Script && instance->Script->Find(event) != nullptr;
}

bool IsActorAddress(std::string_view c) {
    return is_one_of(c, {"sendtoactor", "sendtoactorfx"});
}

bool IsPropAddress(std::string_view c) {
    return is_one_of(c, {"sendtoprop", "sendtopropfx"});
}

bool IsBootAddress(std::string_view c) {
    return is_one_of(c, {"sendtoboot", "sendtopost", "sendtobootfx", "sendtopostfx"});
}

bool IsObjectAddress(std::string_view c) {
    return is_one_of(c, {"sendtoprop", "sendtoactor", "sendtoscene", "sendtoflat", "sendtopropfx",
                         "sendtoactorfx", "sendtoscenefx", "sendtoflatfx"});
}

std::string_view StripScriptExtension(std::string_view name) {
    size_t n = 0;
    while (n < name.size() && n < 5) {
        const char c = name[name.size() - 1 - n];
        if (c == '.') break;
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return name;
        ++n;
    }
    if (n == 0 || n > 4 || n == name.size()) return name;
    return name.substr(0, name.size() - 1 - n);
}

InstanceRef ScriptDispatch::InstanceFrom(const vk::Bytes& data, const std::string& name) const {
    if (data.empty()) return nullptr;
    vk::DecodedScript decoded = vk::DecodeScript(data);
    if (decoded.err || decoded.tokens.empty()) return nullptr;
    script::ParseResult parsed = script::Parse(decoded.tokens);
    if (parsed.err) {
        log(vk::format("parse error in %s: %v", name, parsed.err));
        return nullptr;
    }
    return script::NewInstance(name, std::move(parsed.script));
}

InstanceRef ScriptDispatch::propScriptFor(const std::string& name) const {
    if (InstanceRef own = PropScripts.Get(name)) return own;
    const std::string lower = vk::ToLower(name);
    if (!LiveProp) return nullptr;
    std::optional<PropLink> prop = LiveProp(lower);
    if (!prop) return nullptr;
    const std::string group = vk::ToLower(prop->Group);
    if (group == name) return nullptr;
    return PropScripts.Get(group);
}

InstanceRef ScriptDispatch::FindGlobalInstance(const std::string& name) const {
    const std::string n = vk::ToLower(name);
    if (InstanceRef i = PuppetScripts.Get(n)) return i;
    if (InstanceRef i = propScriptFor(n)) return i;
    for (const auto* table : {&CastScripts, &ShopMains, &CastMains, &FlatScripts}) {
        if (InstanceRef i = table->Get(n)) return i;
    }
    if (StageScript && vk::ToLower(StageScript->Name) == n) return StageScript;
    if (n == "boot" && !BootScripts.empty()) return BootScripts.front();
    // "inven" finds the main script stored under "inven.shp".
    const std::string_view m = StripScriptExtension(n);
    for (const auto* table : {&ShopMains, &CastMains, &FlatScripts}) {
        InstanceRef found;
        table->All([&](std::string_view key, const InstanceRef& inst) {
            const std::string lower = vk::ToLower(key);
            if (StripScriptExtension(lower) != m) return true;
            found = inst;
            return false;
        });
        if (found) return found;
    }
    return nullptr;
}

InstanceRef ScriptDispatch::resolveTarget(const std::string& command, const std::string& name,
                                          const std::string& event) const {
    InstanceRef t;
    if (command == "sendtoflat") {
        InstanceRef flat = FlatScripts.Get(vk::ToLower(name));
        if (HasHandler(flat, event)) t = flat;
    }
    if (!t && IsActorAddress(command)) t = CastScripts.Get(vk::ToLower(name));
    if (!t && Binding) t = Binding->FindInstance(name);
    if (!t) t = FindGlobalInstance(name);
    if (!t && command == "sendtostage") t = StageScript;
    if (IsBootAddress(command) && (!t || !HasHandler(t, event))) {
        InstanceRef with_handler;
        for (const InstanceRef& b : BootScripts) {
            if (HasHandler(b, event)) {
                with_handler = b;
                break;
            }
        }
        if (with_handler) {
            t = with_handler;
        } else if (!t && !BootScripts.empty()) {
            t = BootScripts.front();
        }
    }
    if (!t && command == "sendtoflat") t = StageScript;
    if (!t && command == "sendtoprop" && LiveProp) {
        if (std::optional<PropLink> prop = LiveProp(vk::ToLower(name))) t = ShopMains.Get(prop->Shop);
    }
    if (!t && command == "sendtoactor" && LiveActorCast) {
        if (std::optional<std::string> cast = LiveActorCast(vk::ToLower(name))) {
            InstanceRef main = CastMains.Get(vk::ToLower(*cast));
            if (HasHandler(main, event)) t = main;
        }
    }
    return t;
}

std::vector<InstanceRef> ScriptDispatch::eventChain(const std::string& command, const InstanceRef& target,
                                                    const std::string& event) const {
    std::vector<InstanceRef> list;
    if (target) list.push_back(target);
    if (command == "sendtoscene" || command == "sendtoset") {
        if (Binding) {
            InstanceRef main = Binding->MainScript();
            if (main && main != target) list.push_back(main);
        }
        if (StageScript && StageScript != target) list.push_back(StageScript);
    }
    if (command == "sendtostage" && !SuppressStageBootFallback) {
        for (const InstanceRef& b : BootScripts) {
            if (b != target && !contains(list, b)) list.push_back(b);
        }
    }
    const std::string lower_event = vk::ToLower(event);
    auto idle_with_handler = [&](const InstanceRef& b) {
        return HasHandler(b, event) && Interp.LiveCount(b.get(), lower_event) < 1;
    };
    if ((command == "sendtoprop" || command == "sendtoactor") && list.empty()) {
        for (const InstanceRef& b : BootScripts) {
            if (idle_with_handler(b)) list.push_back(b);
        }
    }
    if (command == "sendtoflat" &&
        std::none_of(list.begin(), list.end(), [&](const InstanceRef& m) { return HasHandler(m, event); })) {
        for (const InstanceRef& b : BootScripts) {
            if (idle_with_handler(b) && !contains(list, b)) list.push_back(b);
        }
    }
    return list;
}

vk::Error ScriptDispatch::RunChain(const std::vector<InstanceRef>& chain, const std::string& event,
                                   const std::vector<Value>& args, const ContextFor& context,
                                   bool stop_when_taken, script::Frame* caller, ChainOutcome& out) {
    for (const InstanceRef& member : chain) {
        if (!HasHandler(member, event)) continue;
        out.found = true;
        out.ran.push_back(member);
        script::RunResult r = Interp.Run(member, event, args, caller, context(member));
        if (r.err) return r.err;
        out.value = r.value;
        out.passed = r.passed;
        if (r.consumed) break;
        if (stop_when_taken && r.handled && !r.passed) break;
    }
    return {};
}

script::Result ScriptDispatch::SendEvent(const std::string& command, const std::string& name,
                                         const std::string& event, const std::string& me,
                                         const std::vector<Value>& args, script::Frame* caller) {
    const InstanceRef target = resolveTarget(command, name, event);
    std::vector<InstanceRef> chain = eventChain(command, target, event);
    if (chain.empty()) {
        log(vk::format("%s(%q, %s(..)): %s", command, name, event, "target not loaded"));
        return {};
    }
    const std::string addressee = IsObjectAddress(command) && !name.empty() ? name : me;
    const bool key = is_key_event(event);
    if (key) {
        const std::string lower_event = vk::ToLower(event);
        for (const InstanceRef& b : BootScripts) {
            if (!contains(chain, b) && Interp.LiveCount(b.get(), lower_event) < 1) chain.push_back(b);
        }
    }
    // A prop send speaks for the prop: its own script runs as the prop.
    const bool as_prop = IsPropAddress(command) && !addressee.empty();
    ChainOutcome direct;
    vk::Error err = RunChain(
        chain, event, args,
        [&](const InstanceRef& m) {
            if (as_prop && m == target) return script::CallContext{addressee, addressee};
            return script::CallContext{m->Name, addressee};
        },
        !key, caller, direct);
    if (err) return {{}, err};
    if ((direct.found && !direct.passed) || !target) return {direct.value, {}};

    std::vector<InstanceRef> bubble;
    for (InstanceRef p = target->Parent; p && !contains(bubble, p); p = p->Parent) bubble.push_back(p);
    if (StageScript && StageScript != target && !contains(bubble, StageScript)) bubble.push_back(StageScript);
    if ((command == "sendtoactor" || command == "sendtoprop") &&
        (caller == nullptr || caller->Dispatch != event)) {
        for (const InstanceRef& b : BootScripts) {
            if (!contains(bubble, b)) bubble.push_back(b);
        }
    }
    std::erase_if(bubble, [&](const InstanceRef& m) { return contains(direct.ran, m); });
    ChainOutcome up;
    err = RunChain(
        bubble, event, args,
        [&](const InstanceRef&) {
            return script::CallContext{target->Name, addressee};
        },
        true, caller, up);
    if (err) return {{}, err};
    return {up.found ? up.value : direct.value, {}};
}

bool ScriptDispatch::HasGlobal(const std::string& name) const {
    for (const InstanceRef& f : Interp.Fallbacks()) {
        if (HasHandler(f, name)) return true;
    }
    return false;
}

script::Result ScriptDispatch::RunGlobal(const std::string& name, const std::vector<Value>& args) {
    // A copy: the handler may change the fallbacks while it runs.
    const std::vector<InstanceRef> fallbacks = Interp.Fallbacks();
    for (const InstanceRef& f : fallbacks) {
        if (!HasHandler(f, name)) continue;
        script::RunResult r = Interp.Run(f, name, args, nullptr, script::CallContext{f->Name, ""});
        return {r.value, r.err};
    }
    log("runGlobal: no handler " + name);
    return {};
}

void ScriptDispatch::RefreshFallbacks() {
    std::vector<InstanceRef> list;
    list.reserve(BootScripts.size() + 1);
    if (StageScript) list.push_back(StageScript);
    list.insert(list.end(), BootScripts.begin(), BootScripts.end());
    Interp.SetFallbacks(std::move(list));
}

InstanceRef ScriptDispatch::Boot() const {
    return BootScripts.empty() ? nullptr : BootScripts.front();
}

} // namespace engine
