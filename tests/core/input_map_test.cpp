// The input action map: editing and its duplicate rule, matching with the
// action-event path, the missing-action reports with their suggestion,
// loading from the settings (through a saved project file too) and the
// script interface.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/input_map.h"
#include "core/os/input.h"
#include "core/os/input_event_action.h"
#include "core/os/keyboard.h"
#include "tests/core/fake_input.h"
#include "tests/core/project_settings_support.h"
#include "tests/core/report_catcher.h"
#include "tests/support/temp_dir.h"
#include "tests/support/source_paths.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::s8;

Ref<InputEvent> map_key(uint32_t p_scancode, bool p_shift = false, int p_device = 0, bool p_pressed = true) {
    Ref<InputEventKey> k;
    k.instance();
    k->set_scancode(p_scancode);
    k->set_shift(p_shift);
    k->set_device(p_device);
    k->set_pressed(p_pressed);
    return k;
}

Ref<InputEvent> map_axis(int p_axis, float p_value) {
    Ref<InputEventJoypadMotion> m;
    m.instance();
    m->set_axis(p_axis);
    m->set_axis_value(p_value);
    return m;
}

Ref<InputEvent> map_action_event(const char* p_name, bool p_pressed, float p_strength) {
    Ref<InputEventAction> a;
    a.instance();
    a->set_action(p_name);
    a->set_pressed(p_pressed);
    a->set_strength(p_strength);
    return a;
}

Dictionary map_setting(const Variant& p_deadzone, const Array& p_events, bool p_with_events = true) {
    Dictionary d;
    if (p_deadzone.get_type() != Variant::NIL) d["deadzone"] = p_deadzone;
    if (p_with_events) d["events"] = p_events;
    return d;
}

int map_size(const InputMap& p_map, const char* p_action) {
    const Map<StringName, InputMap::Action>::Element* E = p_map.get_action_map().find(p_action);
    return E ? E->get().events.size() : -1;
}

class InputMapTest : public orvik::test::ProjectSettingsTestBase {
protected:
    static void SetUpTestSuite() {
        ProjectSettingsTestBase::SetUpTestSuite();
        // Project files name their events by class.
        ClassDB::register_class<InputEventKey>();
        ClassDB::register_class<InputEventJoypadButton>();
        ClassDB::register_class<InputEventJoypadMotion>();
        ClassDB::register_class<InputEventAction>();
        ClassDB::register_class<InputMap>();
    }

    InputMap* map = nullptr;
    void SetUp() override {
        ProjectSettingsTestBase::SetUp();
        map = memnew(InputMap);
    }
    void TearDown() override {
        EXPECT_TRUE(map->validate());
        memdelete(map);
        ProjectSettingsTestBase::TearDown();
    }

    Variant call(const char* p_method, std::initializer_list<Variant> p_args) {
        const Variant* ptrs[4] = {};
        int n = 0;
        for (const Variant& v : p_args) ptrs[n++] = &v;
        Variant::CallError ce;
        Variant r = map->call(p_method, ptrs, n, ce);
        EXPECT_EQ(ce.error, Variant::CallError::CALL_OK) << p_method;
        return r;
    }
};

} // namespace

// --- The singleton -------------------------------------------------------------------

TEST_F(InputMapTest, FirstMapIsTheSingletonAndALaterOneWorksAlone) {
    EXPECT_EQ(InputMap::get_singleton(), map);
    ReportCatcher catcher;
    InputMap* second = memnew(InputMap);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().function, "InputMap");
    EXPECT_EQ(catcher.last().error, "Condition \"singleton\" is true.");
    EXPECT_EQ(catcher.last().message, "Singleton in InputMap already exist.");
    second->add_action("own");
    EXPECT_FALSE(map->has_action("own"));
    memdelete(second);
    EXPECT_EQ(InputMap::get_singleton(), map);
}

// --- Editing -------------------------------------------------------------------------

TEST_F(InputMapTest, AddingAnExistingActionKeepsItsEventsAndDeadZone) {
    map->add_action("jump", 0.25f);
    map->action_add_event("jump", map_key(KEY_SPACE));
    ReportCatcher catcher;
    map->add_action("jump", 0.9f);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().function, "add_action");
    EXPECT_EQ(catcher.last().error, "Condition \"input_map.has(p_action)\" is true.");
    EXPECT_EQ(catcher.last().message, "InputMap already has action \"jump\".");
    EXPECT_EQ(map->action_get_deadzone("jump"), 0.25f);
    EXPECT_EQ(map_size(*map, "jump"), 1);
}

TEST_F(InputMapTest, EventsAreStoredOnceByExactMatch) {
    struct Case {
        const char* what;
        Ref<InputEvent> stored;
        Ref<InputEvent> added;
        int count;
    };
    const Case cases[] = {
        {"same key and modifiers, another object", map_key(KEY_A), map_key(KEY_A), 1},
        {"same key released", map_key(KEY_A), map_key(KEY_A, false, 0, false), 1},
        {"same key with Shift", map_key(KEY_A), map_key(KEY_A, true), 2},
        {"same key, other device", map_key(KEY_A), map_key(KEY_A, false, 3), 2},
        {"every-device event blocks any device", map_key(KEY_A, false, InputMap::ALL_DEVICES), map_key(KEY_A, false, 3), 1},
        {"same axis, same direction", map_axis(0, 1.0f), map_axis(0, 0.1f), 1},
        {"same axis, other direction", map_axis(0, 1.0f), map_axis(0, -1.0f), 2},
    };
    for (const Case& c : cases) {
        InputMap own;
        own.add_action("a");
        own.action_add_event("a", c.stored);
        own.action_add_event("a", c.added);
        EXPECT_EQ(map_size(own, "a"), c.count) << c.what;
        EXPECT_TRUE(own.validate()) << c.what;
        EXPECT_TRUE(own.action_has_event("a", c.added)) << c.what;
    }
}

TEST_F(InputMapTest, ErasingAnEventReleasesTheActionOnlyWhenHeld) {
    orvik::test::FakeInput* input = memnew(orvik::test::FakeInput);
    map->add_action("fire");
    Ref<InputEvent> first = map_key(KEY_F);
    map->action_add_event("fire", first);
    map->action_add_event("fire", map_key(KEY_F, true));
    map->action_add_event("fire", map_key(KEY_G));

    map->action_erase_event("fire", map_key(KEY_Z));
    EXPECT_EQ(map_size(*map, "fire"), 3);
    map->action_erase_event("fire", map_key(KEY_F)); // not held: no release
    EXPECT_EQ(map_size(*map, "fire"), 2);
    EXPECT_TRUE(input->released.empty());
    EXPECT_FALSE(map->action_has_event("fire", first));
    EXPECT_TRUE(map->action_has_event("fire", map_key(KEY_F, true)));

    input->held.insert("fire");
    map->action_erase_event("fire", map_key(KEY_G));
    EXPECT_EQ(input->released, std::vector<std::string>{"fire"});

    input->held.insert("fire");
    map->action_erase_events("fire");
    EXPECT_EQ(map_size(*map, "fire"), 0);
    EXPECT_TRUE(map->has_action("fire"));
    EXPECT_EQ(input->released.size(), 1u); // erasing every event never releases
    memdelete(input);
}

TEST_F(InputMapTest, MissingActionsAndNullEventsAreReported) {
    map->add_action("ui_accept");
    const std::string has = "Condition \"!input_map.has(p_action)\" is true.";
    const std::string suggestion = "The InputMap action \"ui_acept\" doesn't exist. Did you mean \"ui_accept\"?";
    struct Case {
        const char* function;
        std::function<void()> run;
        std::string error;
        std::string message;
    };
    const StringName missing = "ui_acept";
    const Ref<InputEvent> key = map_key(KEY_A);
    const Case cases[] = {
        {"erase_action", [&] { map->erase_action(missing); }, has, suggestion},
        {"action_set_deadzone", [&] { map->action_set_deadzone(missing, 0.1f); }, has, suggestion},
        {"action_erase_event", [&] { map->action_erase_event(missing, key); }, has, suggestion},
        {"action_erase_events", [&] { map->action_erase_events(missing); }, has, suggestion},
        {"action_add_event", [&] { map->action_add_event(missing, key); }, has, suggestion},
        {"action_get_deadzone", [&] { EXPECT_EQ(map->action_get_deadzone(missing), 0.0f); },
         has + " Returned: 0.0f", suggestion},
        {"action_has_event", [&] { EXPECT_FALSE(map->action_has_event(missing, key)); }, has + " Returned: false",
         suggestion},
        {"event_get_action_status", [&] { EXPECT_FALSE(map->event_is_action(key, missing)); },
         "Condition \"!E\" is true. Returned: false", suggestion},
        {"action_add_event", [&] { map->action_add_event(missing, Ref<InputEvent>()); },
         "Condition \"p_event.is_null()\" is true.", "It's not a reference to a valid InputEvent object."},
        {"_find_event", [&] { EXPECT_FALSE(map->action_has_event("ui_accept", Ref<InputEvent>())); },
         "Condition \"!p_event.is_valid()\" is true. Returned: nullptr", ""},
    };
    for (const Case& c : cases) {
        ReportCatcher catcher;
        c.run();
        ASSERT_EQ(catcher.count(), 1u) << c.function;
        EXPECT_EQ(catcher.last().function, c.function);
        EXPECT_EQ(catcher.last().file, "core/input_map.cpp");
        EXPECT_EQ(catcher.last().error, c.error) << c.function;
        EXPECT_EQ(catcher.last().message, c.message) << c.function;
    }
    EXPECT_EQ(map->get_actions().size(), 1);
    EXPECT_EQ(map_size(*map, "ui_accept"), 0);

    // Questions that only look never report.
    ReportCatcher quiet;
    EXPECT_FALSE(map->has_action(missing));
    EXPECT_EQ(map->get_action_list(missing), nullptr);
    EXPECT_EQ(Array(call("get_action_list", {String("nothing")})).size(), 0);
    EXPECT_EQ(quiet.count(), 0u);
}

// --- Matching ------------------------------------------------------------------------

TEST_F(InputMapTest, StatusComesFromTheFirstMatchingEventOfTheDevice) {
    map->add_action("steer", 0.5f);
    Ref<InputEvent> pad_only = map_axis(0, 1.0f);
    pad_only->set_device(2);
    map->action_add_event("steer", pad_only);
    map->action_add_event("steer", map_key(KEY_RIGHT, false, InputMap::ALL_DEVICES));

    bool pressed = false;
    float strength = -1.0f, raw = -1.0f;
    Ref<InputEvent> tilt = map_axis(0, 0.75f);
    EXPECT_FALSE(map->event_get_action_status(tilt, "steer", false, &pressed, &strength, &raw)); // device 0
    EXPECT_EQ(strength, -1.0f);
    tilt->set_device(2);
    EXPECT_TRUE(map->event_get_action_status(tilt, "steer", false, &pressed, &strength, &raw));
    EXPECT_TRUE(pressed);
    EXPECT_FLOAT_EQ(strength, 0.5f);
    EXPECT_FLOAT_EQ(raw, 0.75f);

    Ref<InputEvent> key = map_key(KEY_RIGHT, false, 7, false);
    EXPECT_TRUE(map->event_get_action_status(key, "steer", false, &pressed, &strength, &raw));
    EXPECT_FALSE(pressed);
    EXPECT_EQ(strength, 0.0f);
    EXPECT_TRUE(map->event_is_action(key, "steer", true));
    EXPECT_FALSE(map->event_is_action(map_key(KEY_LEFT), "steer"));
}

TEST_F(InputMapTest, ActionEventsNameTheirActionThemselves) {
    map->add_action("jump");
    map->action_add_event("jump", map_key(KEY_SPACE));
    map->add_action("duck");
    bool pressed = false;
    float strength = -1.0f, raw = -1.0f;
    EXPECT_TRUE(map->event_get_action_status(map_action_event("jump", true, 0.3f), "jump", true, &pressed, &strength,
                                             &raw));
    EXPECT_TRUE(pressed);
    EXPECT_FLOAT_EQ(strength, 0.3f);
    EXPECT_EQ(raw, -1.0f); // left for the caller's preset
    // Another action's event: not this action, though its state is told.
    EXPECT_FALSE(map->event_get_action_status(map_action_event("jump", false, 0.3f), "duck", false, &pressed,
                                              &strength));
    EXPECT_FALSE(pressed);
    EXPECT_EQ(strength, 0.0f);
    // The stored key plays no part for an action event.
    EXPECT_TRUE(map->event_is_action(map_action_event("duck", true, 1.0f), "duck"));
}

// --- Suggestions ---------------------------------------------------------------------

TEST_F(InputMapTest, SuggestionIsTheClosestNameInMapOrder) {
    EXPECT_EQ(orvik::test::U(map->suggest_actions("jump")), "The InputMap action \"jump\" doesn't exist.");
    map->add_action("ui_accept");
    EXPECT_EQ(orvik::test::U(map->suggest_actions("ui_acept")),
              "The InputMap action \"ui_acept\" doesn't exist. Did you mean \"ui_accept\"?");
    EXPECT_EQ(orvik::test::U(map->suggest_actions("zzzz")), "The InputMap action \"zzzz\" doesn't exist.");

    // "ab1" and "ab2" score alike against "abc": the first in map order wins.
    map->add_action("ab1");
    map->add_action("ab2");
    String first;
    const List<StringName> actions = map->get_actions();
    for (const List<StringName>::Element* E = actions.front(); E; E = E->next()) {
        if (String(E->get()).begins_with("ab")) {
            first = E->get();
            break;
        }
    }
    EXPECT_EQ(orvik::test::U(map->suggest_actions("abc")), "The InputMap action \"abc\" doesn't exist. Did you mean \"" +
                                                  orvik::test::U(first) + "\"?");
}

TEST_F(InputMapTest, SuggestionsAgreeWithAnIndependentScore) {
    const char* names[] = {"ui_accept", "ui_cancel", "move_left", "move_right", "move_up", "jump", "jump_high",
                           "shoot", "shoot_alt", "crouch", "pause_menu", "inventory", "map", "x", "aa"};
    const char* asked[] = {"ui_acept", "ui_cancle", "move_lft", "moveright", "jmp", "jump_hi", "shot", "crouch2",
                           "pause", "inventroy", "mapp", "zz", "x", "a", "aaa", "left_move", "ui_"};
    for (const char* n : names) map->add_action(n);
    List<StringName> order = map->get_actions();

    std::ostringstream pairs;
    for (const char* a : asked)
        for (const List<StringName>::Element* E = order.front(); E; E = E->next())
            pairs << orvik::test::U(String(E->get())) << '\t' << a << '\n';
    orvik::test::TempDir dir;
    dir.write("pairs.txt", pairs.str());
    const std::string script = orvik::test::source_dir() + "/tests/core/input_map_similarity.py";
    ASSERT_EQ(orvik::test::run_command("/usr/bin/python3 " + script + " < " + (dir / "pairs.txt").string() + " > " +
                                       (dir / "scores.txt").string()),
              0);
    std::istringstream scores(orvik::test::read_file(dir / "scores.txt"));

    for (const char* a : asked) {
        std::string best;
        double best_score = 0.0;
        for (const List<StringName>::Element* E = order.front(); E; E = E->next()) {
            double score = 0.0;
            ASSERT_TRUE(scores >> score);
            if (score > best_score) {
                best_score = score;
                best = orvik::test::U(String(E->get()));
            }
        }
        std::string expected = std::string("The InputMap action \"") + a + "\" doesn't exist.";
        if (best_score >= 0.4) expected += " Did you mean \"" + best + "\"?";
        EXPECT_EQ(orvik::test::U(map->suggest_actions(a)), expected) << a;
    }
}

// --- Loading -------------------------------------------------------------------------

TEST_F(InputMapTest, LoadingFromSettingsReplacesEveryAction) {
    map->add_action("added_by_script");
    Array jump_events;
    jump_events.push_back(map_key(KEY_SPACE));
    jump_events.push_back(map_key(KEY_SPACE)); // an exact duplicate is dropped
    jump_events.push_back(5);
    jump_events.push_back(String("not an event"));
    jump_events.push_back(map_axis(1, -1.0f));
    write("input/jump", map_setting(0.2, jump_events));
    write("input/number", 7);
    write("input/menu/open", map_setting(Variant(), Array()));
    write("input/no_events", map_setting(0.3, Array(), false));
    write("inputs/other", map_setting(0.1, Array()));
    write("Input/upper", map_setting(0.1, Array()));

    ReportCatcher catcher;
    map->load_from_globals();
    EXPECT_EQ(catcher.count(), 0u);
    EXPECT_FALSE(map->has_action("added_by_script"));
    EXPECT_FALSE(map->has_action("other"));
    EXPECT_FALSE(map->has_action("upper"));
    EXPECT_TRUE(map->has_action("ui_accept")); // the built-in settings
    EXPECT_FLOAT_EQ(map->action_get_deadzone("jump"), 0.2f);
    EXPECT_EQ(map_size(*map, "jump"), 2);
    EXPECT_EQ(map->action_get_deadzone("number"), 0.5f);
    EXPECT_EQ(map_size(*map, "number"), 0);
    EXPECT_EQ(map->action_get_deadzone("menu/open"), 0.5f);
    EXPECT_FLOAT_EQ(map->action_get_deadzone("no_events"), 0.3f);

    // Reading must not add keys to the setting's own dictionary: they would be saved.
    Dictionary stored = read("input/no_events");
    EXPECT_EQ(stored.size(), 1);
    EXPECT_FALSE(stored.has("events"));
}

TEST_F(InputMapTest, ActionsOfASavedProjectFileLoadEndToEnd) {
    Array events;
    events.push_back(map_key(KEY_W, true));
    events.push_back(map_axis(1, -1.0f));
    write("input/forward", map_setting(0.35, events));
    write("input/idle", map_setting(0.6, Array(), false));
    orvik::test::TempDir dir;
    const String file = s8((dir / "project.orvik").string());
    ASSERT_EQ(ps->save_custom(file), OK);

    memdelete(ps);
    ps = memnew(ProjectSettings);
    ASSERT_EQ(ps->_load_settings_text(file), OK);
    map->load_from_globals();
    EXPECT_FLOAT_EQ(map->action_get_deadzone("forward"), 0.35f);
    const LocalVector<Ref<InputEvent>>* loaded = map->get_action_list("forward");
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->size(), 2);
    EXPECT_TRUE(map->event_is_action(map_key(KEY_W, true), "forward", true));
    EXPECT_FALSE(map->event_is_action(map_key(KEY_W), "forward"));
    bool pressed = false;
    float strength = 0.0f;
    EXPECT_TRUE(map->event_get_action_status(map_axis(1, -0.675f), "forward", false, &pressed, &strength));
    EXPECT_TRUE(pressed);
    EXPECT_FLOAT_EQ(strength, 0.5f);
    EXPECT_FLOAT_EQ(map->action_get_deadzone("idle"), 0.6f);

    // Saved again after loading, the action without events stays without them.
    ASSERT_EQ(ps->save_custom(file), OK);
    const std::string text = orvik::test::read_file(dir / "project.orvik");
    const size_t idle = text.find("idle=");
    ASSERT_NE(idle, std::string::npos);
    const std::string idle_line = text.substr(idle, text.find('\n', idle) - idle);
    EXPECT_EQ(idle_line.find("events"), std::string::npos) << idle_line;
}

TEST_F(InputMapTest, DefaultActionsAreTheBuiltInKeys) {
    map->add_action("ui_cancel", 0.9f);
    ReportCatcher catcher;
    map->load_default();
    EXPECT_EQ(catcher.count(), 1u); // the existing "ui_cancel"
    EXPECT_EQ(map->get_actions().size(), 13);
    EXPECT_EQ(map->action_get_deadzone("ui_cancel"), 0.9f);
    EXPECT_EQ(map_size(*map, "ui_cancel"), 1);
    EXPECT_EQ(map_size(*map, "ui_accept"), 3);
    EXPECT_TRUE(map->event_is_action(map_key(KEY_KP_ENTER), "ui_accept", true));
    EXPECT_TRUE(map->event_is_action(map_key(KEY_TAB, true), "ui_focus_prev", true));
    EXPECT_FALSE(map->event_is_action(map_key(KEY_TAB), "ui_focus_prev"));
    EXPECT_TRUE(map->event_is_action(map_key(KEY_END), "ui_end"));
}

// --- Script interface ----------------------------------------------------------------

TEST_F(InputMapTest, ScriptMethodsWorkOnTheMap) {
    const char* methods[] = {"has_action",         "get_actions",        "add_action",         "erase_action",
                             "action_set_deadzone", "action_get_deadzone", "action_add_event",   "action_has_event",
                             "action_erase_event",  "action_erase_events", "get_action_list",    "event_is_action",
                             "load_from_globals"};
    for (const char* m : methods) EXPECT_TRUE(ClassDB::has_method("InputMap", m, true)) << m;

    call("add_action", {String("run")});
    EXPECT_TRUE(bool(call("has_action", {String("run")})));
    EXPECT_FLOAT_EQ(float(call("action_get_deadzone", {String("run")})), 0.5f);
    Ref<InputEvent> key = map_key(KEY_R);
    call("action_add_event", {String("run"), key});
    Array list = call("get_action_list", {String("run")});
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(Ref<InputEvent>(list[0]).ptr(), key.ptr()); // the very object the map matches with
    EXPECT_TRUE(bool(call("event_is_action", {key, String("run")})));
    Array names = call("get_actions", {});
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0].get_type(), Variant::STRING);
    call("erase_action", {String("run")});
    EXPECT_FALSE(map->has_action("run"));
}
