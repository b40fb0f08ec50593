#pragma once

// What scene tests stand on: the core set up as start-up leaves it (names,
// settings, message queue, engine, an OS whose window size a test sets),
// the scene classes registered, and a recording node class that logs its
// notifications, signals and script callbacks into one shared log so that
// orders across nodes can be compared as one sequence.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/core_string_names.h"
#include "core/engine.h"
#include "core/message_queue.h"
#include "core/project_settings.h"
#include "scene/animation/scene_tree_tween.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/register_scene_types.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_setup.h"
#include "tests/support/toy_script.h"

namespace orvik::test {

// A test OS whose window size the test chooses.
class SceneTestOS : public TestOS {
public:
    Size2 window_size = Size2(640, 480);
    bool custom_code = false; // whether the program set the exit code
    Size2 get_window_size() const override { return window_size; }
    void set_exit_code(int p_code) override {
        TestOS::set_exit_code(p_code);
        custom_code = true;
    }
    bool is_custom_exit_code() override { return custom_code; }
};

// Other fixtures of the same program make their own test OS, which then
// answers the OS queries; the scene tests make a fresh one current again
// (an OS becomes the current one when it is made). Earlier ones stay listed
// for the life of the program: the core may still hold on to them.
inline SceneTestOS& scene_test_os() {
    static std::vector<SceneTestOS*> made;
    if (made.empty() || OS::get_singleton() != made.back()) {
        made.push_back(new SceneTestOS);
        made.back()->initialize_core();
    }
    return *made.back();
}

class RecordingNode;
inline void register_recording_node();

inline void ensure_scene_setup() {
    static bool done = [] {
        ensure_variant_setup();
        if (!CoreStringNames::get_singleton()) CoreStringNames::create();
        scene_test_os();
        if (!Engine::get_singleton()) new Engine;
        if (!ProjectSettings::get_singleton()) memnew(ProjectSettings);
        if (!MessageQueue::get_singleton()) new MessageQueue(4096);
        ensure_toy_script_class();
        register_scene_types();
        register_recording_node();
        return true;
    }();
    (void)done;
}

inline std::string u8(const String& p_text) {
    return p_text.utf8().get_data();
}

// Logs "name:what" for the notifications it hears (except the ones that
// every object gets) into a shared log; an optional hook runs after each.
class RecordingNode : public Node {
    ORVCLASS(RecordingNode, Node);

protected:
    void _notification(int p_what) {
        if (!log || p_what == NOTIFICATION_POSTINITIALIZE || p_what == NOTIFICATION_PREDELETE) {
            if (p_what == NOTIFICATION_PREDELETE && log && log_deletion) log->push_back(u8(get_name()) + ":deleted");
        } else if (p_what != NOTIFICATION_PARENTED && p_what != NOTIFICATION_UNPARENTED &&
                   p_what != NOTIFICATION_MOVED_IN_PARENT && p_what != NOTIFICATION_PATH_CHANGED) {
            log->push_back(u8(get_name()) + ":" + notification_name(p_what));
        } else if (log_structure) {
            log->push_back(u8(get_name()) + ":" + notification_name(p_what));
        }
        if (on_notification) on_notification(this, p_what);
    }
    void _physics_interpolated_changed() override {
        if (log) log->push_back(u8(get_name()) + ":interpolated=" + (is_physics_interpolated() ? "1" : "0"));
    }

public:
    std::vector<std::string>* log = nullptr;
    bool log_structure = false; // also parented, unparented, moved and path changes
    bool log_deletion = false;
    std::function<void(RecordingNode*, int)> on_notification;

    static std::string notification_name(int p_what) {
        switch (p_what) {
            case NOTIFICATION_ENTER_TREE:
                return "enter";
            case NOTIFICATION_EXIT_TREE:
                return "exit";
            case NOTIFICATION_MOVED_IN_PARENT:
                return "moved";
            case NOTIFICATION_READY:
                return "ready";
            case NOTIFICATION_PAUSED:
                return "paused";
            case NOTIFICATION_UNPAUSED:
                return "unpaused";
            case NOTIFICATION_PHYSICS_PROCESS:
                return "physics";
            case NOTIFICATION_PROCESS:
                return "process";
            case NOTIFICATION_PARENTED:
                return "parented";
            case NOTIFICATION_UNPARENTED:
                return "unparented";
            case NOTIFICATION_PATH_CHANGED:
                return "path";
            case NOTIFICATION_INTERNAL_PROCESS:
                return "iprocess";
            case NOTIFICATION_INTERNAL_PHYSICS_PROCESS:
                return "iphysics";
            case NOTIFICATION_POST_ENTER_TREE:
                return "post";
            default:
                return std::to_string(p_what);
        }
    }

    // Connects the node's tree signals to the log.
    void log_signals();
    void _signal_logged(const String& p_what) { log->push_back(u8(get_name()) + ":" + u8(p_what)); }
    void _child_signal_logged(Node* p_child, const String& p_what) {
        log->push_back(u8(get_name()) + ":" + u8(p_what) + "(" + u8(p_child->get_name()) + ")");
    }

    static void _bind_methods() {
        ClassDB::bind_method("_signal_logged", &RecordingNode::_signal_logged);
        ClassDB::bind_method("_child_signal_logged", &RecordingNode::_child_signal_logged);
    }
};

inline void RecordingNode::log_signals() {
    for (const char* s : {"tree_entered", "tree_exiting", "tree_exited", "ready"}) {
        Vector<Variant> binds;
        binds.push_back(String(s));
        connect(s, this, "_signal_logged", binds);
    }
    for (const char* s : {"child_entered_tree", "child_exiting_tree"}) {
        Vector<Variant> binds;
        binds.push_back(String(s));
        connect(s, this, "_child_signal_logged", binds);
    }
}

inline void register_recording_node() {
    ClassDB::register_class<RecordingNode>();
}

// A script that logs "name:callback" for the callbacks it defines.
inline Ref<ToyScript> logging_script(std::vector<std::string>* p_log, std::initializer_list<const char*> p_methods) {
    Ref<ToyScript> script = memnew(ToyScript);
    for (const char* m : p_methods) {
        const std::string method = m;
        script->add_method(m, [p_log, method](Object* p_owner, const Variant**, int, Variant::CallError&) {
            p_log->push_back(u8(Object::cast_to<Node>(p_owner)->get_name()) + ":" + method);
            return Variant();
        });
    }
    return script;
}

inline void attach_script(Node* p_node, const Ref<ToyScript>& p_script) {
    p_node->set_script_instance(memnew(ToyScriptInstance(p_script, p_node)));
}

// A fresh tree per test, started, and finished and freed afterwards.
class SceneTreeTest : public ::testing::Test {
protected:
    SceneTree* tree = nullptr;
    std::vector<std::string> log;

    void SetUp() override {
        ensure_scene_setup();
        scene_test_os().window_size = Size2(640, 480);
        tree = memnew(SceneTree);
        tree->init();
    }
    void TearDown() override {
        MessageQueue::get_singleton()->flush();
        tree->finish();
        memdelete(tree);
        MessageQueue::get_singleton()->flush();
    }

    Viewport* root() const { return tree->get_root(); }

    RecordingNode* make(const char* p_name, bool p_log = true) {
        RecordingNode* n = memnew(RecordingNode);
        n->set_name(p_name);
        if (p_log) n->log = &log;
        return n;
    }
};

// Node tests that need no tree.
class NodeTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    void SetUp() override { ensure_scene_setup(); }
    RecordingNode* make(const char* p_name, bool p_log = true) {
        RecordingNode* n = memnew(RecordingNode);
        n->set_name(p_name);
        if (p_log) n->log = &log;
        return n;
    }
};

inline std::string joined(const std::vector<std::string>& p_parts) {
    std::string out;
    for (const std::string& s : p_parts) out += (out.empty() ? "" : " ") + s;
    return out;
}

} // namespace orvik::test
