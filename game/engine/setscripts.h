#pragma once
// The scripts of one set: its main script, one per scene and one per object
// placed in a view. When a set opens they become script instances (each
// with the set's main script as parent), the record binds itself as the
// dispatch's view of the shown set, and it delivers the set's own events:
// "openset", "openscene", "closescene", "closeset", the events of a view
// change, object events such as a click on a painting, and key presses.
// Each kind of event walks its own fixed chain, stopping when a handler
// takes it; a failing handler is logged and the next one runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/engine/dispatch.h"
#include "game/engine/ordered.h"
#include "game/vk/set.h"

namespace engine {

class Session;

class SetScripts : public ScriptBinding {
public:
    std::shared_ptr<const vk::Set> Set;
    engine::Session* Session = nullptr;
    InstanceRef Main;
    std::vector<InstanceRef> Scenes; // by scene position; none for a scene without a script
    orderedMap<InstanceRef> Objects; // "%d:%d:%d": scene, view and object positions
    int64_t LastSceneIdx = -1;
    // Where script errors and calls without a target go while this set is
    // bound; does nothing until the set viewer wires it.
    std::function<void(const std::string&)> Log;

    InstanceRef MainScript() override { return Main; }
    InstanceRef FindInstance(const std::string& name) override;

    void OpenSet();
    void OpenScene(int64_t scene);
    void CloseScene(int64_t scene);
    void CloseSet();
    bool InLifecycle() const { return lifecycleDepth > 0; }
    // A jump to another view: "closescene" to the boot library, then
    // "openscene" through ViewSettled unless a boot script consumed it.
    void ViewChanged(int64_t scene);
    void ViewSettled(int64_t scene);
    // True when a handler took or consumed the event.
    bool PaintingEvent(const std::string& scene, const std::string& view, const std::string& object,
                       const std::string& event, const std::vector<script::Value>& args,
                       script::Frame* caller);
    // Fires an object's event along its chain (the object, its scene, the
    // main script, the stage script); true when a handler took it.
    bool fireChain(int64_t scene, int64_t view, int64_t object, const std::string& event,
                   const std::string& target, script::Frame* caller, const std::vector<script::Value>& args);
    // True when a handler consumed the key (exitcode).
    bool KeyDown(int64_t scene, const std::string& key);

private:
    void log(const std::string& text) const {
        if (Log) Log(text);
    }
    InstanceRef sceneScript(int64_t scene) const;
    std::vector<InstanceRef> lifecycleChain(int64_t scene) const;
    void deliver(const std::string& event, int64_t scene, const char* error_suffix);
    void fireLifecycle(const std::string& event, int64_t scene);

    int64_t lifecycleDepth = 0;
};

// Makes the set's instances and binds them to the hub and its dispatch.
std::shared_ptr<SetScripts> NewSetScripts(std::shared_ptr<const vk::Set> set, engine::Session& session);

} // namespace engine
