#include <gtest/gtest.h>

#include "core/class_db.h"
#include "core/os/input_event.h"
#include "core/os/input_event_action.h"
#include "core/os/input_event_gesture.h"
#include "core/os/input_event_midi.h"
#include "core/os/input_event_screen.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/string_text.h"

namespace {

using orvik::test::U;

class InputEventScreenGestureTest : public orvik::test::ObjectNamesTestBase {};

Ref<InputEventScreenDrag> screen_drag(int p_index, Vector2 p_pos, Vector2 p_rel, Vector2 p_speed) {
    Ref<InputEventScreenDrag> d;
    d.instance();
    d->set_index(p_index);
    d->set_position(p_pos);
    d->set_relative(p_rel);
    d->set_speed(p_speed);
    return d;
}

const Transform2D gesture_scale2_move10(2, 0, 0, 2, 10, 0);

} // namespace

TEST_F(InputEventScreenGestureTest, TextForms) {
    Ref<InputEventScreenTouch> touch;
    touch.instance();
    touch->set_position(Vector2(10, 20));
    Ref<InputEventPanGesture> pan;
    pan.instance();
    pan->set_delta(Vector2(0, -3));
    pan->set_position(Vector2(100, 50));
    Ref<InputEventMagnifyGesture> magnify;
    magnify.instance();
    magnify->set_factor(1.5f);
    Ref<InputEventMIDI> midi;
    midi.instance();
    midi->set_channel(15);
    midi->set_message(11);
    midi->set_pitch(60);
    Ref<InputEvent> bare;
    bare.instance();
    Ref<InputEventGesture> gesture;
    gesture.instance();

    EXPECT_EQ(U(touch->as_text()), "InputEventScreenTouch : index=0, pressed=false, position=(10, 20)");
    EXPECT_EQ(U(screen_drag(2, Vector2(1.25f, 0), Vector2(-1, 0.5f), Vector2(3, 4))->as_text()),
              "InputEventScreenDrag : index=2, position=(1.25, 0), relative=(-1, 0.5), speed=(3, 4)");
    EXPECT_EQ(U(pan->as_text()), "InputEventPanGesture : delta=(0, -3), position=(100, 50)");
    EXPECT_EQ(U(magnify->as_text()), "InputEventMagnifyGesture : factor=1.5, position=(0, 0)");
    EXPECT_EQ(U(midi->as_text()), "InputEventMIDI : channel=(15), message=(11)");
    EXPECT_EQ(U(bare->as_text()), "");
    EXPECT_EQ(U(gesture->as_text()), "");
}

TEST_F(InputEventScreenGestureTest, TouchEventsTransformIntoNewCopies) {
    Ref<InputEventScreenTouch> touch;
    touch.instance();
    touch->set_device(4);
    touch->set_index(3);
    touch->set_pressed(true);
    touch->set_position(Vector2(1, 2));
    Ref<InputEventScreenTouch> moved = touch->xformed_by(Transform2D(), Vector2(5, 5));
    ASSERT_TRUE(moved.is_valid());
    EXPECT_NE(moved.ptr(), touch.ptr());
    EXPECT_EQ(moved->get_position(), Vector2(6, 7));
    EXPECT_EQ(moved->get_index(), 3);
    EXPECT_TRUE(moved->is_pressed());
    EXPECT_EQ(moved->get_device(), 4);
    EXPECT_EQ(touch->get_position(), Vector2(1, 2));

    Ref<InputEventScreenDrag> drag = screen_drag(1, Vector2(1, 1), Vector2(1, -1), Vector2(3, 0));
    Ref<InputEventScreenDrag> translated = drag->xformed_by(Transform2D(1, 0, 0, 1, 7, 7), Vector2());
    EXPECT_EQ(translated->get_position(), Vector2(8, 8));
    EXPECT_EQ(translated->get_relative(), Vector2(1, -1));
    EXPECT_EQ(translated->get_speed(), Vector2(3, 0));
    Ref<InputEventScreenDrag> scaled = drag->xformed_by(gesture_scale2_move10, Vector2());
    EXPECT_EQ(scaled->get_position(), Vector2(12, 2));
    EXPECT_EQ(scaled->get_relative(), Vector2(2, -2));
    EXPECT_EQ(scaled->get_speed(), Vector2(6, 0));
}

TEST_F(InputEventScreenGestureTest, GesturesMoveTheirPositionAndKeepTheRest) {
    Ref<InputEventPanGesture> pan;
    pan.instance();
    pan->set_position(Vector2(1, 1));
    pan->set_delta(Vector2(0, -3));
    pan->set_shift(true);
    pan->set_device(2);
    Ref<InputEventPanGesture> pan2 = pan->xformed_by(gesture_scale2_move10, Vector2());
    EXPECT_EQ(pan2->get_position(), Vector2(12, 2));
    EXPECT_EQ(pan2->get_delta(), Vector2(0, -3));
    EXPECT_TRUE(pan2->get_shift());
    EXPECT_EQ(pan2->get_device(), 2);

    Ref<InputEventMagnifyGesture> magnify;
    magnify.instance();
    EXPECT_EQ(magnify->get_factor(), 1.0f);
    magnify->set_factor(0.5f);
    magnify->set_control(true);
    magnify->set_metakey(true);
    magnify->set_device(9);
    Ref<InputEventMagnifyGesture> magnify2 = magnify->xformed_by(Transform2D(), Vector2(3, 4));
    EXPECT_NE(magnify2.ptr(), magnify.ptr());
    EXPECT_EQ(magnify2->get_position(), Vector2(3, 4));
    EXPECT_EQ(magnify2->get_factor(), 0.5f);
    EXPECT_TRUE(magnify2->get_control());
    EXPECT_TRUE(magnify2->get_metakey());
    EXPECT_FALSE(magnify2->get_alt());
    EXPECT_EQ(magnify2->get_device(), 9);
}

TEST_F(InputEventScreenGestureTest, EventsWithoutPositionsAreTheirOwnTransform) {
    Ref<InputEventKey> key;
    key.instance();
    Ref<InputEventJoypadButton> joy;
    joy.instance();
    Ref<InputEventAction> action;
    action.instance();
    Ref<InputEventMIDI> midi;
    midi.instance();
    const Ref<InputEvent> events[] = {key, joy, action, midi};
    for (const Ref<InputEvent>& e : events) {
        EXPECT_EQ(e->xformed_by(gesture_scale2_move10, Vector2(1, 1)).ptr(), e.ptr()) << U(e->get_class());
        EXPECT_FALSE(e->accumulate(e));
    }
}

TEST_F(InputEventScreenGestureTest, DragAccumulatesOnlyTheSameFinger) {
    Ref<InputEventScreenDrag> older = screen_drag(1, Vector2(1, 1), Vector2(1, 0), Vector2());
    EXPECT_TRUE(older->accumulate(screen_drag(1, Vector2(3, 1), Vector2(2, 0), Vector2(4, 0))));
    EXPECT_EQ(older->get_position(), Vector2(3, 1));
    EXPECT_EQ(older->get_relative(), Vector2(3, 0));
    EXPECT_EQ(older->get_speed(), Vector2(4, 0));

    Ref<InputEventScreenTouch> touch;
    touch.instance();
    touch->set_index(1);
    const Ref<InputEvent> refused[] = {screen_drag(2, Vector2(9, 9), Vector2(9, 9), Vector2(9, 9)), touch,
                                       Ref<InputEvent>()};
    for (const Ref<InputEvent>& e : refused) {
        EXPECT_FALSE(older->accumulate(e));
        EXPECT_EQ(older->get_position(), Vector2(3, 1));
        EXPECT_EQ(older->get_relative(), Vector2(3, 0));
    }
    // A touch event does not merge even with a drag of its own finger.
    EXPECT_FALSE(touch->accumulate(screen_drag(1, Vector2(), Vector2(), Vector2())));
}
