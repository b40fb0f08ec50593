#pragma once

// The input action map: named actions, each a dead zone and an ordered list
// of input events (keys, mouse and joypad buttons, joypad axes, action
// events). The input layer asks it, for every incoming event, whether the
// event belongs to an action and with what pressed state and strength;
// scripts edit it through the "InputMap" singleton. Start-up fills it from
// the project's "input/" settings.
//
// Actions are ordered by interned-name identity; lookups go through an
// index by the name's own hash, compare no characters and allocate nothing.
// No lock: it is used from the main thread.

#include "core/hash_map.h"
#include "core/list.h"
#include "core/local_vector.h"
#include "core/map.h"
#include "core/object.h"
#include "core/os/input_event.h"

class InputMap : public Object {
    ORVCLASS(InputMap, Object);

public:
    // A stored event of this device id accepts events of every device.
    static constexpr int ALL_DEVICES = -1;

    struct Action {
        float deadzone = 0.5f;
        // Never holds a null reference nor two events that match exactly;
        // contiguous, since every incoming event walks it.
        LocalVector<Ref<InputEvent>> events;
    };

private:
    inline static InputMap* singleton = nullptr;
    Map<StringName, Action> input_map;
    // The input layer asks about every action for every event: a hash
    // lookup keeps that off the tree walk. Tree elements never move.
    HashMap<StringName, Map<StringName, Action>::Element*, StringName::Hasher, HashMapComparatorDefault<StringName>, 3,
            1>
        action_index;

    Action* _find_action(const StringName& p_action) const;

    // The index of the first stored event of the action that accepts
    // p_event, or -1; its outputs are written only on a match.
    int _find_event(const Action& p_action, const Ref<InputEvent>& p_event,
                                                      bool p_exact_match = false, bool* r_pressed = nullptr,
                                                      float* r_strength = nullptr,
                                                      float* r_raw_strength = nullptr) const;
    Array _get_actions();
    Array _get_action_list(const StringName& p_action);

protected:
    static void _bind_methods();

public:
    // The first map made; a later one works on its own.
    static InputMap* get_singleton() { return singleton; }

    bool has_action(const StringName& p_action) const;
    List<StringName> get_actions() const;
    void add_action(const StringName& p_action, float p_deadzone = 0.5f);
    void erase_action(const StringName& p_action);

    float action_get_deadzone(const StringName& p_action);
    void action_set_deadzone(const StringName& p_action, float p_deadzone);
    void action_add_event(const StringName& p_action, const Ref<InputEvent>& p_event);
    bool action_has_event(const StringName& p_action, const Ref<InputEvent>& p_event);
    // Removes the first exactly matching event and releases the action in
    // the input singleton when it was held.
    void action_erase_event(const StringName& p_action, const Ref<InputEvent>& p_event);
    void action_erase_events(const StringName& p_action);

    // The action's events, or null for a missing action (never reported).
    const LocalVector<Ref<InputEvent>>* get_action_list(const StringName& p_action);
    bool event_is_action(const Ref<InputEvent>& p_event, const StringName& p_action,
                         bool p_exact_match = false) const;
    bool event_get_action_status(const Ref<InputEvent>& p_event, const StringName& p_action,
                                 bool p_exact_match = false, bool* r_pressed = nullptr,
                                 float* r_strength = nullptr, float* r_raw_strength = nullptr) const;
    const Map<StringName, Action>& get_action_map() const { return input_map; }

    // The report for a missing action, with the closest name when one is close enough.
    String suggest_actions(const StringName& p_action) const;

    // Whether the index names exactly the actions of the map and no action
    // holds a null event; for tests after each change.
    bool validate() const;

    // Replaces every action by those of the "input/" settings.
    void load_from_globals();
    // Adds the built-in "ui_*" key actions.
    void load_default();

    InputMap();
    ~InputMap() override;
};
