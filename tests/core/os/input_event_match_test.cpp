#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/os/input_event.h"
#include "core/os/input_event_action.h"
#include "core/os/input_event_mouse_motion.h"
#include "core/os/keyboard.h"
#include "tests/core/object/object_names_setup.h"

namespace {

enum MatchMods { MODS_NONE = 0, MODS_SHIFT = 1, MODS_CTRL = 2 };

Ref<InputEvent> match_key(uint32_t p_scancode, bool p_pressed, int p_mods = MODS_NONE, uint32_t p_physical = 0) {
    Ref<InputEventKey> k;
    k.instance();
    k->set_scancode(p_scancode);
    k->set_physical_scancode(p_physical);
    k->set_pressed(p_pressed);
    k->set_shift(p_mods & MODS_SHIFT);
    k->set_control(p_mods & MODS_CTRL);
    return k;
}

Ref<InputEvent> match_mouse(int p_index, bool p_pressed, int p_mods = MODS_NONE) {
    Ref<InputEventMouseButton> b;
    b.instance();
    b->set_button_index(p_index);
    b->set_pressed(p_pressed);
    b->set_shift(p_mods & MODS_SHIFT);
    b->set_control(p_mods & MODS_CTRL);
    return b;
}

Ref<InputEvent> match_joy_button(int p_index, bool p_pressed) {
    Ref<InputEventJoypadButton> b;
    b.instance();
    b->set_button_index(p_index);
    b->set_pressed(p_pressed);
    return b;
}

Ref<InputEvent> match_axis(int p_axis, float p_value) {
    Ref<InputEventJoypadMotion> m;
    m.instance();
    m->set_axis(p_axis);
    m->set_axis_value(p_value);
    return m;
}

Ref<InputEvent> match_action(const char* p_name, bool p_pressed, float p_strength = 1.0f) {
    Ref<InputEventAction> a;
    a.instance();
    a->set_action(p_name);
    a->set_pressed(p_pressed);
    a->set_strength(p_strength);
    return a;
}

struct MatchCase {
    const char* what;
    Ref<InputEvent> stored;
    Ref<InputEvent> incoming;
    bool exact;
    float deadzone;
    bool matches;
    bool pressed;
    float strength;
    float raw_strength;
};

class InputEventMatchTest : public orvik::test::ObjectNamesTestBase {};

} // namespace

TEST_F(InputEventMatchTest, EachKindAcceptsByItsRule) {
    const MatchCase cases[] = {
        {"same key pressed", match_key(KEY_A, false), match_key(KEY_A, true), false, 0.5f, true, true, 1, 1},
        {"same key released", match_key(KEY_A, true), match_key(KEY_A, false), false, 0.5f, true, false, 0, 0},
        {"other key", match_key(KEY_A, false), match_key(KEY_B, true), false, 0.5f, false, false, 0, 0},
        {"extra Control, loose", match_key(KEY_A, false), match_key(KEY_A, true, MODS_CTRL), false, 0.5f, true, true, 1, 1},
        {"extra Control released, loose", match_key(KEY_A, false), match_key(KEY_A, false, MODS_CTRL), false, 0.5f, true, false, 0, 0},
        {"extra Control, exact", match_key(KEY_A, false), match_key(KEY_A, true, MODS_CTRL), true, 0.5f, false, false, 0, 0},
        {"Shift missing, pressed", match_key(KEY_A, false, MODS_SHIFT), match_key(KEY_A, true), false, 0.5f, false, false, 0, 0},
        {"Shift missing, pressed, exact", match_key(KEY_A, false, MODS_SHIFT), match_key(KEY_A, true), true, 0.5f, false, false, 0, 0},
        {"Shift let go first still releases", match_key(KEY_A, false, MODS_SHIFT), match_key(KEY_A, false), false, 0.5f, true, false, 0, 0},
        {"equal modifiers, exact", match_key(KEY_A, false, MODS_SHIFT), match_key(KEY_A, true, MODS_SHIFT), true, 0.5f, true, true, 1, 1},
        {"physical key when no key code", match_key(0, false, MODS_NONE, KEY_Q), match_key(KEY_A, true, MODS_NONE, KEY_Q), false, 0.5f, true, true, 1, 1},
        {"other physical key", match_key(0, false, MODS_NONE, KEY_Q), match_key(KEY_Q, true, MODS_NONE, KEY_W), false, 0.5f, false, false, 0, 0},
        {"key code wins over physical", match_key(KEY_A, false, MODS_NONE, KEY_Q), match_key(KEY_A, true, MODS_NONE, KEY_W), false, 0.5f, true, true, 1, 1},
        {"key against mouse", match_key(KEY_A, false), match_mouse(1, true), false, 0.5f, false, false, 0, 0},

        {"mouse button", match_mouse(2, false), match_mouse(2, true), false, 0.5f, true, true, 1, 1},
        {"other mouse button", match_mouse(2, false), match_mouse(1, true), false, 0.5f, false, false, 0, 0},
        {"mouse extra Control, exact", match_mouse(2, false), match_mouse(2, true, MODS_CTRL), true, 0.5f, false, false, 0, 0},
        {"mouse Shift missing", match_mouse(2, false, MODS_SHIFT), match_mouse(2, true), false, 0.5f, false, false, 0, 0},

        {"joypad button", match_joy_button(3, false), match_joy_button(3, true), true, 0.5f, true, true, 1, 1},
        {"joypad button released", match_joy_button(3, true), match_joy_button(3, false), false, 0.5f, true, false, 0, 0},
        {"other joypad button", match_joy_button(3, false), match_joy_button(4, true), false, 0.5f, false, false, 0, 0},

        {"axis past dead zone", match_axis(1, 1.0f), match_axis(1, 0.75f), false, 0.5f, true, true, 0.5f, 0.75f},
        {"axis inside dead zone", match_axis(1, 1.0f), match_axis(1, 0.25f), false, 0.5f, true, false, 0, 0.25f},
        {"axis the other way", match_axis(1, 1.0f), match_axis(1, -0.75f), false, 0.5f, true, false, 0, 0},
        {"axis the other way, exact", match_axis(1, 1.0f), match_axis(1, -0.75f), true, 0.5f, false, false, 0, 0},
        {"negative axis", match_axis(1, -1.0f), match_axis(1, -0.75f), true, 0.5f, true, true, 0.5f, 0.75f},
        {"zero counts as either way", match_axis(1, -1.0f), match_axis(1, 0.0f), false, 0.5f, true, false, 0, 0},
        {"dead zone 1 at full travel", match_axis(1, 1.0f), match_axis(1, 1.0f), false, 1.0f, true, true, 1, 1},
        {"strength clamped to 1", match_axis(1, 1.0f), match_axis(1, 1.5f), false, 0.5f, true, true, 1, 1.5f},
        {"other axis", match_axis(1, 1.0f), match_axis(2, 0.75f), false, 0.5f, false, false, 0, 0},

        {"action by name", match_action("jump", false), match_action("jump", true, 0.25f), false, 0.5f, true, true, 1, 1},
        {"action released", match_action("jump", true), match_action("jump", false), false, 0.5f, true, false, 0, 0},
        {"other action", match_action("jump", false), match_action("duck", true), false, 0.5f, false, false, 0, 0},
        {"action against key", match_action("jump", false), match_key(KEY_A, true), false, 0.5f, false, false, 0, 0},

        {"motion never matches", Ref<InputEvent>(memnew(InputEventMouseMotion)),
         Ref<InputEvent>(memnew(InputEventMouseMotion)), false, 0.5f, false, false, 0, 0},
        {"null incoming", match_key(KEY_A, false), Ref<InputEvent>(), false, 0.5f, false, false, 0, 0},
    };
    for (const MatchCase& c : cases) {
        // Sentinels: a refused event must leave every output as it was.
        bool pressed = true;
        float strength = -7.0f;
        float raw = -7.0f;
        const bool matched = c.stored->action_match(c.incoming, c.exact, &pressed, &strength, &raw, c.deadzone);
        EXPECT_EQ(matched, c.matches) << c.what;
        if (!c.matches) {
            EXPECT_TRUE(pressed) << c.what;
            EXPECT_EQ(strength, -7.0f) << c.what;
            EXPECT_EQ(raw, -7.0f) << c.what;
            continue;
        }
        EXPECT_EQ(pressed, c.pressed) << c.what;
        EXPECT_FLOAT_EQ(strength, c.strength) << c.what;
        EXPECT_FLOAT_EQ(raw, c.raw_strength) << c.what;
        // Absent outputs are simply not written.
        EXPECT_TRUE(c.stored->action_match(c.incoming, c.exact, nullptr, nullptr, nullptr, c.deadzone)) << c.what;
    }
}

TEST_F(InputEventMatchTest, ActionEventKeepsStrengthInRangeAndTakesNamesAsText) {
    Ref<InputEventAction> a;
    a.instance();
    EXPECT_EQ(a->get_strength(), 1.0f);
    EXPECT_FALSE(a->is_pressed());
    EXPECT_TRUE(a->is_action_type());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inputs[][2] = {{-1.0f, 0.0f}, {2.0f, 1.0f}, {0.25f, 0.25f}, {nan, 0.0f}};
    for (const auto& in : inputs) {
        a->set_strength(in[0]);
        EXPECT_EQ(a->get_strength(), in[1]) << in[0];
    }
    a->set("action", String("jump"));
    EXPECT_EQ(a->get_action(), StringName("jump"));
    EXPECT_EQ(a->get("action").get_type(), Variant::STRING);
    a->set("pressed", true);
    EXPECT_TRUE(a->is_pressed());
    EXPECT_EQ(a->get_class(), "InputEventAction");
}
