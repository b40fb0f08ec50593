// The settings store: writes and reads, orders, feature overrides, custom
// features, the property list, definitions, reverting and the change
// notification.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/io/file_access_pack.h"
#include "core/os/dir_access.h"
#include "drivers/unix/dir_access_unix.h"
#include "tests/core/project_settings_support.h"
#include "tests/core/report_catcher.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::U;

// Accepts packs whose name ends in ".ok" and adds one directory from each.
struct NamedSource : PackSource {
    bool try_open_pack(const String& p_path, bool p_replace, uint64_t p_offset) override {
        if (!p_path.ends_with(".ok")) return false;
        PackedData::get_singleton()->add_path(p_path, "res://from_pack/file", p_offset + 1, 0, nullptr, this,
                                              p_replace);
        return true;
    }
    FileAccess* get_file(const String&, PackedData::PackedFile*) override { return nullptr; }
};

class ProjectSettingsStoreTest : public orvik::test::ProjectSettingsTestBase {
protected:
    std::vector<std::string> listed(const char* p_prefix) {
        List<PropertyInfo> list;
        ps->get_property_list(&list);
        std::vector<std::string> names;
        for (const List<PropertyInfo>::Element* E = list.front(); E; E = E->next()) {
            if (E->get().name.begins_with(p_prefix)) names.push_back(U(E->get().name));
        }
        return names;
    }
    PropertyInfo listed_info(const char* p_name) {
        List<PropertyInfo> list;
        ps->get_property_list(&list);
        for (const List<PropertyInfo>::Element* E = list.front(); E; E = E->next()) {
            if (E->get().name == p_name) return E->get();
        }
        ADD_FAILURE() << "not listed: " << p_name;
        return PropertyInfo();
    }
};

} // namespace

TEST_F(ProjectSettingsStoreTest, WritesCreateReadAndRemoveSettings) {
    write("game/speed", 3);
    EXPECT_TRUE(ps->has_setting("game/speed"));
    EXPECT_EQ(int(read("game/speed")), 3);
    // Every setting once took a number from this range, the defaults too.
    const int first = ps->get_order("game/speed");
    EXPECT_GE(first, ProjectSettings::NO_BUILTIN_ORDER_BASE);
    write("game/other", 1);
    EXPECT_EQ(ps->get_order("game/other"), first + 1);
    write("game/speed", 4); // a rewrite keeps the order
    EXPECT_EQ(ps->get_order("game/speed"), first);

    // Nil removes; a later write starts over at the end, even for a built-in setting.
    write("application/config/name", Variant());
    EXPECT_FALSE(ps->has_setting("application/config/name"));
    ReportCatcher reports;
    bool valid = true;
    EXPECT_EQ(ps->get("application/config/name", &valid).get_type(), Variant::NIL);
    EXPECT_FALSE(valid);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().error, "Property not found: application/config/name");
    EXPECT_EQ(reports.last().type, ERR_HANDLER_WARNING);
    write("application/config/name", "x");
    EXPECT_EQ(ps->get_order("application/config/name"), first + 2);
}

TEST_F(ProjectSettingsStoreTest, MisusedKeysAreReportedAndChangeNothing) {
    ReportCatcher reports;
    ps->set_order("no/such", 3);
    ps->set_initial_value("no/such", 1);
    ps->set_restart_if_changed("no/such", true);
    ps->set_hide_from_editor("no/such", true);
    ps->set_builtin_order("no/such");
    ps->set_ignore_value_in_docs("no/such", true);
    ASSERT_EQ(reports.count(), 6u);
    for (const orvik::test::Report& r : reports.reports()) {
        EXPECT_EQ(r.error, "Condition \"!props.has(p_name)\" is true.");
        EXPECT_EQ(r.message, "Request for nonexistent project setting: no/such.");
    }
    reports.clear();
    EXPECT_EQ(ps->get_order("no/such"), -1);
    EXPECT_FALSE(ps->get_ignore_value_in_docs("no/such"));
    ps->set_custom_property_info("no/such", PropertyInfo(Variant::INT, "x"));
    ASSERT_EQ(reports.count(), 3u);
    EXPECT_EQ(reports.reports()[0].error, "Condition \"!props.has(p_name)\" is true. Returned: -1");
    EXPECT_EQ(reports.reports()[1].error, "Condition \"!props.has(p_name)\" is true. Returned: false");
    EXPECT_EQ(reports.reports()[2].error, "Condition \"!props.has(p_prop)\" is true.");
    EXPECT_FALSE(ps->has_setting("no/such"));
    EXPECT_FALSE(ps->get_custom_property_info().has("no/such"));

    // Absent keys answer quietly where nothing is asked of them.
    reports.clear();
    EXPECT_FALSE(ps->property_can_revert("no/such"));
    EXPECT_EQ(ps->property_get_revert("no/such").get_type(), Variant::NIL);
    EXPECT_FALSE(ps->has_custom_feature("no_such"));
    EXPECT_EQ(reports.count(), 0u);
}

TEST_F(ProjectSettingsStoreTest, CustomFeaturesComeFromTheirOwnKey) {
    write("_custom_features", "alpha,,beta , alpha");
    EXPECT_FALSE(ps->has_setting("_custom_features"));
    EXPECT_TRUE(ps->has_custom_feature("alpha"));
    EXPECT_TRUE(ps->has_custom_feature(""));      // two commas in a row
    EXPECT_TRUE(ps->has_custom_feature("beta "));  // pieces are not trimmed
    EXPECT_TRUE(ps->has_custom_feature(" alpha")); // ... on either side
    EXPECT_FALSE(ps->has_custom_feature("beta"));
    EXPECT_TRUE(listed("_custom").empty());
    EXPECT_TRUE(OS::get_singleton()->has_feature("alpha"));
}

TEST_F(ProjectSettingsStoreTest, FeatureOverridesRedirectReadsOfTheirBaseKey) {
    // "pc" is a feature of the test OS; "mobile" is not.
    write("x/size", 1);
    write("x/size.mobile", 2);
    EXPECT_EQ(int(read("x/size")), 1);
    write("x/size.pc", 3);
    EXPECT_EQ(int(read("x/size")), 3);
    write("x/size.mobile. pc", 4); // later tags count too, trimmed; the last override written wins
    EXPECT_EQ(int(read("x/size")), 4);
    EXPECT_EQ(int(read("x/size.pc")), 3); // an override stays a setting of its own

    // Custom features enable tags only for keys written after them.
    write("y/size", 1);
    write("y/size.late", 2);
    write("_custom_features", "late");
    EXPECT_EQ(int(read("y/size")), 1);
    write("y/size.late", 2);
    EXPECT_EQ(int(read("y/size")), 2);

    // Removing the override leaves its base key unreadable, though it exists.
    write("y/size.late", Variant());
    ReportCatcher reports;
    EXPECT_EQ(read("y/size").get_type(), Variant::NIL);
    EXPECT_TRUE(reports.mentions("Property not found: y/size.late"));
    EXPECT_TRUE(ps->has_setting("y/size"));

    // Without overrides reads see the plain key and writes record none.
    ps->set_disable_feature_overrides(true);
    EXPECT_EQ(int(read("x/size")), 1);
    write("z/size", 1);
    write("z/size.pc", 2);
    ps->set_disable_feature_overrides(false);
    EXPECT_EQ(int(read("z/size")), 1);
}

TEST_F(ProjectSettingsStoreTest, PropertyListIsSortedWithUsageAndHints) {
    write("zz/b", 1);
    write("zz/a", 2);
    ps->set_order("zz/b", 7);
    ps->set_order("zz/a", 7); // equal orders list by name
    write("zz/c", 3);
    ps->set_order("zz/c", 3);
    EXPECT_EQ(listed("zz/"), (std::vector<std::string>{"zz/c", "zz/a", "zz/b"}));

    write("zz/hidden", 1);
    ps->set_hide_from_editor("zz/hidden", true);
    EXPECT_EQ(listed("zz/hidden"), std::vector<std::string>{});

    struct UsageCase {
        const char* key;
        uint32_t usage;
    };
    const UsageCase cases[] = {
        {"input/ui_accept", PROPERTY_USAGE_STORAGE},
        {"import/x", PROPERTY_USAGE_STORAGE},
        {"export/x", PROPERTY_USAGE_STORAGE},
        {"locale/fallback", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR},
        {"/locale/x", PROPERTY_USAGE_STORAGE},
        {"application/config/use_hidden_project_data_directory",
         PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_RESTART_IF_CHANGED},
    };
    for (const UsageCase& c : cases) {
        if (!ps->has_setting(c.key)) write(c.key, 1);
        EXPECT_EQ(listed_info(c.key).usage, c.usage) << c.key;
    }

    // A tagged key is described by its base key's hint, under its own name.
    write("display/window/size/width.pc", 800);
    PropertyInfo tagged = listed_info("display/window/size/width.pc");
    EXPECT_EQ(tagged.hint, PROPERTY_HINT_RANGE);
    EXPECT_EQ(U(tagged.hint_string), "0,7680,1,or_greater");
    EXPECT_EQ(tagged.usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR));

    // The class's category comes before the settings.
    List<PropertyInfo> list;
    ps->get_property_list(&list);
    bool category_first = false;
    for (const List<PropertyInfo>::Element* E = list.front(); E; E = E->next()) {
        if (E->get().name == "ProjectSettings") {
            category_first = E->get().usage == PROPERTY_USAGE_CATEGORY;
            break;
        }
        if (E->get().name.begins_with("application/")) break;
    }
    EXPECT_TRUE(category_first);
}

TEST_F(ProjectSettingsStoreTest, DefinitionsKeepProjectValuesAndTakeBuiltinOrders) {
    write("game/from_file", 5);
    EXPECT_EQ(int(_GLOBAL_DEF("game/from_file", 1, true)), 5);
    EXPECT_LT(ps->get_order("game/from_file"), ProjectSettings::NO_BUILTIN_ORDER_BASE);
    EXPECT_GE(ps->get_order("game/from_file"), 46);
    EXPECT_TRUE(ps->property_can_revert("game/from_file"));
    EXPECT_EQ(int(ps->property_get_revert("game/from_file")), 1);
    const int order = ps->get_order("game/from_file");
    _GLOBAL_DEF("game/from_file", 1);
    EXPECT_EQ(ps->get_order("game/from_file"), order); // the first definition fixes the place

    EXPECT_EQ(int(_GLOBAL_DEF("game/fresh", 7)), 7);
    EXPECT_FALSE(ps->property_can_revert("game/fresh"));
    EXPECT_EQ(int(_GLOBAL_DEF("game/from_tag", 1)), 1);
    write("game/from_tag.pc", 2);
    EXPECT_EQ(int(_GLOBAL_DEF("game/from_tag", 1)), 2); // the override is read

    // A Nil default defines nothing and says so five times.
    ReportCatcher reports;
    EXPECT_EQ(_GLOBAL_DEF("game/nothing", Variant()).get_type(), Variant::NIL);
    EXPECT_FALSE(ps->has_setting("game/nothing"));
    EXPECT_EQ(reports.count(), 5u);
    EXPECT_TRUE(reports.mentions("Property not found: game/nothing"));
    EXPECT_TRUE(reports.has_message_containing("Request for nonexistent project setting: game/nothing."));

    // An alias takes the old key's value once; the old key stays.
    write("rendering/quality/2d/use_pixel_snap", true);
    EXPECT_TRUE(bool(_GLOBAL_DEF_ALIAS("rendering/2d/snapping/use_gpu_pixel_snap",
                                       "rendering/quality/2d/use_pixel_snap", false)));
    EXPECT_TRUE(ps->has_setting("rendering/quality/2d/use_pixel_snap"));
    write("rendering/2d/snapping/use_gpu_pixel_snap", false);
    EXPECT_FALSE(bool(_GLOBAL_DEF_ALIAS("rendering/2d/snapping/use_gpu_pixel_snap",
                                        "rendering/quality/2d/use_pixel_snap", false)));
}

TEST_F(ProjectSettingsStoreTest, ChangesAreAnnouncedOncePerIdleFrame) {
    // Made as the engine makes objects, so that their method is bound.
    orvik::test::PsChangeCounter& counter = *memnew(orvik::test::PsChangeCounter);
    orvik::test::PsChangeCounter& writer = *memnew(orvik::test::PsChangeCounter);
    ASSERT_EQ(ps->connect("project_settings_changed", &counter, "on_changed"), OK);

    ps->update(); // the first frame after construction
    ps->update();
    EXPECT_EQ(counter.changes, 1);

    write("no/such", Variant()); // even a write that changes nothing
    write("a/b", 1);
    ps->update();
    ps->update();
    ps->update();
    EXPECT_EQ(counter.changes, 2);

    // A listener's own write is covered by the emission it runs in.
    writer.write_back = true;
    ps->connect("project_settings_changed", &writer, "on_changed");
    write("a/b", 2);
    ps->update();
    ps->update();
    ps->update();
    EXPECT_EQ(counter.changes, 3);
    EXPECT_EQ(writer.changes, 1);
    memdelete(&writer);
    memdelete(&counter);
}

TEST_F(ProjectSettingsStoreTest, OnlyOneStoreExists) {
    ClassDB::register_class<ProjectSettings>();
    write("game/kept", 1);
    ReportCatcher reports;
    EXPECT_EQ(ClassDB::instance("ProjectSettings"), nullptr);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().function, "ProjectSettings");
    EXPECT_EQ(reports.last().error, "Condition \"singleton != nullptr\" is true.");
    EXPECT_EQ(reports.last().message, "Instantiating a new ProjectSettings singleton is not supported.");

    // One made directly is refused the same way, and its end leaves the real one in place.
    {
        ProjectSettings second;
        EXPECT_FALSE(second.has_setting("application/config/name"));
    }
    EXPECT_EQ(ProjectSettings::get_singleton(), ps);
    EXPECT_EQ(int(read("game/kept")), 1);
    EXPECT_EQ(reports.count(), 2u);

    memdelete(ps);
    ps = nullptr;
    EXPECT_EQ(ProjectSettings::get_singleton(), nullptr);
    Object* made = ClassDB::instance("ProjectSettings");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ProjectSettings::get_singleton(), made);
    ps = static_cast<ProjectSettings*>(made);
}

TEST_F(ProjectSettingsStoreTest, MountedPacksServeResourceDirectories) {
    EXPECT_FALSE(ps->_load_resource_pack("a.ok")); // no packed-file table yet
    PackedData table;
    table.add_pack_source(memnew(NamedSource));
    EXPECT_FALSE(ps->_load_resource_pack("a.zip"));
    EXPECT_FALSE(ps->_load_resource_pack("a.ok", true, -4));
    table.set_lookups_disabled(true);
    EXPECT_FALSE(ps->_load_resource_pack("a.ok"));
    table.set_lookups_disabled(false);
    EXPECT_FALSE(ps->is_using_datapack());

    {
        DirAccessRef da(DirAccess::create(DirAccess::ACCESS_RESOURCES));
        EXPECT_NE(U(da->get_filesystem_type()), "PCK");
    }
    ASSERT_TRUE(ps->_load_resource_pack("a.ok"));
    EXPECT_TRUE(ps->is_using_datapack());
    {
        DirAccessRef da(DirAccess::create(DirAccess::ACCESS_RESOURCES));
        EXPECT_EQ(U(da->get_filesystem_type()), "PCK");
        EXPECT_TRUE(da->dir_exists("res://from_pack"));
    }
    // Give "res://" back to the real file system for the other tests.
    DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
}
