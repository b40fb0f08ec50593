#include "tests/platform/x11/x11_os_fixture.h"

#include "core/os/keyboard.h"
#include "tests/core/report_catcher.h"
#include "tests/support/child_process.h"

using namespace orvik::test;


TEST_F(X11OSTest, XkbLayoutsGiveCountNamesAndLanguages) {
    if (!have_program("setxkbmap")) GTEST_SKIP() << "setxkbmap missing";
    open();
    ASSERT_EQ(run_command("setxkbmap -layout us,de"), 0);
    EXPECT_EQ(os->keyboard_get_layout_count(), 2);
    EXPECT_EQ(os->keyboard_get_layout_language(0), "us");
    EXPECT_EQ(os->keyboard_get_layout_language(1), "de");
    EXPECT_FALSE(os->keyboard_get_layout_name(1).empty());

    os->keyboard_set_current_layout(1);
    XSync(os->get_display_connection(), False);
    EXPECT_EQ(os->keyboard_get_current_layout(), 1);

    ReportCatcher catcher;
    EXPECT_EQ(os->keyboard_get_layout_name(5), "");
    EXPECT_TRUE(catcher.has_message_containing("Index 5is out of bounds (2).") ||
                catcher.has_error("Index 5is out of bounds (2)."));
    os->keyboard_set_current_layout(7);
    EXPECT_EQ(os->keyboard_get_current_layout(), 1);
}

TEST_F(X11OSTest, LatinVariantAndPhysicalKeysFollowTheFirstLayout) {
    if (!have_program("setxkbmap")) GTEST_SKIP() << "setxkbmap missing";
    ASSERT_EQ(run_command("setxkbmap -layout us -variant dvorak"), 0);
    open();
    EXPECT_EQ(os->get_latin_keyboard_variant(), OS::LATIN_KEYBOARD_DVORAK);
    // The key where Q sits gives an apostrophe on Dvorak; modifier bits pass through.
    EXPECT_EQ(os->keyboard_get_scancode_from_physical(KEY_Q), uint32_t(KEY_APOSTROPHE));
    EXPECT_EQ(os->keyboard_get_scancode_from_physical(KEY_Q | KEY_MASK_SHIFT),
              uint32_t(KEY_APOSTROPHE | KEY_MASK_SHIFT));
    ASSERT_EQ(run_command("setxkbmap -layout de"), 0);
    EXPECT_EQ(os->get_latin_keyboard_variant(), OS::LATIN_KEYBOARD_QWERTY);
    ASSERT_EQ(run_command("setxkbmap -layout us"), 0);
    EXPECT_EQ(os->get_latin_keyboard_variant(), OS::LATIN_KEYBOARD_QWERTY);
}
