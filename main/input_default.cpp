#include "main/input_default.h"

#include "core/error_macros.h"
#include "core/input_map.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"

namespace {

// Merges a motion event into the one held back before it when nothing but
// the position moved on: same modifiers and buttons.
bool input_accumulate_motion(const Ref<InputEvent>& p_last, const Ref<InputEvent>& p_event) {
    Ref<InputEventMouseMotion> last = p_last;
    Ref<InputEventMouseMotion> motion = p_event;
    if (last.is_null() || motion.is_null()) return false;
    if (last->get_button_mask() != motion->get_button_mask() || last->get_shift() != motion->get_shift() ||
        last->get_control() != motion->get_control() || last->get_alt() != motion->get_alt() ||
        last->get_metakey() != motion->get_metakey())
        return false;
    last->set_position(motion->get_position());
    last->set_global_position(motion->get_global_position());
    last->set_speed(motion->get_speed());
    last->set_relative(last->get_relative() + motion->get_relative());
    return true;
}

} // namespace

bool InputDefault::is_key_pressed(int p_scancode) const {
    MutexGuard<Mutex> guard(_lock);
    return keys_pressed.has(p_scancode);
}

bool InputDefault::is_mouse_button_pressed(int p_button) const {
    MutexGuard<Mutex> guard(_lock);
    return p_button >= 1 && p_button <= 32 && (mouse_button_mask & (1 << (p_button - 1))) != 0;
}

Point2 InputDefault::get_mouse_position() const {
    MutexGuard<Mutex> guard(_lock);
    return mouse_pos;
}

Point2 InputDefault::get_last_mouse_speed() const {
    MutexGuard<Mutex> guard(_lock);
    return mouse_speed;
}

int InputDefault::get_mouse_button_mask() const {
    MutexGuard<Mutex> guard(_lock);
    return mouse_button_mask;
}

void InputDefault::set_mouse_position(const Point2& p_position) {
    MutexGuard<Mutex> guard(_lock);
    mouse_pos = p_position;
}

void InputDefault::parse_input_event(const Ref<InputEvent>& p_event) {
    MutexGuard<Mutex> guard(_lock);
    ERR_FAIL_COND(p_event.is_null());
    if (!use_accumulated_input) {
        _parse_input_event_impl(p_event);
        return;
    }
    if (!buffered_events.empty() && input_accumulate_motion(buffered_events.back()->get(), p_event)) return;
    buffered_events.push_back(p_event);
}

void InputDefault::flush_buffered_events() {
    MutexGuard<Mutex> guard(_lock);
    while (!buffered_events.empty()) {
        Ref<InputEvent> event = buffered_events.front()->get();
        buffered_events.pop_front();
        _parse_input_event_impl(event);
    }
}

void InputDefault::release_pressed_events() {
    MutexGuard<Mutex> guard(_lock);
    flush_buffered_events();
    keys_pressed.clear();
    mouse_button_mask = 0;
    for (Map<StringName, ActionState>::Element* E = action_states.front(); E; E = E->next()) {
        if (E->get().pressed) action_release(E->key());
    }
}

bool InputDefault::is_action_pressed(const StringName& p_action, bool p_exact) const {
    ERR_FAIL_NULL_V(InputMap::get_singleton(), false);
    ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false,
                        InputMap::get_singleton()->suggest_actions(p_action));
    const Map<StringName, ActionState>::Element* E = action_states.find(p_action);
    if (!E) return false;
    return E->get().pressed && (!p_exact || E->get().exact);
}

void InputDefault::action_release(const StringName& p_action) {
    ActionState& state = action_states[p_action];
    state.pressed = false;
    state.exact = true;
}

void InputDefault::_update_action_states(const Ref<InputEvent>& p_event) {
    const InputMap* map = InputMap::get_singleton();
    if (!map || p_event->is_echo()) return;
    const Map<StringName, InputMap::Action>& actions = map->get_action_map();
    for (const Map<StringName, InputMap::Action>::Element* E = actions.front(); E; E = E->next()) {
        bool pressed = false;
        if (!map->event_get_action_status(p_event, E->key(), false, &pressed)) continue;
        ActionState& state = action_states[E->key()];
        if (state.pressed == pressed) continue;
        state.pressed = pressed;
        state.exact = map->event_is_action(p_event, E->key(), true);
    }
}

void InputDefault::_track_mouse_speed(const Vector2& p_relative) {
    // The speed is the last motion over the time since the one before it.
    uint64_t now = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
    uint64_t delta = now - last_motion_usec;
    last_motion_usec = now;
    if (delta == 0 || delta > 1000000) {
        mouse_speed = Vector2();
        return;
    }
    mouse_speed = p_relative / (float(delta) / 1000000.0f);
}

void InputDefault::_parse_input_event_impl(const Ref<InputEvent>& p_event) {
    Ref<InputEventKey> key = p_event;
    if (key.is_valid() && !key->is_echo() && key->get_scancode() != 0) {
        if (key->is_pressed())
            keys_pressed.insert(int(key->get_scancode()));
        else
            keys_pressed.erase(int(key->get_scancode()));
    }
    Ref<InputEventMouseButton> button = p_event;
    if (button.is_valid()) {
        int index = button->get_button_index();
        if (index >= 1 && index <= 32) {
            if (button->is_pressed())
                mouse_button_mask |= 1 << (index - 1);
            else
                mouse_button_mask &= ~(1 << (index - 1));
        }
        mouse_pos = button->get_position();
    }
    Ref<InputEventMouseMotion> motion = p_event;
    if (motion.is_valid()) {
        mouse_pos = motion->get_position();
        _track_mouse_speed(motion->get_relative());
    }
    _update_action_states(p_event);
    if (main_loop) main_loop->input_event(p_event);
}
