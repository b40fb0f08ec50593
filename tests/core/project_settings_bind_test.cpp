// The settings store as scripts reach it: its class, bound methods, signal
// and "add_property_info".

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/core/project_settings_support.h"
#include "tests/core/report_catcher.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::U;

using ProjectSettingsScriptTest = orvik::test::ProjectSettingsTestBase;

Dictionary ps_info(std::initializer_list<std::pair<const char*, Variant>> p_entries) {
    Dictionary d;
    for (const auto& e : p_entries) d[e.first] = e.second;
    return d;
}

} // namespace

TEST_F(ProjectSettingsScriptTest, TheClassBindsItsMethodsInOrderAndItsSignal) {
    EXPECT_EQ(U(ps->get_class()), "ProjectSettings");
    EXPECT_TRUE(ps->is_class("Object"));
    EXPECT_EQ(ClassDB::get_parent_class("ProjectSettings"), StringName("Object"));
    EXPECT_TRUE(ClassDB::has_signal("ProjectSettings", "project_settings_changed"));

    List<MethodInfo> methods;
    ClassDB::get_method_list("ProjectSettings", &methods, true);
    std::vector<std::string> names;
    for (const List<MethodInfo>::Element* E = methods.front(); E; E = E->next()) names.push_back(U(E->get().name));
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {
        "add_property_info", "clear",       "get_order",           "get_setting",         "globalize_path",
        "has_setting",       "load_resource_pack", "localize_path", "property_can_revert", "property_get_revert",
        "save",              "save_custom", "set_initial_value",   "set_order",           "set_setting"};
    EXPECT_EQ(names, expected);
}

TEST_F(ProjectSettingsScriptTest, ScriptsCallTheStore) {
    ps->call("set_setting", "game/x", 5);
    EXPECT_TRUE(bool(ps->call("has_setting", "game/x")));
    EXPECT_EQ(int(ps->call("get_setting", "game/x")), 5);
    ps->call("set_order", "game/x", 3);
    EXPECT_EQ(int(ps->call("get_order", "game/x")), 3);
    ps->call("set_initial_value", "game/x", 1);
    EXPECT_TRUE(bool(ps->call("property_can_revert", "game/x")));
    EXPECT_EQ(int(ps->call("property_get_revert", "game/x")), 1);
    EXPECT_EQ(U(ps->call("globalize_path", "user://a")), U(ps->globalize_path("user://a")));
    ps->call("clear", "game/x");
    EXPECT_FALSE(ps->has_setting("game/x"));

    // The pack path alone uses the defaults; without a pack table nothing mounts.
    Variant::CallError ce;
    const Variant pack("none.pck");
    const Variant* args[] = {&pack};
    EXPECT_FALSE(bool(ps->call("load_resource_pack", args, 1, ce)));
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK);

    ReportCatcher reports;
    EXPECT_EQ(int(ps->call("save_custom", "x.json")), int(ERR_FILE_UNRECOGNIZED));
}

TEST_F(ProjectSettingsScriptTest, AddPropertyInfoChecksInOrderAndReplacesWholly) {
    write("game/speed", 1.0);
    write("game/speed.pc", 2.0);

    struct Case {
        Dictionary info;
        const char* error;
    };
    const Case refused[] = {
        {ps_info({}), "Condition \"!p_info.has(\"name\")\" is true."},
        {ps_info({{"name", "game/speed"}}), "Condition \"!p_info.has(\"type\")\" is true."},
        {ps_info({{"name", "game/none"}, {"type", 99}}), "Condition \"!props.has(pinfo.name)\" is true."},
        {ps_info({{"name", "game/speed"}, {"type", 27}}), "Index pinfo.type = 27 is out of bounds (Variant::VARIANT_MAX = 27)."},
        {ps_info({{"name", "game/speed"}, {"type", -1}}), "Index pinfo.type = -1 is out of bounds (Variant::VARIANT_MAX = 27)."},
    };
    for (const Case& c : refused) {
        ReportCatcher reports;
        ps->call("add_property_info", c.info);
        ASSERT_EQ(reports.count(), 1u) << c.error;
        EXPECT_EQ(reports.last().error, c.error);
        EXPECT_FALSE(ps->get_custom_property_info().has("game/speed"));
    }

    ps->call("add_property_info", ps_info({{"name", "game/speed"}, {"type", int(Variant::REAL)},
                                           {"hint", int(PROPERTY_HINT_RANGE)}, {"hint_string", "0,10"},
                                           {"usage", 0}}));
    PropertyInfo info = ps->get_custom_property_info()["game/speed"];
    EXPECT_EQ(info.type, Variant::REAL);
    EXPECT_EQ(info.hint, PROPERTY_HINT_RANGE);
    EXPECT_EQ(U(info.hint_string), "0,10");
    EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));

    ps->call("add_property_info", ps_info({{"name", "game/speed"}, {"type", int(Variant::INT)}}));
    info = ps->get_custom_property_info()["game/speed"];
    EXPECT_EQ(info.type, Variant::INT);
    EXPECT_EQ(info.hint, PROPERTY_HINT_NONE);
    EXPECT_EQ(U(info.hint_string), "");

    // A tagged name keeps its info under the full key.
    ps->call("add_property_info", ps_info({{"name", "game/speed.pc"}, {"type", int(Variant::REAL)}}));
    EXPECT_TRUE(ps->get_custom_property_info().has("game/speed.pc"));
}
