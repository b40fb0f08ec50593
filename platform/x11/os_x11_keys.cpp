// Key events: logical and physical key, the character, echo pairing of
// auto-repeat, composed text from the input method, and the input-method
// controls.
#include <cstdlib>

#include "core/error_macros.h"
#include "core/os/keyboard.h"
#include "main/input_default.h"
#include "platform/x11/os_x11.h"
#include "platform/x11/key_mapping_x11.h"

// X11 headers define names (CursorShape, Status...) that clash with the engine's, so they come last.
#include <X11/XKBlib.h>

namespace {

// A release and a press closer together than this are X's auto-repeat.
constexpr Time KEY_ECHO_WINDOW_MS = 5;

unsigned int upper_latin(unsigned int p_keycode) {
    return (p_keycode >= 'a' && p_keycode <= 'z') ? p_keycode - ('a' - 'A') : p_keycode;
}

} // namespace

void OS_X11::_handle_key_event(XKeyEvent* p_event, LocalVector<XEvent>& p_events, uint32_t& p_index, bool p_echo) {
    XKeyEvent* xkeyevent = p_event;
    XKeyEvent xkeyevent_no_mod = *xkeyevent;
    xkeyevent_no_mod.state &= ~ShiftMask;
    xkeyevent_no_mod.state &= ~ControlMask;

    char str[256 + 1];
    KeySym keysym_keycode = 0;
    KeySym keysym_unicode = 0;
    XLookupString(xkeyevent, str, 256, &keysym_unicode, nullptr);
    XLookupString(&xkeyevent_no_mod, nullptr, 0, &keysym_keycode, nullptr);

    if (xkeyevent->type == KeyPress && input_context) {
        Status status;
        int utf8len = 8;
        char* utf8string = static_cast<char*>(std::calloc(size_t(utf8len), 1));
        int utf8bytes = Xutf8LookupString(input_context, xkeyevent, utf8string, utf8len - 1, &keysym_unicode, &status);
        if (status == XBufferOverflow) {
            utf8len = utf8bytes + 1;
            utf8string = static_cast<char*>(std::realloc(utf8string, size_t(utf8len)));
            std::memset(utf8string, 0, size_t(utf8len));
            utf8bytes = Xutf8LookupString(input_context, xkeyevent, utf8string, utf8len - 1, &keysym_unicode, &status);
        }
        utf8string[utf8bytes] = '\0';
        if (status == XLookupChars) {
            unsigned int keycode = upper_latin(KeyMappingX11::get_keycode(keysym_keycode));
            unsigned int physical_keycode = KeyMappingX11::get_scancode(xkeyevent->keycode);
            String tmp;
            tmp.parse_utf8(utf8string, utf8bytes);
            for (int i = 0; i < tmp.length(); i++) {
                Ref<InputEventKey> k;
                k.instance();
                if (physical_keycode == 0 && keycode == 0 && tmp[i] == 0) continue;
                if (keycode == 0) keycode = physical_keycode;
                get_key_modifier_state(xkeyevent->state, k);
                k->set_unicode(unsigned(tmp[i]));
                k->set_pressed(true);
                k->set_scancode(keycode);
                k->set_physical_scancode(physical_keycode);
                k->set_echo(false);
                if (k->get_scancode() == KEY_BACKTAB) {
                    k->set_scancode(KEY_TAB);
                    k->set_physical_scancode(KEY_TAB);
                    k->set_shift(true);
                }
                input_handler->parse_input_event(k);
            }
            std::free(utf8string);
            return;
        }
        std::free(utf8string);
    }

    unsigned int keycode = KeyMappingX11::get_keycode(keysym_keycode);
    unsigned int physical_keycode = KeyMappingX11::get_scancode(xkeyevent->keycode);
    unsigned int unicode = keysym_unicode > 0 ? KeyMappingX11::get_unicode_from_keysym(keysym_unicode) : 0;
    // Keys without a keysym mapping still arrive, under their physical key.
    if (keycode == 0) keycode = physical_keycode;

    Ref<InputEventKey> k;
    k.instance();
    get_key_modifier_state(xkeyevent->state, k);

    bool keypress = xkeyevent->type == KeyPress;
    if (xkeyevent->type == KeyRelease && p_index + 1 < p_events.size()) {
        XEvent& peek_event = p_events[p_index + 1];
        // X reports auto-repeat as a release followed at once by a press of
        // the same key: report only the press, as an echo.
        if (peek_event.type == KeyPress) {
            Time diff = peek_event.xkey.time > xkeyevent->time ? peek_event.xkey.time - xkeyevent->time
                                                                : xkeyevent->time - peek_event.xkey.time;
            if (diff < KEY_ECHO_WINDOW_MS) {
                KeySym peek_keysym = 0;
                XLookupString(&peek_event.xkey, str, 256, &peek_keysym, nullptr);
                if (peek_keysym == keysym_keycode) {
                    ++p_index;
                    _handle_key_event(&p_events[p_index].xkey, p_events, p_index, true);
                    return;
                }
            }
        }
    }

    k->set_pressed(keypress);
    k->set_scancode(upper_latin(keycode));
    k->set_physical_scancode(physical_keycode);
    k->set_unicode(unicode);
    k->set_echo(p_echo);
    if (k->get_scancode() == KEY_BACKTAB) {
        k->set_scancode(KEY_TAB);
        k->set_physical_scancode(KEY_TAB);
        k->set_shift(true);
    }
    // The state of a modifier's own release still holds the modifier.
    if (!k->is_pressed()) {
        if (k->get_scancode() == KEY_SHIFT)
            k->set_shift(false);
        else if (k->get_scancode() == KEY_CONTROL)
            k->set_control(false);
        else if (k->get_scancode() == KEY_ALT)
            k->set_alt(false);
        else if (k->get_scancode() == KEY_META)
            k->set_metakey(false);
    }
    if (Input::get_singleton()->is_key_pressed(int(k->get_scancode())) && k->is_pressed()) k->set_echo(true);
    input_handler->parse_input_event(k);
}

void OS_X11::set_ime_active(const bool p_active) {
    ime_active = p_active;
    if (!input_context) return;
    {
        MutexGuard<Mutex> guard(event_queue_mutex);
        if (p_active)
            XSetICFocus(input_context);
        else
            XUnsetICFocus(input_context);
    }
    if (p_active) set_ime_position(ime_position);
}

void OS_X11::set_ime_position(const Point2& p_pos) {
    ime_position = p_pos;
    if (!input_context) return;
    ::XPoint spot;
    spot.x = short(int(p_pos.x));
    spot.y = short(int(p_pos.y));
    XVaNestedList preedit_attr = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    {
        MutexGuard<Mutex> guard(event_queue_mutex);
        XSetICValues(input_context, XNPreeditAttributes, preedit_attr, nullptr);
    }
    XFree(preedit_attr);
}

void OS_X11::xim_destroy_callback(XIM p_im, XPointer p_client_data, XPointer p_call_data) {
    (void)p_im;
    (void)p_call_data;
    WARN_PRINT("Input method stopped");
    OS_X11* os = reinterpret_cast<OS_X11*>(p_client_data);
    os->input_context = nullptr;
    os->input_method = nullptr;
}
