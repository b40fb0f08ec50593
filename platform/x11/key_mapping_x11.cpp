#include "platform/x11/key_mapping_x11.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include "core/os/keyboard.h"

namespace {

struct KeysymKey {
    KeySym keysym;
    unsigned int keycode;
};

struct KeycodeKey {
    unsigned int keycode;
    unsigned int xkeycode;
};

struct KeysymUnicode {
    KeySym keysym;
    unsigned int unicode;
};

#include "key_mapping_x11_unicode.gen.inc"

// clang-format off
const KeysymKey _xkeysym_to_keycode[] = {
    {XK_Escape, KEY_ESCAPE}, {XK_Tab, KEY_TAB}, {XK_ISO_Left_Tab, KEY_BACKTAB}, {XK_BackSpace, KEY_BACKSPACE},
    {XK_Return, KEY_ENTER}, {XK_Insert, KEY_INSERT}, {XK_Delete, KEY_DELETE}, {XK_Clear, KEY_DELETE},
    {XK_Pause, KEY_PAUSE}, {XK_Print, KEY_PRINT}, {XK_Home, KEY_HOME}, {XK_End, KEY_END}, {XK_Left, KEY_LEFT},
    {XK_Up, KEY_UP}, {XK_Right, KEY_RIGHT}, {XK_Down, KEY_DOWN}, {XK_Prior, KEY_PAGEUP}, {XK_Next, KEY_PAGEDOWN},
    {XK_Shift_L, KEY_SHIFT}, {XK_Shift_R, KEY_SHIFT}, {XK_Shift_Lock, KEY_SHIFT}, {XK_Control_L, KEY_CONTROL},
    {XK_Control_R, KEY_CONTROL}, {XK_Meta_L, KEY_META}, {XK_Meta_R, KEY_META}, {XK_Alt_L, KEY_ALT},
    {XK_Alt_R, KEY_ALT}, {XK_Caps_Lock, KEY_CAPSLOCK}, {XK_Num_Lock, KEY_NUMLOCK}, {XK_Scroll_Lock, KEY_SCROLLLOCK},
    {XK_Super_L, KEY_SUPER_L}, {XK_Super_R, KEY_SUPER_R}, {XK_Menu, KEY_MENU}, {XK_Hyper_L, KEY_HYPER_L},
    {XK_Hyper_R, KEY_HYPER_R}, {XK_Help, KEY_HELP}, {XK_KP_Space, KEY_SPACE}, {XK_KP_Tab, KEY_TAB},
    {XK_KP_Enter, KEY_KP_ENTER}, {XK_Home, KEY_HOME}, {XK_Left, KEY_LEFT}, {XK_Up, KEY_UP}, {XK_Right, KEY_RIGHT},
    {XK_Down, KEY_DOWN}, {XK_Prior, KEY_PAGEUP}, {XK_Next, KEY_PAGEDOWN}, {XK_End, KEY_END}, {XK_Begin, KEY_CLEAR},
    {XK_Insert, KEY_INSERT}, {XK_Delete, KEY_DELETE}, {XK_KP_Decimal, KEY_KP_PERIOD}, {XK_KP_Delete, KEY_KP_PERIOD},
    {XK_KP_Multiply, KEY_KP_MULTIPLY}, {XK_KP_Divide, KEY_KP_DIVIDE}, {XK_KP_Subtract, KEY_KP_SUBTRACT},
    {XK_KP_Add, KEY_KP_ADD}, {XK_KP_0, KEY_KP_0}, {XK_KP_1, KEY_KP_1}, {XK_KP_2, KEY_KP_2}, {XK_KP_3, KEY_KP_3},
    {XK_KP_4, KEY_KP_4}, {XK_KP_5, KEY_KP_5}, {XK_KP_6, KEY_KP_6}, {XK_KP_7, KEY_KP_7}, {XK_KP_8, KEY_KP_8},
    {XK_KP_9, KEY_KP_9}, {XK_KP_Insert, KEY_KP_0}, {XK_KP_End, KEY_KP_1}, {XK_KP_Down, KEY_KP_2},
    {XK_KP_Page_Down, KEY_KP_3}, {XK_KP_Left, KEY_KP_4}, {XK_KP_Begin, KEY_KP_5}, {XK_KP_Right, KEY_KP_6},
    {XK_KP_Home, KEY_KP_7}, {XK_KP_Up, KEY_KP_8}, {XK_KP_Page_Up, KEY_KP_9}, {XK_F1, KEY_F1}, {XK_F2, KEY_F2},
    {XK_F3, KEY_F3}, {XK_F4, KEY_F4}, {XK_F5, KEY_F5}, {XK_F6, KEY_F6}, {XK_F7, KEY_F7}, {XK_F8, KEY_F8},
    {XK_F9, KEY_F9}, {XK_F10, KEY_F10}, {XK_F11, KEY_F11}, {XK_F12, KEY_F12}, {XK_F13, KEY_F13}, {XK_F14, KEY_F14},
    {XK_F15, KEY_F15}, {XK_F16, KEY_F16},
    {XF86XK_Back, KEY_BACK}, {XF86XK_Forward, KEY_FORWARD}, {XF86XK_Stop, KEY_STOP}, {XF86XK_Refresh, KEY_REFRESH},
    {XF86XK_Favorites, KEY_FAVORITES}, {XF86XK_AudioMedia, KEY_LAUNCHMEDIA}, {XF86XK_OpenURL, KEY_OPENURL},
    {XF86XK_HomePage, KEY_HOMEPAGE}, {XF86XK_Search, KEY_SEARCH}, {XF86XK_AudioLowerVolume, KEY_VOLUMEDOWN},
    {XF86XK_AudioMute, KEY_VOLUMEMUTE}, {XF86XK_AudioRaiseVolume, KEY_VOLUMEUP}, {XF86XK_AudioPlay, KEY_MEDIAPLAY},
    {XF86XK_AudioStop, KEY_MEDIASTOP}, {XF86XK_AudioPrev, KEY_MEDIAPREVIOUS}, {XF86XK_AudioNext, KEY_MEDIANEXT},
    {XF86XK_AudioRecord, KEY_MEDIARECORD}, {XF86XK_Mail, KEY_LAUNCHMAIL}, {XF86XK_MyComputer, KEY_LAUNCH0},
    {XF86XK_Calculator, KEY_LAUNCH1}, {XF86XK_Standby, KEY_STANDBY}, {XF86XK_Launch0, KEY_LAUNCH2},
    {XF86XK_Launch1, KEY_LAUNCH3}, {XF86XK_Launch2, KEY_LAUNCH4}, {XF86XK_Launch3, KEY_LAUNCH5},
    {XF86XK_Launch4, KEY_LAUNCH6}, {XF86XK_Launch5, KEY_LAUNCH7}, {XF86XK_Launch6, KEY_LAUNCH8},
    {XF86XK_Launch7, KEY_LAUNCH9}, {XF86XK_Launch8, KEY_LAUNCHA}, {XF86XK_Launch9, KEY_LAUNCHB},
    {XF86XK_LaunchA, KEY_LAUNCHC}, {XF86XK_LaunchB, KEY_LAUNCHD}, {XF86XK_LaunchC, KEY_LAUNCHE},
    {XF86XK_LaunchD, KEY_LAUNCHF},
    {0, 0},
};

// X keycodes as an evdev-based X server numbers the keys.
const KeycodeKey _scancode_to_keycode[] = {
    {KEY_ESCAPE, 9}, {KEY_1, 10}, {KEY_2, 11}, {KEY_3, 12}, {KEY_4, 13}, {KEY_5, 14}, {KEY_6, 15}, {KEY_7, 16},
    {KEY_8, 17}, {KEY_9, 18}, {KEY_0, 19}, {KEY_MINUS, 20}, {KEY_EQUAL, 21}, {KEY_BACKSPACE, 22}, {KEY_TAB, 23},
    {KEY_Q, 24}, {KEY_W, 25}, {KEY_E, 26}, {KEY_R, 27}, {KEY_T, 28}, {KEY_Y, 29}, {KEY_U, 30}, {KEY_I, 31},
    {KEY_O, 32}, {KEY_P, 33}, {KEY_BRACELEFT, 34}, {KEY_BRACERIGHT, 35}, {KEY_ENTER, 36}, {KEY_CONTROL, 37},
    {KEY_A, 38}, {KEY_S, 39}, {KEY_D, 40}, {KEY_F, 41}, {KEY_G, 42}, {KEY_H, 43}, {KEY_J, 44}, {KEY_K, 45},
    {KEY_L, 46}, {KEY_SEMICOLON, 47}, {KEY_APOSTROPHE, 48}, {KEY_QUOTELEFT, 49}, {KEY_SHIFT, 50},
    {KEY_BACKSLASH, 51}, {KEY_Z, 52}, {KEY_X, 53}, {KEY_C, 54}, {KEY_V, 55}, {KEY_B, 56}, {KEY_N, 57},
    {KEY_M, 58}, {KEY_COMMA, 59}, {KEY_PERIOD, 60}, {KEY_SLASH, 61}, {KEY_SHIFT, 62}, {KEY_KP_MULTIPLY, 63},
    {KEY_ALT, 64}, {KEY_SPACE, 65}, {KEY_CAPSLOCK, 66}, {KEY_F1, 67}, {KEY_F2, 68}, {KEY_F3, 69}, {KEY_F4, 70},
    {KEY_F5, 71}, {KEY_F6, 72}, {KEY_F7, 73}, {KEY_F8, 74}, {KEY_F9, 75}, {KEY_F10, 76}, {KEY_NUMLOCK, 77},
    {KEY_SCROLLLOCK, 78}, {KEY_KP_7, 79}, {KEY_KP_8, 80}, {KEY_KP_9, 81}, {KEY_KP_SUBTRACT, 82}, {KEY_KP_4, 83},
    {KEY_KP_5, 84}, {KEY_KP_6, 85}, {KEY_KP_ADD, 86}, {KEY_KP_1, 87}, {KEY_KP_2, 88}, {KEY_KP_3, 89},
    {KEY_KP_0, 90}, {KEY_KP_PERIOD, 91}, {KEY_F11, 95}, {KEY_F12, 96}, {KEY_KP_ENTER, 104}, {KEY_CONTROL, 105},
    {KEY_KP_DIVIDE, 106}, {KEY_PRINT, 107}, {KEY_ALT, 108}, {KEY_ENTER, 109}, {KEY_HOME, 110}, {KEY_UP, 111},
    {KEY_PAGEUP, 112}, {KEY_LEFT, 113}, {KEY_RIGHT, 114}, {KEY_END, 115}, {KEY_DOWN, 116}, {KEY_PAGEDOWN, 117},
    {KEY_INSERT, 118}, {KEY_DELETE, 119}, {KEY_VOLUMEMUTE, 121}, {KEY_VOLUMEDOWN, 122}, {KEY_VOLUMEUP, 123},
    {KEY_PAUSE, 127}, {KEY_SUPER_L, 133}, {KEY_SUPER_R, 134}, {KEY_MENU, 135},
    {KEY_UNKNOWN, 0},
};
// clang-format on

constexpr int XKEYSYM_TO_UNICODE_ROWS = int(sizeof(_xkeysym_to_unicode) / sizeof(_xkeysym_to_unicode[0])) - 1;
constexpr int UNICODE_TO_XKEYSYM_ROWS = int(sizeof(_unicode_to_xkeysym) / sizeof(_unicode_to_xkeysym[0]));

} // namespace

unsigned int KeyMappingX11::get_keycode(KeySym p_keysym) {
    if (p_keysym < 0x100) return unsigned(p_keysym);
    for (int idx = 0; _xkeysym_to_keycode[idx].keysym != 0; idx++)
        if (_xkeysym_to_keycode[idx].keysym == p_keysym) return _xkeysym_to_keycode[idx].keycode;
    return 0;
}

KeySym KeyMappingX11::get_keysym(unsigned int p_code) {
    if (p_code < 0x100) return p_code;
    for (int idx = 0; _xkeysym_to_keycode[idx].keysym != 0; idx++)
        if (_xkeysym_to_keycode[idx].keycode == p_code) return _xkeysym_to_keycode[idx].keysym;
    return 0;
}

unsigned int KeyMappingX11::get_scancode(unsigned int p_code) {
    for (int idx = 0; _scancode_to_keycode[idx].keycode != KEY_UNKNOWN; idx++)
        if (_scancode_to_keycode[idx].xkeycode == p_code) return _scancode_to_keycode[idx].keycode;
    return KEY_UNKNOWN;
}

unsigned int KeyMappingX11::get_xlibcode(unsigned int p_keycode) {
    for (int idx = 0; _scancode_to_keycode[idx].keycode != KEY_UNKNOWN; idx++)
        if (_scancode_to_keycode[idx].keycode == p_keycode) return _scancode_to_keycode[idx].xkeycode;
    return 0;
}

unsigned int KeyMappingX11::get_unicode_from_keysym(KeySym p_keysym) {
    // Latin 1 keysyms are their own code point.
    if ((p_keysym >= 0x20 && p_keysym <= 0x7E) || (p_keysym >= 0xA0 && p_keysym <= 0xFF)) return unsigned(p_keysym);
    // Keypad symbols and digits sit 0xFF80 above their ASCII character.
    if (p_keysym >= 0xFFAA && p_keysym <= 0xFFB9) return unsigned(p_keysym - 0xFF80);
    // Unicode keysyms carry the code point in their low 24 bits.
    if ((p_keysym & 0xFF000000) == 0x01000000) return unsigned(p_keysym & 0x00FFFFFF);
    int low = 0;
    int high = XKEYSYM_TO_UNICODE_ROWS;
    while (high >= low) {
        int middle = (low + high) / 2;
        if (middle >= XKEYSYM_TO_UNICODE_ROWS) break;
        if (_xkeysym_to_unicode[middle].keysym == p_keysym) return _xkeysym_to_unicode[middle].unicode;
        if (p_keysym > _xkeysym_to_unicode[middle].keysym)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return 0;
}

KeySym KeyMappingX11::get_keysym_from_unicode(unsigned int p_unicode) {
    if ((p_unicode >= 0x20 && p_unicode <= 0x7E) || (p_unicode >= 0xA0 && p_unicode <= 0xFF)) return p_unicode;
    int low = 0;
    int high = UNICODE_TO_XKEYSYM_ROWS - 1;
    while (high >= low) {
        int middle = (low + high) / 2;
        if (_unicode_to_xkeysym[middle].unicode == p_unicode) {
            // A code point given for two keysyms answers with the first.
            while (middle > 0 && _unicode_to_xkeysym[middle - 1].unicode == p_unicode) middle--;
            return _unicode_to_xkeysym[middle].keysym;
        }
        if (p_unicode > _unicode_to_xkeysym[middle].unicode)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // The X Unicode keysym.
    return p_unicode | 0x01000000;
}
