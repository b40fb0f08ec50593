#include <gtest/gtest.h>

#include "core/os/input_event.h"
#include "core/os/input_event_mouse_motion.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/string_text.h"

namespace {

using orvik::test::U;

class InputEventMouseJoypadTest : public orvik::test::ObjectNamesTestBase {};

Ref<InputEventMouseMotion> mouse_motion(int p_mask, Vector2 p_pos, Vector2 p_rel, Vector2 p_speed) {
    Ref<InputEventMouseMotion> m;
    m.instance();
    m->set_button_mask(p_mask);
    m->set_position(p_pos);
    m->set_global_position(p_pos);
    m->set_relative(p_rel);
    m->set_speed(p_speed);
    return m;
}

} // namespace

TEST_F(InputEventMouseJoypadTest, TextForms) {
    Ref<InputEventMouseButton> button;
    button.instance();
    EXPECT_EQ(U(button->as_text()),
              "InputEventMouseButton : button_index=0, pressed=false, position=(0, 0), button_mask=0, doubleclick=false");
    button->set_button_index(BUTTON_WHEEL_UP);
    button->set_pressed(true);
    button->set_button_mask(BUTTON_MASK_LEFT);
    EXPECT_EQ(U(button->as_text()),
              "InputEventMouseButton : button_index=BUTTON_WHEEL_UP, pressed=true, position=(0, 0), button_mask=1, "
              "doubleclick=false");
    button->set_button_index(10);
    EXPECT_EQ(U(button->as_text()).substr(0, 40), "InputEventMouseButton : button_index=10,");

    struct MaskText {
        int mask;
        const char* text;
    };
    const MaskText masks[] = {{0, "0"}, {1, "BUTTON_MASK_LEFT"}, {3, "3"}, {4, "BUTTON_MASK_MIDDLE"},
                              {256, "BUTTON_MASK_XBUTTON2"}};
    for (const MaskText& m : masks) {
        Ref<InputEventMouseMotion> motion = mouse_motion(m.mask, Vector2(1, 2), Vector2(-1, 0), Vector2(0.5f, 0));
        EXPECT_EQ(U(motion->as_text()), std::string("InputEventMouseMotion : button_mask=") + m.text +
                                            ", position=(1, 2), relative=(-1, 0), speed=(0.5, 0), pressure=(0), "
                                            "tilt=(0, 0), pen_inverted=(0)");
    }

    Ref<InputEventJoypadMotion> axis;
    axis.instance();
    axis->set_axis(1);
    axis->set_axis_value(-0.5f);
    EXPECT_EQ(U(axis->as_text()), "InputEventJoypadMotion : axis=1, axis_value=-0.5");
    Ref<InputEventJoypadButton> joy;
    joy.instance();
    joy->set_button_index(3);
    joy->set_pressed(true);
    joy->set_pressure(1.0f);
    EXPECT_EQ(U(joy->as_text()), "InputEventJoypadButton : button_index=3, pressed=true, pressure=1");
}

TEST_F(InputEventMouseJoypadTest, ShortcutMatching) {
    Ref<InputEventMouseButton> stored;
    stored.instance();
    stored->set_button_index(BUTTON_RIGHT);
    stored->set_control(true);
    Ref<InputEventMouseButton> released_with_shift;
    released_with_shift.instance();
    released_with_shift->set_button_index(BUTTON_RIGHT);
    released_with_shift->set_control(true);
    released_with_shift->set_shift(true);
    EXPECT_TRUE(stored->shortcut_match(released_with_shift, false));
    EXPECT_FALSE(stored->shortcut_match(released_with_shift, true));
    released_with_shift->set_button_index(BUTTON_LEFT);
    EXPECT_FALSE(stored->shortcut_match(released_with_shift, false));

    Ref<InputEventJoypadMotion> axis_pos, axis_neg;
    axis_pos.instance();
    axis_neg.instance();
    axis_pos->set_axis_value(0.0f); // zero counts as the positive direction
    axis_neg->set_axis_value(-0.2f);
    EXPECT_TRUE(axis_pos->shortcut_match(axis_neg, false));
    EXPECT_FALSE(axis_pos->shortcut_match(axis_neg, true));

    Ref<InputEventJoypadButton> joy_a, joy_b;
    joy_a.instance();
    joy_b.instance();
    joy_b->set_pressed(true);
    EXPECT_TRUE(joy_a->shortcut_match(joy_b, true));
    joy_b->set_button_index(1);
    EXPECT_FALSE(joy_a->shortcut_match(joy_b, false));
    // Foreign classes and null events never match.
    EXPECT_FALSE(joy_a->shortcut_match(axis_pos, false));
    EXPECT_FALSE(axis_pos->shortcut_match(joy_a, false));
    EXPECT_FALSE(stored->shortcut_match(Ref<InputEvent>(), false));
}

TEST_F(InputEventMouseJoypadTest, MouseEventsTransformPositionButNotGlobalPosition) {
    Ref<InputEventMouseMotion> motion = mouse_motion(2, Vector2(2, 3), Vector2(1, -1), Vector2(4, 0));
    motion->set_global_position(Vector2(50, 60));
    motion->set_alt(true);
    motion->set_device(5);
    motion->set_pressure(0.25f);
    Ref<InputEventMouseMotion> moved = motion->xformed_by(Transform2D(1, 0, 0, 1, 10, 5), Vector2(1, 1));
    EXPECT_EQ(moved->get_position(), Vector2(13, 9));
    EXPECT_EQ(moved->get_global_position(), Vector2(50, 60));
    EXPECT_EQ(moved->get_relative(), Vector2(1, -1));
    EXPECT_EQ(moved->get_speed(), Vector2(4, 0));
    EXPECT_EQ(moved->get_button_mask(), 2);
    EXPECT_TRUE(moved->get_alt());
    EXPECT_EQ(moved->get_device(), 5);
    EXPECT_EQ(moved->get_pressure(), 0.25f);
    Ref<InputEventMouseMotion> scaled = motion->xformed_by(Transform2D(2, 0, 0, 2, 0, 0), Vector2());
    EXPECT_EQ(scaled->get_position(), Vector2(4, 6));
    EXPECT_EQ(scaled->get_relative(), Vector2(2, -2));
    EXPECT_EQ(scaled->get_speed(), Vector2(8, 0));
    EXPECT_EQ(motion->get_position(), Vector2(2, 3));

    Ref<InputEventMouseButton> button;
    button.instance();
    button->set_button_index(BUTTON_MIDDLE);
    button->set_pressed(true);
    button->set_doubleclick(true);
    button->set_factor(0.5f);
    button->set_position(Vector2(1, 1));
    Ref<InputEventMouseButton> b2 = button->xformed_by(Transform2D(2, 0, 0, 2, 10, 0), Vector2());
    EXPECT_NE(b2.ptr(), button.ptr());
    EXPECT_EQ(b2->get_position(), Vector2(12, 2));
    EXPECT_EQ(b2->get_button_index(), BUTTON_MIDDLE);
    EXPECT_TRUE(b2->is_pressed());
    EXPECT_TRUE(b2->is_doubleclick());
    EXPECT_EQ(b2->get_factor(), 0.5f);
}

TEST_F(InputEventMouseJoypadTest, MotionMergesOnlyWithTheSameButtonsAndModifiers) {
    Ref<InputEventMouseMotion> older = mouse_motion(1, Vector2(1, 1), Vector2(1, 0), Vector2(1, 0));
    older->set_pressure(0.5f);
    Ref<InputEventMouseMotion> later = mouse_motion(1, Vector2(4, 1), Vector2(3, 0), Vector2(9, 0));
    later->set_pressure(1.0f);
    later->set_device(7);
    EXPECT_TRUE(older->accumulate(later));
    EXPECT_EQ(older->get_position(), Vector2(4, 1));
    EXPECT_EQ(older->get_global_position(), Vector2(4, 1));
    EXPECT_EQ(older->get_relative(), Vector2(4, 0));
    EXPECT_EQ(older->get_speed(), Vector2(9, 0));
    EXPECT_EQ(older->get_pressure(), 0.5f);
    EXPECT_EQ(older->get_device(), 0);

    Ref<InputEventMouseMotion> other_mask = mouse_motion(2, Vector2(), Vector2(5, 5), Vector2());
    Ref<InputEventMouseMotion> with_shift = mouse_motion(1, Vector2(), Vector2(5, 5), Vector2());
    with_shift->set_shift(true);
    Ref<InputEventMouseButton> button;
    button.instance();
    button->set_button_mask(1);
    const Ref<InputEvent> refused[] = {other_mask, with_shift, button, Ref<InputEvent>()};
    for (const Ref<InputEvent>& e : refused) {
        EXPECT_FALSE(older->accumulate(e));
        EXPECT_EQ(older->get_relative(), Vector2(4, 0));
    }
}
