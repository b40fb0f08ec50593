// Keyboard layouts as XKB describes them: the groups, their names and
// languages, the Latin variant of the first layout, and the key a physical
// key gives in the first group.
#include "core/error_macros.h"
#include "core/os/keyboard.h"
#include "platform/x11/os_x11.h"
#include "platform/x11/key_mapping_x11.h"

// X11 headers define names (CursorShape, Status...) that clash with the engine's, so they come last.
#include <X11/XKBlib.h>

namespace {

// The description of the keyboard with the parts asked for; null when it
// cannot be read. Freed with XkbFreeKeyboard.
XkbDescRec* read_keyboard_description(Display* p_display, unsigned int p_names) {
    XkbDescRec* xkbdesc = XkbAllocKeyboard();
    if (!xkbdesc) return nullptr;
    xkbdesc->dpy = p_display;
    XkbGetControls(p_display, XkbAllControlsMask, xkbdesc);
    if (XkbGetNames(p_display, p_names, xkbdesc) != Success) {
        XkbFreeKeyboard(xkbdesc, 0, true);
        return nullptr;
    }
    return xkbdesc;
}

int layout_count_of(const XkbDescRec* p_desc) {
    if (p_desc->ctrls) return int(p_desc->ctrls->num_groups);
    int count = 0;
    while (count < XkbNumKbdGroups && p_desc->names->groups[count] != None) count++;
    return count;
}

} // namespace

int OS_X11::keyboard_get_layout_count() const {
    XkbDescRec* xkbdesc = read_keyboard_description(display_connection, XkbSymbolsNameMask | XkbGroupNamesMask);
    if (!xkbdesc) return 0;
    int count = layout_count_of(xkbdesc);
    XkbFreeKeyboard(xkbdesc, 0, true);
    return count;
}

int OS_X11::keyboard_get_current_layout() const {
    XkbStateRec state;
    XkbGetState(display_connection, XkbUseCoreKbd, &state);
    return int(state.group);
}

void OS_X11::keyboard_set_current_layout(int p_index) {
    ERR_FAIL_INDEX(p_index, keyboard_get_layout_count());
    XkbLockGroup(display_connection, XkbUseCoreKbd, unsigned(p_index));
}

String OS_X11::keyboard_get_layout_name(int p_index) const {
    XkbDescRec* xkbdesc = read_keyboard_description(display_connection, XkbSymbolsNameMask | XkbGroupNamesMask);
    if (!xkbdesc) return String();
    String ret;
    int count = layout_count_of(xkbdesc);
    if (p_index >= 0 && p_index < count) {
        ret = get_atom_name(xkbdesc->names->groups[p_index]);
    } else {
        ERR_PRINT("Index " + itos(p_index) + "is out of bounds (" + itos(count) + ").");
    }
    XkbFreeKeyboard(xkbdesc, 0, true);
    return ret;
}

String OS_X11::keyboard_get_layout_language(int p_index) const {
    XkbDescRec* xkbdesc = read_keyboard_description(display_connection, XkbSymbolsNameMask | XkbGroupNamesMask);
    if (!xkbdesc) return String();
    String ret;
    int count = layout_count_of(xkbdesc);
    if (xkbdesc->names->symbols != None) {
        // For example "pc+us+de+inet(evdev)": the layouts follow the model.
        Vector<String> parts = get_atom_name(xkbdesc->names->symbols).split("+", true);
        if (p_index >= 0 && p_index < count) {
            ret = p_index + 1 < parts.size() ? parts[p_index + 1] : String("en");
        } else {
            ERR_PRINT("Index " + itos(p_index) + "is out of bounds (" + itos(count) + ").");
        }
    }
    XkbFreeKeyboard(xkbdesc, 0, true);
    return ret.substr(0, 2);
}

OS::LatinKeyboardVariant OS_X11::get_latin_keyboard_variant() const {
    XkbDescRec* xkbdesc = XkbAllocKeyboard();
    ERR_FAIL_COND_V(!xkbdesc, LATIN_KEYBOARD_QWERTY);
    XkbGetNames(display_connection, XkbSymbolsNameMask, xkbdesc);
    if (xkbdesc->names == nullptr || xkbdesc->names->symbols == None) {
        XkbFreeKeyboard(xkbdesc, 0, true);
        ERR_FAIL_V(LATIN_KEYBOARD_QWERTY);
    }
    Vector<String> info = get_atom_name(xkbdesc->names->symbols).split("+", true);
    XkbFreeKeyboard(xkbdesc, 0, true);
    ERR_FAIL_INDEX_V(1, info.size(), LATIN_KEYBOARD_QWERTY);
    const String& layout = info[1];
    if (layout.find("colemak") != -1) return LATIN_KEYBOARD_COLEMAK;
    if (layout.find("qwertz") != -1) return LATIN_KEYBOARD_QWERTZ;
    if (layout.find("azerty") != -1) return LATIN_KEYBOARD_AZERTY;
    if (layout.find("qzerty") != -1) return LATIN_KEYBOARD_QZERTY;
    if (layout.find("dvorak") != -1) return LATIN_KEYBOARD_DVORAK;
    if (layout.find("neo") != -1) return LATIN_KEYBOARD_NEO;
    return LATIN_KEYBOARD_QWERTY;
}

uint32_t OS_X11::keyboard_get_scancode_from_physical(uint32_t p_scancode) const {
    unsigned int keycode = KeyMappingX11::get_xlibcode(p_scancode & KEY_CODE_MASK);
    KeySym xkeysym = XkbKeycodeToKeysym(display_connection, KeyCode(keycode), 0, 0);
    if (xkeysym >= 'a' && xkeysym <= 'z') xkeysym -= ('a' - 'A');
    unsigned int key = KeyMappingX11::get_keycode(xkeysym);
    if (key == 0) return p_scancode;
    return key | (p_scancode & KEY_MODIFIER_MASK);
}
