#pragma once

// Translations between X keysyms, X keycodes, engine key codes and Unicode.

#include <cstdint>


// X11 headers define names (CursorShape, Status...) that clash with the engine's, so they come last.
#include <X11/X.h>

class KeyMappingX11 {
public:
    // Engine key of a keysym (keysyms below 256 are their own key); 0 when none.
    static unsigned int get_keycode(KeySym p_keysym);
    static KeySym get_keysym(unsigned int p_code);
    // Engine key of an X keycode (evdev numbering); KEY_UNKNOWN when none.
    static unsigned int get_scancode(unsigned int p_code);
    static unsigned int get_xlibcode(unsigned int p_keycode);
    // Code point of a keysym; 0 when it has none.
    static unsigned int get_unicode_from_keysym(KeySym p_keysym);
    static KeySym get_keysym_from_unicode(unsigned int p_unicode);
};
