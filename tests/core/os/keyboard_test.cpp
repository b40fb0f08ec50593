#include "core/os/keyboard.h"

#include <gtest/gtest.h>

#include "tests/core/string_text.h"

namespace {

using orvik::test::u8;

TEST(Keyboard, NamesOfCodes) {
    struct Case {
        uint32_t code;
        const char* text;
    } cases[] = {
        {0x41, "A"},
        {0x61, "a"}, // no row: the character itself
        {0x1000001, "Escape"},
        {KEY_MASK_META | KEY_MASK_ALT | KEY_SHIFT, "Alt+Meta+Shift"},
        {KEY_MASK_CTRL | KEY_MASK_SHIFT | 0x41, "Shift+Control+A"},
        {KEY_MASK_KPAD | KEY_MASK_GROUP_SWITCH | 0x41, "A"},
        {KEY_KP_5, "Kp 5"},
        {0xff, "Ydiaeresis"},
    };
    for (const Case& c : cases) EXPECT_EQ(u8(keycode_get_string(c.code)), c.text) << c.code;
    EXPECT_STREQ(find_keycode_name(KEY_OPENURL), "");
    EXPECT_EQ(keycode_get_string(KEY_OPENURL).length(), 1);
    EXPECT_EQ(keycode_get_string(0).length(), 0);
}

TEST(Keyboard, CodesOfNamesIgnoreCase) {
    EXPECT_EQ(find_keycode("escape"), 0x1000001);
    EXPECT_EQ(find_keycode("ESCAPE"), 0x1000001);
    EXPECT_EQ(find_keycode("kp enter"), 0x1000006);
    EXPECT_EQ(find_keycode("AcircumFlex"), 0xc2);
    EXPECT_EQ(find_keycode("Control+A"), 0);
    EXPECT_EQ(find_keycode("Esc"), 0);
    EXPECT_EQ(find_keycode(""), 0);
}

TEST(Keyboard, TableAndCharacterKeys) {
    ASSERT_EQ(keycode_get_count(), 241);
    EXPECT_STREQ(keycode_get_name_by_index(0), "Escape");
    EXPECT_STREQ(keycode_get_name_by_index(240), "Ydiaeresis");
    EXPECT_EQ(keycode_get_value_by_index(43), KEY_KP_MULTIPLY); // the keypad run follows F16
    // Every name finds its own row back, so no name is listed twice.
    for (int i = 0; i < keycode_get_count(); i++) {
        EXPECT_EQ(find_keycode(keycode_get_name_by_index(i)), keycode_get_value_by_index(i)) << i;
    }
    EXPECT_FALSE(keycode_has_unicode(KEY_ESCAPE));
    EXPECT_FALSE(keycode_has_unicode(KEY_DIRECTION_R));
    EXPECT_FALSE(keycode_has_unicode(KEY_BACK));
    EXPECT_FALSE(keycode_has_unicode(KEY_LAUNCHF));
    EXPECT_TRUE(keycode_has_unicode(KEY_KP_5));
    EXPECT_TRUE(keycode_has_unicode(SPKEY + 0x34));
    EXPECT_TRUE(keycode_has_unicode(0x41));
}

} // namespace
