#pragma once

// An input singleton for core tests, which run without a platform: it
// reports the actions a test marks as held and records the releases asked
// of it.

#include <string>
#include <vector>

#include "core/os/input.h"
#include "core/set.h"
#include "tests/core/string_text.h"

namespace orvik::test {

class FakeInput : public Input {
    ORVCLASS(FakeInput, Input);

public:
    Set<StringName> held;
    std::vector<std::string> released;

    bool is_key_pressed(int) const override { return false; }
    bool is_mouse_button_pressed(int) const override { return false; }
    Point2 get_mouse_position() const override { return Point2(); }
    Point2 get_last_mouse_speed() const override { return Point2(); }
    int get_mouse_button_mask() const override { return 0; }
    void parse_input_event(const Ref<InputEvent>&) override {}
    void flush_buffered_events() override {}
    bool is_using_accumulated_input() override { return false; }
    void set_use_accumulated_input(bool) override {}
    void release_pressed_events() override {}
    bool is_action_pressed(const StringName& p_action, bool) const override { return held.has(p_action); }
    void action_release(const StringName& p_action) override {
        held.erase(p_action);
        released.push_back(U(String(p_action)));
    }
};

} // namespace orvik::test
