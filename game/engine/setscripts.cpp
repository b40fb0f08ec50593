#include "game/engine/setscripts.h"

#include "game/engine/session.h"
#include "game/vk/format.h"
#include "game/vk/text.h"

namespace engine {

using script::Value;

namespace {

// Counts a delivery as running on every way out, unwinding included.
struct DepthGuard {
    int64_t& depth;
    explicit DepthGuard(int64_t& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

std::string object_key(int64_t scene, int64_t view, int64_t object) {
    return vk::format("%d:%d:%d", scene, view, object);
}

vk::Bytes container_bytes(const vk::Set& set, int64_t slot) {
    if (!set.File) return {};
    const vk::Container* c = set.File->slot(slot);
    if (c == nullptr || c->Gap) return {};
    return c->Data;
}

// The instance of a container, made a child of `parent`.
InstanceRef child_instance(const ScriptDispatch& d, const vk::Set& set, int64_t slot, const std::string& name,
                           const InstanceRef& parent) {
    InstanceRef inst = d.InstanceFrom(container_bytes(set, slot), name);
    if (!inst || !parent) return inst;
    return script::NewInstance(inst->Name, inst->Script, parent);
}

std::string join_args(const std::vector<Value>& args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) out += ", ";
        out += args[i].String();
    }
    return out;
}

} // namespace

std::shared_ptr<SetScripts> NewSetScripts(std::shared_ptr<const vk::Set> set, engine::Session& session) {
    auto rec = std::make_shared<SetScripts>();
    rec->Set = set;
    rec->Session = &session;
    session.CurrentBinding = rec;
    session.Dispatch.Binding = rec;

    std::string name = vk::ToLower(set->SetName);
    if (name.empty()) name = session.CurrentSetFile;
    if (name != session.SetName) {
        session.SetName = name;
        session.Scheduler->SilenceAbsentCrickets(); // crickets of other sets fall silent
    }

    std::weak_ptr<SetScripts> weak = rec;
    session.Interp.OnUnknown = [weak](const std::string& call, const std::vector<Value>& args) {
        if (auto r = weak.lock(); r && r->Log) r->Log("? " + call + "(" + join_args(args) + ")");
    };

    const ScriptDispatch& d = session.Dispatch;
    if (set->MainScript != 0)
        rec->Main = d.InstanceFrom(container_bytes(*set, set->MainScript), set->SetName);
    for (const vk::Scene& scene : set->Scenes) {
        InstanceRef inst;
        if (scene.LocationScript != 0) {
            inst = child_instance(d, *set, scene.LocationScript, scene.SceneName, rec->Main);
        }
        rec->Scenes.push_back(inst);
        for (size_t j = 0; j < scene.Views.size(); ++j) {
            const vk::SceneView& view = scene.Views[j];
            for (size_t k = 0; k < view.Objects.size(); ++k) {
                const vk::ObjectEntry& obj = view.Objects[k];
                if (obj.LocationScript == 0) continue;
                InstanceRef o = child_instance(d, *set, obj.LocationScript, obj.Identifier, rec->Main);
                rec->Objects.Set(object_key(scene.Index, static_cast<int64_t>(j), static_cast<int64_t>(k)),
                                 o);
            }
        }
    }
    return rec;
}

InstanceRef SetScripts::sceneScript(int64_t scene) const {
    if (scene < 0 || scene >= static_cast<int64_t>(Scenes.size())) return nullptr;
    return Scenes[static_cast<size_t>(scene)];
}

std::vector<InstanceRef> SetScripts::lifecycleChain(int64_t scene) const {
    std::vector<InstanceRef> chain{sceneScript(scene), Main, Session->Dispatch.StageScript};
    const auto& boot = Session->Dispatch.BootScripts;
    chain.insert(chain.end(), boot.begin(), boot.end());
    return chain;
}

void SetScripts::deliver(const std::string& event, int64_t scene, const char* error_suffix) {
    DepthGuard guard(lifecycleDepth);
    for (const InstanceRef& m : lifecycleChain(scene)) {
        if (!m) continue;
        script::RunResult r = Session->Interp.Run(m, event, {}, nullptr, script::CallContext{m->Name, ""});
        if (r.err) {
            log(vk::format("script error in %s.%s%s: %v", m->Name, event, error_suffix, r.err));
            continue;
        }
        if (r.handled && !r.passed) return;
    }
}

void SetScripts::fireLifecycle(const std::string& event, int64_t scene) {
    if (Session->RestoringSave) return;
    deliver(event, scene, "");
}

void SetScripts::OpenSet() {
    fireLifecycle("openset", -1);
}

void SetScripts::OpenScene(int64_t scene) {
    LastSceneIdx = scene;
    fireLifecycle("openscene", scene);
}

void SetScripts::CloseScene(int64_t scene) {
    fireLifecycle("closescene", scene);
    LastSceneIdx = -1;
}

void SetScripts::CloseSet() {
    if (LastSceneIdx >= 0) {
        fireLifecycle("closescene", LastSceneIdx);
        LastSceneIdx = -1;
    }
    fireLifecycle("closeset", -1);
}

void SetScripts::ViewChanged(int64_t scene) {
    DepthGuard guard(lifecycleDepth);
    // A copy: a handler may change the boot library while it runs.
    const std::vector<InstanceRef> boot = Session->Dispatch.BootScripts;
    for (const InstanceRef& b : boot) {
        script::RunResult r =
            Session->Interp.Run(b, "closescene", {}, nullptr, script::CallContext{b->Name, ""});
        if (r.err) {
            log(vk::format("script error in %s.closescene: %v", b->Name, r.err));
            continue;
        }
        if (r.consumed) return;
    }
    ViewSettled(scene);
}

void SetScripts::ViewSettled(int64_t scene) {
    deliver("openscene", scene, " (view change)");
}

bool SetScripts::PaintingEvent(const std::string& scene, const std::string& view, const std::string& object,
                               const std::string& event, const std::vector<Value>& args,
                               script::Frame* caller) {
    const std::string sn = vk::ToLower(scene), vn = vk::ToLower(view), on = vk::ToLower(object);
    const auto& scenes = Set->Scenes;
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (vk::ToLower(scenes[i].SceneName) != sn) continue;
        const auto& views = scenes[i].Views;
        for (size_t j = 0; j < views.size(); ++j) {
            if (vk::ToLower(views[j].ViewName) != vn) continue;
            const auto& objects = views[j].Objects;
            for (size_t k = 0; k < objects.size(); ++k) {
                if (vk::ToLower(objects[k].Identifier) != on) continue;
                return fireChain(static_cast<int64_t>(i), static_cast<int64_t>(j), static_cast<int64_t>(k),
                                 event, object, caller, args);
            }
            return false; // later views of the same name are not searched
        }
        return false;
    }
    return false;
}

bool SetScripts::fireChain(int64_t scene, int64_t view, int64_t object, const std::string& event,
                           const std::string& target, script::Frame* caller, const std::vector<Value>& args) {
    const InstanceRef chain[] = {Objects.Get(object_key(scene, view, object)), sceneScript(scene), Main,
                                 Session->Dispatch.StageScript};
    for (const InstanceRef& m : chain) {
        if (!m) continue;
        script::RunResult r =
            Session->Interp.Run(m, event, args, caller, script::CallContext{m->Name, target});
        if (r.err) {
            log(vk::format("script error in %s.%s: %v", m->Name, event, r.err));
            continue;
        }
        if (r.consumed || (r.handled && !r.passed)) return true;
    }
    return false;
}

bool SetScripts::KeyDown(int64_t scene, const std::string& key) {
    std::vector<InstanceRef> chain;
    for (const InstanceRef& b : Session->Dispatch.BootScripts) {
        if (HasHandler(b, "keydown")) {
            chain.push_back(b);
            break;
        }
    }
    if (chain.empty()) chain = {sceneScript(scene), Main};
    for (const InstanceRef& m : chain) {
        if (!m) continue;
        script::RunResult r =
            Session->Interp.Run(m, "keydown", {script::Str(key)}, nullptr, script::CallContext{m->Name, key});
        if (r.err) {
            log(vk::format("script error in %s.keydown: %v", m->Name, r.err));
            continue;
        }
        if (r.consumed) return true;
    }
    return false;
}

InstanceRef SetScripts::FindInstance(const std::string& name) {
    const std::string n = vk::ToLower(name);
    const ScriptDispatch& d = Session->Dispatch;
    if (InstanceRef p = d.PropScripts.Get(n)) return p;
    if (Main && vk::ToLower(Main->Name) == n) return Main;
    for (size_t i = 0; i < Set->Scenes.size(); ++i) {
        // The first scene of that name decides, even without a script.
        if (vk::ToLower(Set->Scenes[i].SceneName) == n) return i < Scenes.size() ? Scenes[i] : nullptr;
    }
    InstanceRef found;
    Objects.All([&](std::string_view, const InstanceRef& o) {
        if (o && vk::ToLower(o->Name) == n) found = o;
        return !found;
    });
    if (found) return found;
    if (d.StageScript && vk::ToLower(d.StageScript->Name) == n) return d.StageScript;
    if (InstanceRef s = d.ShopMains.Get(n)) return s;
    if (InstanceRef f = d.FlatScripts.Get(n)) return f;
    if (n == "boot") return d.Boot();
    return nullptr;
}

} // namespace engine
