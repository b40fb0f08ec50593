// The X event thread, the per-frame pass over the queued events, the mouse
// modes and drag and drop of file lists.
#include <cerrno>
#include <sys/select.h>

#include "core/error_macros.h"
#include "core/os/main_loop.h"
#include "main/input_default.h"
#include "main/main.h"
#include "platform/x11/os_x11.h"

// X11 headers define names (CursorShape, Status...) that clash with the engine's, so they come last.
#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>

namespace {

// The whole of a window property; the data is freed by the caller.
struct X11Property {
    unsigned char* data = nullptr;
    int format = 0;
    unsigned long nitems = 0;
    Atom type = None;
};

X11Property read_x11_property(Display* p_display, ::Window p_window, Atom p_property) {
    X11Property p;
    unsigned long bytes_after = 0;
    long read_bytes = 1024;
    // Read once to learn the size, then again for all of it.
    while (true) {
        if (p.data) XFree(p.data);
        p.data = nullptr;
        XGetWindowProperty(p_display, p_window, p_property, 0, read_bytes, False, AnyPropertyType, &p.type, &p.format,
                           &p.nitems, &bytes_after, &p.data);
        if (bytes_after == 0) break;
        read_bytes += long((bytes_after + 3) / 4);
    }
    return p;
}

// The percent-decoded UTF-8 path of one "file://" line of a drop list.
String decode_dropped_path(const String& p_line) {
    String line = p_line.replace("file://", "");
    CharString raw = line.utf8();
    std::string bytes;
    for (int i = 0; i < raw.length(); ++i) {
        char c = raw[i];
        auto hex = [](char h) -> int {
            if (h >= '0' && h <= '9') return h - '0';
            if (h >= 'a' && h <= 'f') return h - 'a' + 10;
            if (h >= 'A' && h <= 'F') return h - 'A' + 10;
            return -1;
        };
        if (c == '%' && i + 2 < raw.length() && hex(raw[i + 1]) >= 0 && hex(raw[i + 2]) >= 0) {
            bytes.push_back(char(hex(raw[i + 1]) * 16 + hex(raw[i + 2])));
            i += 2;
        } else {
            bytes.push_back(c);
        }
    }
    String path;
    path.parse_utf8(bytes.data(), int(bytes.size()));
    return path.strip_edges();
}

} // namespace

Vector<String> x11_parse_drop_list(const unsigned char* p_data, unsigned long p_length);

Vector<String> x11_parse_drop_list(const unsigned char* p_data, unsigned long p_length) {
    // The list is bytes; each line is one "file://" URI ended by CR LF.
    String text;
    text.parse_utf8(reinterpret_cast<const char*>(p_data), int(p_length));
    Vector<String> files = text.split("\n", false);
    Vector<String> out;
    for (int i = 0; i < files.size(); i++) {
        String path = decode_dropped_path(files[i]);
        if (!path.empty()) out.push_back(path);
    }
    return out;
}

void OS_X11::_poll_events_thread(void* p_os) {
    static_cast<OS_X11*>(p_os)->_poll_events();
}

bool OS_X11::_wait_for_events() const {
    int x11_fd = ConnectionNumber(display_connection);
    fd_set in_fds;
    XFlush(display_connection);
    FD_ZERO(&in_fds);
    FD_SET(x11_fd, &in_fds);
    struct timeval tv;
    tv.tv_usec = 0;
    tv.tv_sec = 1;
    int res = select(x11_fd + 1, &in_fds, nullptr, nullptr, &tv);
    if (res < 0) {
        if (errno != EINTR) ERR_PRINT("_wait_for_events: select error: " + itos(errno));
        return false;
    }
    return res > 0;
}

void OS_X11::_poll_events() {
    while (!event_thread_stop.load()) {
        _wait_for_events();
        MutexGuard<Mutex> guard(event_queue_mutex);
        _check_pending_events(event_queue);
    }
}

Bool OS_X11::_predicate_all_events(Display* p_display, XEvent* p_event, XPointer p_arg) {
    (void)p_display;
    (void)p_event;
    (void)p_arg;
    return True;
}

void OS_X11::_check_pending_events(LocalVector<XEvent>& r_events) {
    MutexGuard<Mutex> guard(event_queue_mutex);
    XFlush(display_connection);
    XEvent ev;
    while (XCheckIfEvent(display_connection, &ev, _predicate_all_events, nullptr)) {
        // The input method may consume the event (a dead key, a compose sequence).
        if (XFilterEvent(&ev, None)) continue;
        if (ev.type == SelectionRequest) {
            // Clipboard requests are answered where the clipboard is kept.
            XSelectionRequestEvent* req = &ev.xselectionrequest;
            XEvent respond;
            respond.xselection.type = SelectionNotify;
            respond.xselection.display = req->display;
            respond.xselection.requestor = req->requestor;
            respond.xselection.selection = req->selection;
            respond.xselection.target = req->target;
            respond.xselection.property = None;
            respond.xselection.time = req->time;
            XSendEvent(display_connection, req->requestor, True, NoEventMask, &respond);
            XFlush(display_connection);
            continue;
        }
        r_events.push_back(ev);
    }
}

void OS_X11::get_key_modifier_state(unsigned int p_x11_state, Ref<InputEventWithModifiers> p_state) {
    p_state->set_shift(p_x11_state & ShiftMask);
    p_state->set_control(p_x11_state & ControlMask);
    p_state->set_alt(p_x11_state & Mod1Mask);
    p_state->set_metakey(p_x11_state & Mod4Mask);
}

int OS_X11::get_mouse_button_state(unsigned int p_x11_button, int p_x11_type) {
    unsigned int mask = 1u << (p_x11_button - 1);
    if (p_x11_type == ButtonPress)
        held_buttons |= mask;
    else
        held_buttons &= ~mask;
    return int(held_buttons);
}

void OS_X11::_window_changed(XEvent* p_event) {
    if (input_context) set_ime_position(Point2(0, 1));
    if (p_event->xconfigure.width == active_video_mode.width && p_event->xconfigure.height == active_video_mode.height)
        return;
    active_video_mode.width = p_event->xconfigure.width;
    active_video_mode.height = p_event->xconfigure.height;
}

void OS_X11::update_real_mouse_position() {
    ::Window root_return, child_return;
    int root_x, root_y, win_x, win_y;
    unsigned int mask_return;
    Bool ok = XQueryPointer(display_connection, x11_window, &root_return, &child_return, &root_x, &root_y, &win_x,
                            &win_y, &mask_return);
    if (!ok) return;
    if (win_x > 0 && win_y > 0 && win_x <= active_video_mode.width && win_y <= active_video_mode.height) {
        pointer_position = Vector2(float(win_x), float(win_y));
        pointer_position_known = true;
        input_handler->set_mouse_position(pointer_position);
    }
}

void OS_X11::flush_mouse_motion() {
    MutexGuard<Mutex> guard(event_queue_mutex);
    uint32_t event_index = 0;
    while (event_index < event_queue.size()) {
        XEvent& event = event_queue[event_index];
        if (XGetEventData(display_connection, &event.xcookie)) {
            if (event.xcookie.type == GenericEvent && event.xcookie.extension == xinput_state.opcode) {
                XIEvent* event_data = static_cast<XIEvent*>(event.xcookie.data);
                if (event_data->evtype == XI_RawMotion) {
                    XFreeEventData(display_connection, &event.xcookie);
                    event_queue.remove(event_index);
                    continue;
                }
                XFreeEventData(display_connection, &event.xcookie);
                break;
            }
        }
        event_index++;
    }
    xinput_state.raw_motion = Vector2();
}

void OS_X11::_grab_pointer() {
    XGrabPointer(display_connection, x11_window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, x11_window, None, CurrentTime);
}

void OS_X11::set_mouse_mode(MouseMode p_mode) {
    if (p_mode == mouse_mode) return;
    if (mouse_mode == MOUSE_MODE_CAPTURED || mouse_mode == MOUSE_MODE_CONFINED)
        XUngrabPointer(display_connection, CurrentTime);
    // The shape cursors belong to the cursor set; until one is defined the
    // window shows its parent's cursor.
    if (p_mode == MOUSE_MODE_VISIBLE || p_mode == MOUSE_MODE_CONFINED)
        XUndefineCursor(display_connection, x11_window);
    else
        XDefineCursor(display_connection, x11_window, invisible_cursor);
    mouse_mode = p_mode;
    if (mouse_mode == MOUSE_MODE_CAPTURED || mouse_mode == MOUSE_MODE_CONFINED) {
        flush_mouse_motion();
        if (XGrabPointer(display_connection, x11_window, True,
                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync,
                         x11_window, None, CurrentTime) != GrabSuccess) {
            ERR_PRINT("NO GRAB");
        }
        if (mouse_mode == MOUSE_MODE_CAPTURED) {
            capture_center = Point2i(active_video_mode.width / 2, active_video_mode.height / 2);
            XWarpPointer(display_connection, None, x11_window, 0, 0, 0, 0, capture_center.x, capture_center.y);
            input_handler->set_mouse_position(Point2(float(capture_center.x), float(capture_center.y)));
        }
    } else {
        warp_pending = false;
    }
    XFlush(display_connection);
}

void OS_X11::warp_mouse_position(const Point2& p_to) {
    if (mouse_mode == MOUSE_MODE_CAPTURED) {
        pointer_position = p_to;
        return;
    }
    XWarpPointer(display_connection, None, x11_window, 0, 0, 0, 0, int(p_to.x), int(p_to.y));
}

void OS_X11::_handle_xinput_event(XGenericEventCookie* p_cookie) {
    XIEvent* event_data = static_cast<XIEvent*>(p_cookie->data);
    switch (event_data->evtype) {
        case XI_HierarchyChanged:
        case XI_DeviceChanged:
            refresh_device_info();
            break;
        case XI_RawMotion: {
            XIRawEvent* raw_event = static_cast<XIRawEvent*>(p_cookie->data);
            const double* values = raw_event->raw_values;
            Vector2 rel;
            // Only the first two valuators are the pointer's x and y.
            if (XIMaskIsSet(raw_event->valuators.mask, 0)) rel.x = float(*values++);
            if (XIMaskIsSet(raw_event->valuators.mask, 1)) rel.y = float(*values++);
            xinput_state.raw_motion += rel;
        } break;
        default:
            break;
    }
}

void OS_X11::_handle_mouse_button(XEvent& p_event) {
    if (mouse_mode == MOUSE_MODE_CAPTURED) {
        p_event.xbutton.x = int(pointer_position.x);
        p_event.xbutton.y = int(pointer_position.y);
    }
    Ref<InputEventMouseButton> mb;
    mb.instance();
    get_key_modifier_state(p_event.xbutton.state, mb);
    // The engine numbers the right button 2 and the middle one 3.
    int button = int(p_event.xbutton.button);
    if (button == 2)
        button = 3;
    else if (button == 3)
        button = 2;
    mb->set_button_index(button);
    mb->set_button_mask(get_mouse_button_state(unsigned(button), p_event.type));
    Vector2 pos(float(p_event.xbutton.x), float(p_event.xbutton.y));
    mb->set_position(pos);
    mb->set_global_position(pos);
    mb->set_pressed(p_event.type == ButtonPress);

    if (p_event.type == ButtonPress) {
        uint64_t diff = get_ticks_usec() / 1000 - press_time_ms;
        if (mb->get_button_index() == press_button) {
            Vector2 press_pos(float(press_position.x), float(press_position.y));
            if (diff < 400 && press_pos.distance_to(pos) < 5.0f) {
                press_time_ms = 0;
                press_position = Point2i(-100, -100);
                press_button = -1;
                mb->set_doubleclick(true);
            }
        } else if (mb->get_button_index() < 4 || mb->get_button_index() > 7) {
            press_button = mb->get_button_index();
        }
        if (!mb->is_doubleclick()) {
            press_time_ms += diff;
            press_position = Point2i(p_event.xbutton.x, p_event.xbutton.y);
        }
    }
    input_handler->parse_input_event(mb);
}

void OS_X11::_handle_mouse_motion(LocalVector<XEvent>& p_events, uint32_t& p_index) {
    const int center_x = active_video_mode.width / 2;
    const int center_y = active_video_mode.height / 2;
    // Runs of motion events fold into the last of them.
    while (true) {
        XEvent& ev = p_events[p_index];
        if (mouse_mode == MOUSE_MODE_CAPTURED && ev.xmotion.x == center_x && ev.xmotion.y == center_y) {
            // The echo of our own warp to the centre.
            capture_center = Point2i(center_x, center_y);
            break;
        }
        if (p_index + 1 < p_events.size() && p_events[p_index + 1].type == MotionNotify) {
            ++p_index;
            continue;
        }
        break;
    }
    XEvent& event = p_events[p_index];
    bool grabbing = mouse_mode == MOUSE_MODE_CAPTURED || mouse_mode == MOUSE_MODE_CONFINED;
    Point2i pos(event.xmotion.x, event.xmotion.y);

    if (!xinput_state.touch_points.empty()) {
        Vector2 p(float(pos.x), float(pos.y));
        bool echo = p.distance_squared_to(xinput_state.touch_mouse_filter) < 2.0f;
        xinput_state.touch_mouse_filter = Vector2(1e10f, 1e10f);
        if (echo) return;
    }
    xinput_state.touch_mouse_filter = Vector2(1e10f, 1e10f);

    Vector2 rel;
    if (mouse_mode == MOUSE_MODE_CAPTURED) {
        if (xinput_state.raw_motion == Vector2()) return;
        capture_center = pos;
        warp_pending = window_focused;
        rel = xinput_state.raw_motion;
        pos = Point2i(center_x, center_y);
        if (!pointer_position_known) {
            pointer_position_known = true;
            pointer_position += xinput_state.raw_motion;
        }
    } else {
        Vector2 p(float(pos.x), float(pos.y));
        if (!pointer_position_known) {
            pointer_position = p;
            pointer_position_known = true;
        }
        rel = p - pointer_position;
    }
    xinput_state.raw_motion = Vector2();

    Ref<InputEventMouseMotion> mm;
    mm.instance();
    if (xinput_state.pen_pressure_known)
        mm->set_pressure(xinput_state.pen_pressure);
    else
        mm->set_pressure((held_buttons & 1) ? 1.0f : 0.0f);
    mm->set_pen_inverted(xinput_state.pen_eraser);
    mm->set_tilt(xinput_state.pen_tilt);
    get_key_modifier_state(event.xmotion.state, mm);
    mm->set_button_mask(get_mouse_button_state());
    Vector2 posf(float(pos.x), float(pos.y));
    mm->set_position(posf);
    mm->set_global_position(posf);
    mm->set_speed(input_handler->get_last_mouse_speed());
    mm->set_relative(rel);
    pointer_position = posf;
    if (window_focused || !grabbing) input_handler->parse_input_event(mm);
}

void OS_X11::_handle_focus_in() {
    window_minimized = false;
    window_focused = true;
    if (main_loop) main_loop->notification(MainLoop::NOTIFICATION_WM_FOCUS_IN);
    if (mouse_mode == MOUSE_MODE_CAPTURED || mouse_mode == MOUSE_MODE_CONFINED) {
        if (mouse_mode == MOUSE_MODE_CONFINED)
            XUndefineCursor(display_connection, x11_window);
        else
            XDefineCursor(display_connection, x11_window, invisible_cursor);
        _grab_pointer();
    }
    if (input_context) {
        MutexGuard<Mutex> guard(event_queue_mutex);
        XSetICFocus(input_context);
    }
}

void OS_X11::_handle_focus_out() {
    window_focused = false;
    input_handler->release_pressed_events();
    if (main_loop) main_loop->notification(MainLoop::NOTIFICATION_WM_FOCUS_OUT);
    if (mouse_mode == MOUSE_MODE_CAPTURED || mouse_mode == MOUSE_MODE_CONFINED) {
        if (mouse_mode == MOUSE_MODE_CAPTURED) XUndefineCursor(display_connection, x11_window);
        XUngrabPointer(display_connection, CurrentTime);
    }
    // Touch points are only tracked once touch devices are; none is active here.
    xinput_state.touch_points.clear();
    if (input_context) {
        MutexGuard<Mutex> guard(event_queue_mutex);
        XUnsetICFocus(input_context);
    }
}

void OS_X11::_send_dnd_finished(::Window p_target, bool p_accepted) {
    XClientMessageEvent m = {};
    m.type = ClientMessage;
    m.display = display_connection;
    m.window = p_target;
    m.message_type = dnd_finished_atom;
    m.format = 32;
    m.data.l[0] = long(x11_window);
    m.data.l[1] = p_accepted ? 1 : 0;
    m.data.l[2] = p_accepted ? long(dnd_copy_action_atom) : long(None);
    XSendEvent(display_connection, p_target, False, NoEventMask, reinterpret_cast<XEvent*>(&m));
}

void OS_X11::_handle_client_message(const XClientMessageEvent& p_event) {
    if (Atom(p_event.data.l[0]) == delete_request_atom && delete_request_atom != None) {
        if (main_loop) main_loop->notification(MainLoop::NOTIFICATION_WM_QUIT_REQUEST);
        return;
    }
    if (p_event.message_type == dnd_enter_atom) {
        bool more_than_3 = p_event.data.l[1] & 1;
        dnd_peer_version = int(p_event.data.l[1] >> 24);
        dnd_wanted_type = None;
        if (more_than_3) {
            Atom type_list = XInternAtom(display_connection, "XdndTypeList", False);
            X11Property p = read_x11_property(display_connection, ::Window(p_event.data.l[0]), type_list);
            if (p.data && p.format == 32) {
                const Atom* atoms = reinterpret_cast<const Atom*>(p.data);
                for (unsigned long i = 0; i < p.nitems; i++) {
                    if (atoms[i] != None && get_atom_name(atoms[i]) == "text/uri-list") {
                        dnd_wanted_type = atoms[i];
                        break;
                    }
                }
            }
            if (p.data) XFree(p.data);
        } else {
            for (int i = 2; i <= 4; i++) {
                Atom a = Atom(p_event.data.l[i]);
                if (a != None && get_atom_name(a) == "text/uri-list") {
                    dnd_wanted_type = a;
                    break;
                }
            }
        }
    } else if (p_event.message_type == dnd_position_atom) {
        XClientMessageEvent m = {};
        m.type = ClientMessage;
        m.display = p_event.display;
        m.window = ::Window(p_event.data.l[0]);
        m.message_type = dnd_status_atom;
        m.format = 32;
        m.data.l[0] = long(x11_window);
        m.data.l[1] = dnd_wanted_type != None;
        m.data.l[4] = long(dnd_copy_action_atom);
        XSendEvent(display_connection, ::Window(p_event.data.l[0]), False, NoEventMask, reinterpret_cast<XEvent*>(&m));
        XFlush(display_connection);
    } else if (p_event.message_type == dnd_drop_atom) {
        if (dnd_wanted_type) {
            dnd_source = ::Window(p_event.data.l[0]);
            Time t = dnd_peer_version >= 1 ? Time(p_event.data.l[2]) : CurrentTime;
            XConvertSelection(display_connection, dnd_selection_atom, dnd_wanted_type,
                              XInternAtom(display_connection, "PRIMARY", 0), x11_window, t);
        } else {
            _send_dnd_finished(::Window(p_event.data.l[0]), false);
        }
    }
}

void OS_X11::_handle_drop_selection(const XSelectionEvent& p_event) {
    (void)p_event;
    X11Property p = read_x11_property(display_connection, x11_window, XInternAtom(display_connection, "PRIMARY", 0));
    Vector<String> files;
    if (p.data && p.format == 8) files = x11_parse_drop_list(p.data, p.nitems);
    if (p.data) XFree(p.data);
    if (main_loop) main_loop->drop_files(files, 0);
    _send_dnd_finished(dnd_source, true);
}

void OS_X11::process_xevents() {
    bool grabbing = mouse_mode == MOUSE_MODE_CAPTURED || mouse_mode == MOUSE_MODE_CONFINED;
    warp_pending = false;
    xinput_state.pen_pressure = 0.0f;
    xinput_state.pen_pressure_known = false;
    xinput_state.pen_tilt = Vector2();

    LocalVector<XEvent> events;
    {
        MutexGuard<Mutex> guard(event_queue_mutex);
        events = event_queue;
        event_queue.clear();
        _check_pending_events(events);
    }

    for (uint32_t event_index = 0; event_index < events.size(); ++event_index) {
        XEvent& event = events[event_index];
        if (XGetEventData(display_connection, &event.xcookie)) {
            if (event.xcookie.type == GenericEvent && event.xcookie.extension == xinput_state.opcode)
                _handle_xinput_event(&event.xcookie);
        }
        XFreeEventData(display_connection, &event.xcookie);

        switch (event.type) {
            case KeyPress:
            case KeyRelease:
                _handle_key_event(&event.xkey, events, event_index, false);
                break;
            case ButtonPress:
            case ButtonRelease:
                _handle_mouse_button(event);
                break;
            case MotionNotify:
                _handle_mouse_motion(events, event_index);
                break;
            case EnterNotify:
                if (!grabbing && main_loop) main_loop->notification(MainLoop::NOTIFICATION_WM_MOUSE_ENTER);
                break;
            case LeaveNotify:
                if (!grabbing && main_loop) main_loop->notification(MainLoop::NOTIFICATION_WM_MOUSE_EXIT);
                break;
            case FocusIn:
                _handle_focus_in();
                break;
            case FocusOut:
                _handle_focus_out();
                break;
            case Expose:
                Main::force_redraw();
                break;
            case NoExpose:
                window_minimized = true;
                break;
            case VisibilityNotify:
                window_minimized = event.xvisibility.state == VisibilityFullyObscured;
                break;
            case ConfigureNotify:
                _window_changed(&event);
                break;
            case SelectionNotify:
                if (event.xselection.target == dnd_wanted_type && dnd_wanted_type != None)
                    _handle_drop_selection(event.xselection);
                break;
            case ClientMessage:
                _handle_client_message(event.xclient);
                break;
            case MappingNotify:
                // A new keyboard layout: key lookups must not use the old map.
                XRefreshKeyboardMapping(&event.xmapping);
                break;
            default:
                break;
        }
    }

    XFlush(display_connection);
    if (warp_pending) {
        XWarpPointer(display_connection, None, x11_window, 0, 0, 0, 0, active_video_mode.width / 2,
                     active_video_mode.height / 2);
    }
    input_handler->flush_buffered_events();
}
