#include <gtest/gtest.h>

#include "core/os/keyboard.h"
#include "platform/x11/key_mapping_x11.h"

#include <X11/keysym.h>

TEST(KeyMappingX11, KeysymToUnicode) {
    struct Case {
        KeySym keysym;
        unsigned int unicode;
    };
    const Case cases[] = {
        {0x41, 0x41},        {0xE9, 0xE9},         {0x1A1, 0x104},      {0x6C1, 0x430},   {0x7C1, 0x391},
        {0xAA1, 0x2003},     {0xBA3, 0x3C},        {0x13BC, 0x152},     {0x20AC, 0x20AC}, {0x1000E01, 0xE01},
        {XK_KP_5, 0x35},     {XK_KP_Multiply, 0x2A}, {XK_Shift_L, 0},    {0x7FFF, 0},      {0x1F, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyMappingX11::get_unicode_from_keysym(c.keysym), c.unicode) << std::hex << c.keysym;
}

TEST(KeyMappingX11, UnicodeToKeysym) {
    struct Case {
        unsigned int unicode;
        KeySym keysym;
    };
    const Case cases[] = {
        {0x41, 0x41}, {0x104, 0x1A1}, {0x430, 0x6C1}, {0x391, 0x7C1}, {0x152, 0x13BC}, {0x20AC, 0x20AC},
        // Code points without a legacy keysym get the X Unicode keysym.
        {0x1F600, 0x101F600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyMappingX11::get_keysym_from_unicode(c.unicode), c.keysym) << std::hex << c.unicode;
}

TEST(KeyMappingX11, KeysymsAndKeycodesToEngineKeys) {
    EXPECT_EQ(KeyMappingX11::get_keycode(XK_Escape), unsigned(KEY_ESCAPE));
    EXPECT_EQ(KeyMappingX11::get_keycode(XK_ISO_Left_Tab), unsigned(KEY_BACKTAB));
    EXPECT_EQ(KeyMappingX11::get_keycode(XK_KP_Page_Up), unsigned(KEY_KP_9));
    EXPECT_EQ(KeyMappingX11::get_keycode('a'), unsigned('a'));
    EXPECT_EQ(KeyMappingX11::get_keycode(XK_Greek_alpha), 0u);
    EXPECT_EQ(KeyMappingX11::get_keysym(KEY_PAGEUP), KeySym(XK_Prior));
    EXPECT_EQ(KeyMappingX11::get_scancode(38), unsigned(KEY_A));
    EXPECT_EQ(KeyMappingX11::get_scancode(62), unsigned(KEY_SHIFT));
    EXPECT_EQ(KeyMappingX11::get_scancode(250), unsigned(KEY_UNKNOWN));
    // The first row of a key wins: the left Shift.
    EXPECT_EQ(KeyMappingX11::get_xlibcode(KEY_SHIFT), 50u);
    EXPECT_EQ(KeyMappingX11::get_xlibcode(KEY_F13), 0u);
}
