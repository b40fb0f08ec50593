#include "core/input_map.h"

#include "core/class_db.h"
#include "core/os/input.h"
#include "core/os/input_event_action.h"
#include "core/os/keyboard.h"
#include "core/project_settings.h"
#include "core/singleton_slot.h"

namespace {

// Below this similarity a missing name gets no suggestion.
constexpr float INPUT_MAP_SUGGESTION_THRESHOLD = 0.4f;

} // namespace

InputMap::InputMap() {
    ERR_FAIL_COND_MSG(singleton, "Singleton in InputMap already exist.");
    singleton_claim(singleton, this);
}

InputMap::~InputMap() {
    singleton_release(singleton, this);
}

// --- Actions --------------------------------------------------------------------

InputMap::Action* InputMap::_find_action(const StringName& p_action) const {
    Map<StringName, Action>::Element* const* E = action_index.getptr(p_action);
    return E ? &(*E)->get() : nullptr;
}

bool InputMap::has_action(const StringName& p_action) const {
    return _find_action(p_action) != nullptr;
}

List<StringName> InputMap::get_actions() const {
    List<StringName> actions;
    for (const Map<StringName, Action>::Element* E = input_map.front(); E; E = E->next())
        actions.push_back(E->key());
    return actions;
}

void InputMap::add_action(const StringName& p_action, float p_deadzone) {
    ERR_FAIL_COND_MSG(input_map.has(p_action), "InputMap already has action \"" + String(p_action) + "\".");
    Action action;
    action.deadzone = p_deadzone;
    action_index.set(p_action, input_map.insert(p_action, action));
}

void InputMap::erase_action(const StringName& p_action) {
    ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
    action_index.erase(p_action);
    input_map.erase(p_action);
}

float InputMap::action_get_deadzone(const StringName& p_action) {
    ERR_FAIL_COND_V_MSG(!input_map.has(p_action), 0.0f, suggest_actions(p_action));
    return _find_action(p_action)->deadzone;
}

void InputMap::action_set_deadzone(const StringName& p_action, float p_deadzone) {
    ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
    _find_action(p_action)->deadzone = p_deadzone;
}

// --- Events of an action ------------------------------------------------------------

int InputMap::_find_event(const Action& p_action, const Ref<InputEvent>& p_event, bool p_exact_match, bool* r_pressed,
                          float* r_strength, float* r_raw_strength) const {
    if (unlikely(!p_event.is_valid())) {
        // Reported as an empty lookup result: "no stored event".
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Condition \"!p_event.is_valid()\" is true. Returned: nullptr");
        return -1;
    }
    const int device = p_event->get_device();
    const float deadzone = p_action.deadzone;
    bool pressed = false;
    float strength = 0.0f;
    float raw_strength = 0.0f;
    for (uint32_t i = 0; i < p_action.events.size(); i++) {
        const InputEvent* stored = p_action.events[i].ptr();
        // The device is looked at only after a match: most stored events
        // refuse the incoming one by kind or code, and this spares them a
        // read of another part of the object.
        if (!stored->action_match(p_event, p_exact_match, &pressed, &strength, &raw_strength, deadzone)) continue;
        if (stored->get_device() != ALL_DEVICES && stored->get_device() != device) continue;
        if (r_pressed) *r_pressed = pressed;
        if (r_strength) *r_strength = strength;
        if (r_raw_strength) *r_raw_strength = raw_strength;
        return int(i);
    }
    return -1;
}

void InputMap::action_add_event(const StringName& p_action, const Ref<InputEvent>& p_event) {
    ERR_FAIL_COND_MSG(p_event.is_null(), "It's not a reference to a valid InputEvent object.");
    ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
    Action& action = *_find_action(p_action);
    // Equality is an exact match, not identity: a second event for the same
    // key and modifiers is not stored twice.
    if (_find_event(action, p_event, true) >= 0) return;
    action.events.push_back(p_event);
}

bool InputMap::action_has_event(const StringName& p_action, const Ref<InputEvent>& p_event) {
    ERR_FAIL_COND_V_MSG(!input_map.has(p_action), false, suggest_actions(p_action));
    return _find_event(*_find_action(p_action), p_event, true) >= 0;
}

void InputMap::action_erase_event(const StringName& p_action, const Ref<InputEvent>& p_event) {
    ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
    Action& action = *_find_action(p_action);
    const int index = _find_event(action, p_event, true);
    if (index < 0) return;
    action.events.remove(uint32_t(index));
    // The event that held the action down may be gone now: let go of it.
    Input* input = Input::get_singleton();
    if (input && input->is_action_pressed(p_action, false)) input->action_release(p_action);
}

void InputMap::action_erase_events(const StringName& p_action) {
    ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
    _find_action(p_action)->events.clear();
}

const LocalVector<Ref<InputEvent>>* InputMap::get_action_list(const StringName& p_action) {
    const Action* action = _find_action(p_action);
    return action ? &action->events : nullptr;
}

// --- Matching -----------------------------------------------------------------------

bool InputMap::event_is_action(const Ref<InputEvent>& p_event, const StringName& p_action,
                               bool p_exact_match) const {
    return event_get_action_status(p_event, p_action, p_exact_match);
}

bool InputMap::event_get_action_status(const Ref<InputEvent>& p_event, const StringName& p_action,
                                       bool p_exact_match, bool* r_pressed, float* r_strength,
                                       float* r_raw_strength) const {
    const Action* E = _find_action(p_action);
    ERR_FAIL_COND_V_MSG(!E, false, suggest_actions(p_action));

    // An action event names its action itself; the stored events do not count.
    const InputEventAction* action_event = p_event.is_valid() ? p_event->as_action_event() : nullptr;
    if (action_event) {
        const bool pressed = action_event->is_pressed();
        if (r_pressed) *r_pressed = pressed;
        if (r_strength) *r_strength = pressed ? action_event->get_strength() : 0.0f;
        // Left unwritten on purpose: callers preset it and read it only for
        // device events, whose axes give it a meaning.
        return action_event->get_action() == p_action;
    }

    return _find_event(*E, p_event, p_exact_match, r_pressed, r_strength, r_raw_strength) >= 0;
}

String InputMap::suggest_actions(const StringName& p_action) const {
    const String asked = p_action;
    StringName best_name;
    float best_score = 0.0f;
    for (const Map<StringName, Action>::Element* E = input_map.front(); E; E = E->next()) {
        const float score = String(E->key()).similarity(asked);
        // Strictly greater: among equal scores the first in map order stays.
        if (score > best_score) {
            best_score = score;
            best_name = E->key();
        }
    }
    String message = vformat("The InputMap action \"%s\" doesn't exist.", asked);
    if (best_score >= INPUT_MAP_SUGGESTION_THRESHOLD) message += vformat(" Did you mean \"%s\"?", best_name);
    return message;
}

bool InputMap::validate() const {
    if (int(action_index.size()) != input_map.size()) return false;
    for (const Map<StringName, Action>::Element* E = input_map.front(); E; E = E->next()) {
        Map<StringName, Action>::Element* const* indexed = action_index.getptr(E->key());
        if (!indexed || *indexed != E) return false;
        for (uint32_t i = 0; i < E->get().events.size(); i++)
            if (E->get().events[i].is_null()) return false;
    }
    return true;
}

// --- Loading ------------------------------------------------------------------------

void InputMap::load_from_globals() {
    action_index.clear();
    input_map.clear();
    ProjectSettings* settings = ProjectSettings::get_singleton();
    ERR_FAIL_NULL(settings);

    List<PropertyInfo> properties;
    settings->get_property_list(&properties);
    for (const List<PropertyInfo>::Element* P = properties.front(); P; P = P->next()) {
        const String& name = P->get().name;
        if (!name.begins_with("input/")) continue;
        const String action_name = name.substr(name.find("/") + 1);
        // Read without inserting: the dictionary is the setting's own value,
        // and a key added here would be saved with the project.
        const Dictionary action = settings->get(name);
        const float deadzone = action.has("deadzone") ? float(action.get("deadzone", Variant())) : 0.5f;
        const Array events = action.get("events", Array());

        add_action(action_name, deadzone);
        for (int i = 0; i < events.size(); i++) {
            Ref<InputEvent> event = events[i];
            if (event.is_valid()) action_add_event(action_name, event);
        }
    }
}

void InputMap::load_default() {
    struct DefaultAction {
        const char* name;
        bool shift;
        uint32_t keys[3]; // 0 ends the list
    };
    static const DefaultAction actions[] = {
        {"ui_accept", false, {KEY_ENTER, KEY_KP_ENTER, KEY_SPACE}},
        {"ui_select", false, {KEY_SPACE}},
        {"ui_cancel", false, {KEY_ESCAPE}},
        {"ui_focus_next", false, {KEY_TAB}},
        {"ui_focus_prev", true, {KEY_TAB}},
        {"ui_left", false, {KEY_LEFT}},
        {"ui_right", false, {KEY_RIGHT}},
        {"ui_up", false, {KEY_UP}},
        {"ui_down", false, {KEY_DOWN}},
        {"ui_page_up", false, {KEY_PAGEUP}},
        {"ui_page_down", false, {KEY_PAGEDOWN}},
        {"ui_home", false, {KEY_HOME}},
        {"ui_end", false, {KEY_END}},
    };
    for (const DefaultAction& action : actions) {
        const StringName name = action.name;
        add_action(name);
        for (uint32_t scancode : action.keys) {
            if (scancode == 0) break;
            Ref<InputEventKey> event;
            event.instance();
            event->set_scancode(scancode);
            event->set_shift(action.shift);
            action_add_event(name, event);
        }
    }
}

// --- Script interface ---------------------------------------------------------------

Array InputMap::_get_actions() {
    Array actions;
    for (const Map<StringName, Action>::Element* E = input_map.front(); E; E = E->next())
        actions.push_back(String(E->key()));
    return actions;
}

Array InputMap::_get_action_list(const StringName& p_action) {
    Array events;
    const LocalVector<Ref<InputEvent>>* list = get_action_list(p_action);
    if (!list) return events;
    for (uint32_t i = 0; i < list->size(); i++) events.push_back((*list)[i]);
    return events;
}

void InputMap::_bind_methods() {
    ClassDB::bind_method("has_action", &InputMap::has_action);
    ClassDB::bind_method("get_actions", &InputMap::_get_actions);
    ClassDB::bind_method("add_action", &InputMap::add_action, 0.5f);
    ClassDB::bind_method("erase_action", &InputMap::erase_action);
    ClassDB::bind_method("action_set_deadzone", &InputMap::action_set_deadzone);
    ClassDB::bind_method("action_get_deadzone", &InputMap::action_get_deadzone);
    ClassDB::bind_method("action_add_event", &InputMap::action_add_event);
    ClassDB::bind_method("action_has_event", &InputMap::action_has_event);
    ClassDB::bind_method("action_erase_event", &InputMap::action_erase_event);
    ClassDB::bind_method("action_erase_events", &InputMap::action_erase_events);
    ClassDB::bind_method("get_action_list", &InputMap::_get_action_list);
    ClassDB::bind_method("event_is_action", &InputMap::event_is_action, false);
    ClassDB::bind_method("load_from_globals", &InputMap::load_from_globals);
}
