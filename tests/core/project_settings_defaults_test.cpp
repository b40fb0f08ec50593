// The settings every new store starts with: values, built-in orders, editor
// hints and the default input actions.

#include <gtest/gtest.h>

#include "core/io/compression.h"
#include "core/os/input_event.h"
#include "core/os/keyboard.h"
#include "tests/core/project_settings_support.h"

namespace {

using orvik::test::U;

using ProjectSettingsDefaultsTest = orvik::test::ProjectSettingsTestBase;

struct ExpectedDefault {
    const char* key;
    int order;
    Variant value;
};

} // namespace

TEST_F(ProjectSettingsDefaultsTest, SettingsHoldTheirDefaultsInDefinitionOrder) {
    const ExpectedDefault cases[] = {
        {"application/config/name", 0, ""},
        {"application/config/use_hidden_project_data_directory", 5, true},
        {"application/config/project_settings_override", 8, ""},
        {"display/window/size/width", 9, 1024},
        {"display/window/size/height", 10, 600},
        {"display/window/size/resizable", 11, true},
        {"display/window/size/test_height", 16, 0},
        {"audio/default_bus_layout", 17, "res://default_bus_layout.tres"},
        {"editor/script_templates_search_path", 21, "res://script_templates"},
        {"input/ui_accept", 24, Variant()},
        {"input/ui_end", 36, Variant()},
        {"physics/3d/smooth_trimesh_collision", 37, false},
        {"rendering/quality/filters/sharpen_intensity", 38, 0.0},
        {"debug/settings/profiler/max_functions", 39, 16384},
        {"compression/formats/zstd/long_distance_matching", 40, false},
        {"compression/formats/zstd/compression_level", 41, 3},
        {"compression/formats/zstd/window_log_size", 42, 27},
        {"compression/formats/zlib/compression_level", 43, -1},
        {"compression/formats/gzip/compression_level", 44, -1},
        {"android/modules", 45, ""},
    };
    for (const ExpectedDefault& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(ps->has_setting(c.key));
        EXPECT_EQ(ps->get_order(c.key), c.order);
        if (c.value.get_type() != Variant::NIL) {
            EXPECT_EQ(read(c.key), c.value);
            EXPECT_FALSE(ps->property_can_revert(c.key)); // the default is the initial value
        }
    }
    EXPECT_EQ(U(String(read("editor/search_in_file_extensions"))), "[ov, ovshader, shader]");
    _GLOBAL_DEF("later/setting", 1);
    EXPECT_EQ(ps->get_order("later/setting"), 46);

    // Values are not held to their hints.
    write("display/window/size/width", 10000);
    EXPECT_EQ(int(read("display/window/size/width")), 10000);
}

TEST_F(ProjectSettingsDefaultsTest, HintsDescribeSettingsIncludingOnesDefinedLater) {
    const Map<StringName, PropertyInfo>& hints = ps->get_custom_property_info();
    const PropertyInfo& scene = hints["editor/scene_naming"];
    EXPECT_EQ(scene.hint, PROPERTY_HINT_ENUM);
    EXPECT_EQ(U(scene.hint_string), "Auto,PascalCase,snake_case");
    EXPECT_EQ(scene.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
    EXPECT_EQ(hints["application/run/main_scene"].hint, PROPERTY_HINT_FILE);
    EXPECT_EQ(hints["application/config/description"].hint, PROPERTY_HINT_MULTILINE_TEXT);

    EXPECT_FALSE(ps->has_setting("display/window/handheld/orientation"));
    _GLOBAL_DEF("display/window/handheld/orientation", "landscape");
    List<PropertyInfo> list;
    ps->get_property_list(&list);
    bool found = false;
    for (const List<PropertyInfo>::Element* E = list.front(); E; E = E->next()) {
        const PropertyInfo& info = E->get();
        if (info.name == "display/window/handheld/orientation") {
            found = true;
            EXPECT_EQ(info.hint, PROPERTY_HINT_ENUM);
            EXPECT_EQ(info.hint_string.get_slice_count(","), 7);
        }
        if (info.name == "application/config/use_hidden_project_data_directory") {
            EXPECT_TRUE(info.usage & PROPERTY_USAGE_RESTART_IF_CHANGED);
        }
        if (info.name == "display/window/size/width") EXPECT_FALSE(info.usage & PROPERTY_USAGE_RESTART_IF_CHANGED);
    }
    EXPECT_TRUE(found);
}

TEST_F(ProjectSettingsDefaultsTest, InputActionsHoldTheirEventsInOrder) {
    Dictionary accept = read("input/ui_accept");
    ASSERT_EQ(accept.size(), 2);
    EXPECT_EQ(accept.get_key_at_index(0), Variant("deadzone"));
    EXPECT_EQ(double(accept["deadzone"]), 0.5);
    Array events = accept["events"];
    ASSERT_EQ(events.size(), 4);
    const uint32_t keys[] = {KEY_ENTER, KEY_KP_ENTER, KEY_SPACE};
    for (int i = 0; i < 3; i++) {
        Ref<InputEventKey> key = events[i];
        ASSERT_TRUE(key.is_valid()) << i;
        EXPECT_EQ(key->get_scancode(), keys[i]);
        EXPECT_FALSE(key->get_shift());
    }
    Ref<InputEventJoypadButton> joy = events[3];
    ASSERT_TRUE(joy.is_valid());
    EXPECT_EQ(joy->get_button_index(), 0);

    // Focus back is Tab with Shift, focus forward the same key alone.
    Ref<InputEventKey> prev = Array(Dictionary(read("input/ui_focus_prev"))["events"])[0];
    Ref<InputEventKey> next = Array(Dictionary(read("input/ui_focus_next"))["events"])[0];
    ASSERT_TRUE(prev.is_valid() && next.is_valid());
    EXPECT_EQ(prev->get_scancode(), uint32_t(KEY_TAB));
    EXPECT_TRUE(prev->get_shift());
    EXPECT_EQ(next->get_scancode(), uint32_t(KEY_TAB));
    EXPECT_FALSE(next->get_shift());

    Ref<InputEventJoypadButton> left = Array(Dictionary(read("input/ui_left"))["events"])[1];
    ASSERT_TRUE(left.is_valid());
    EXPECT_EQ(left->get_button_index(), 14);
}

TEST_F(ProjectSettingsDefaultsTest, CompressionDefaultsFollowTheModuleAtConstruction) {
    memdelete(ps);
    const int saved = Compression::zstd_level;
    Compression::zstd_level = 9;
    ps = memnew(ProjectSettings);
    Compression::zstd_level = saved;
    EXPECT_EQ(int(read("compression/formats/zstd/compression_level")), 9);
    EXPECT_EQ(int(ps->property_get_revert("compression/formats/zstd/compression_level")), 9);
}

TEST_F(ProjectSettingsDefaultsTest, OptimizerPresetsAreListedByName) {
    EXPECT_TRUE(ps->get_optimizer_presets().empty());
    write("optimizer_presets/b", 1);
    write("optimizer_presets/a/detail", 2);
    Vector<String> presets = ps->get_optimizer_presets();
    ASSERT_EQ(presets.size(), 2);
    EXPECT_EQ(U(presets[0]), "a");
    EXPECT_EQ(U(presets[1]), "b");
}
