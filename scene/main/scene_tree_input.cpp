// Input dispatch: every event goes to the main loop's script, then to every
// viewport of the tree in an input pass and, unless a handler marked it
// handled, an unhandled-input pass.

#include "core/os/input_event.h"
#include "core/os/keyboard.h"
#include "core/script_debugger.h"
#include "scene/main/node.h"
#include "scene/main/node_names_table.h"
#include "scene/main/scene_tree.h"

void SceneTree::input_event(const Ref<InputEvent>& p_event) {
    const NodeNamesTable& names = node_names_table();
    current_event++;
    input_handled = false;

    // Held for the whole dispatch: handlers may drop their own references.
    const Ref<InputEvent> ev = p_event;
    MainLoop::input_event(ev);

    const Variant event = ev.is_valid() ? Variant(ev.ptr()) : Variant();
    call_group_flags(GROUP_CALL_REALTIME, names._viewports, names._vp_input, event);

    ScriptDebugger* debugger = ScriptDebugger::get_singleton();
    if (debugger && debugger->is_remote()) {
        const InputEventKey* k = Object::cast_to<InputEventKey>(*ev);
        if (k && k->is_pressed() && !k->is_echo() && k->get_scancode() == KEY_F8) debugger->request_quit();
    }

    _flush_ugc();
    if (!input_handled) {
        call_group_flags(GROUP_CALL_REALTIME, names._viewports, names._vp_unhandled_input, event);
        _flush_ugc();
    }

    _call_idle_callbacks();
}

void SceneTree::input_text(const String& p_text) {
    call_group_flags(GROUP_CALL_REALTIME, node_names_table()._viewports, node_names_table()._vp_input_text, p_text);
}

void SceneTree::drop_files(const Vector<String>& p_files, int p_from_screen) {
    PoolVector<String> files;
    files.resize(p_files.size());
    for (int i = 0; i < p_files.size(); i++) files.set(i, p_files[i]);
    emit_signal("files_dropped", files, p_from_screen);
    MainLoop::drop_files(p_files, p_from_screen);
}

void SceneTree::global_menu_action(const Variant& p_id, const Variant& p_meta) {
    // Not through the Nil-ended form: a Nil id must still arrive as an argument.
    const Variant* args[2] = {&p_id, &p_meta};
    emit_signal("global_menu_action", args, 2);
    MainLoop::global_menu_action(p_id, p_meta);
}

void SceneTree::_call_input_pause(const StringName& p_group, const StringName& p_method,
                                  const Ref<InputEvent>& p_input) {
    Group* g = _ordered_group(p_group, false);
    if (!g) return;
    const Vector<Node*> nodes_copy = g->nodes;
    const int count = nodes_copy.size();
    Node* const* nodes = nodes_copy.ptr();
    call_lock++;

    const Variant arg = p_input.is_valid() ? Variant(p_input.ptr()) : Variant();
    const Variant* v[1] = {&arg};
    for (int i = count - 1; i >= 0; i--) {
        if (input_handled) break;
        Node* n = nodes[i];
        if (_skipped(n)) continue;
        if (!n->can_process()) continue;
        n->call_multilevel(p_method, v, 1);
    }

    _end_call_lock();
}
