// The input singleton's action states: events change them through the input
// map, exact matches are remembered, echoes change nothing, and releases
// come from the map, the singleton itself and releasing held input.

#include <gtest/gtest.h>

#include "core/input_map.h"
#include "core/os/keyboard.h"
#include "main/input_default.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/report_catcher.h"

namespace {

Ref<InputEvent> default_key(uint32_t p_scancode, bool p_pressed, bool p_shift = false, bool p_echo = false) {
    Ref<InputEventKey> k;
    k.instance();
    k->set_scancode(p_scancode);
    k->set_pressed(p_pressed);
    k->set_shift(p_shift);
    k->set_echo(p_echo);
    return k;
}

class InputDefaultActionsTest : public orvik::test::ObjectNamesTestBase {
protected:
    InputMap* map = nullptr;
    InputDefault* input = nullptr;

    void SetUp() override {
        ObjectNamesTestBase::SetUp();
        map = memnew(InputMap);
        map->add_action("jump");
        map->action_add_event("jump", default_key(KEY_SPACE, false));
        input = memnew(InputDefault);
        input->set_use_accumulated_input(false);
    }
    void TearDown() override {
        memdelete(input);
        memdelete(map);
    }
};

} // namespace

TEST_F(InputDefaultActionsTest, EventsPressAndReleaseActions) {
    EXPECT_FALSE(input->is_action_pressed("jump"));
    input->parse_input_event(default_key(KEY_SPACE, true));
    EXPECT_TRUE(input->is_action_pressed("jump"));
    EXPECT_TRUE(input->is_action_pressed("jump", true));
    input->parse_input_event(default_key(KEY_SPACE, false, false, false));
    EXPECT_FALSE(input->is_action_pressed("jump"));

    // Held with Shift: pressed, but not by an exact match.
    input->parse_input_event(default_key(KEY_SPACE, true, true));
    EXPECT_TRUE(input->is_action_pressed("jump"));
    EXPECT_FALSE(input->is_action_pressed("jump", true));

    // An echo changes nothing; the singleton and held-input release do.
    input->parse_input_event(default_key(KEY_SPACE, false, false, true));
    EXPECT_TRUE(input->is_action_pressed("jump"));
    input->action_release("jump");
    EXPECT_FALSE(input->is_action_pressed("jump"));
    input->parse_input_event(default_key(KEY_SPACE, true));
    input->release_pressed_events();
    EXPECT_FALSE(input->is_action_pressed("jump"));

    // Erasing the event that holds an action down lets go of it.
    input->parse_input_event(default_key(KEY_SPACE, true));
    map->action_erase_event("jump", default_key(KEY_SPACE, false));
    EXPECT_FALSE(input->is_action_pressed("jump"));
}

TEST_F(InputDefaultActionsTest, MissingActionIsReportedWithASuggestion) {
    orvik::test::ReportCatcher catcher;
    EXPECT_FALSE(input->is_action_pressed("jumb"));
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().error,
              "Condition \"!InputMap::get_singleton()->has_action(p_action)\" is true. Returned: false");
    EXPECT_EQ(catcher.last().message, "The InputMap action \"jumb\" doesn't exist. Did you mean \"jump\"?");
}
