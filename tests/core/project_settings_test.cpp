#include <gtest/gtest.h>

#include <string>

#include "core/io/file_access_pack.h"
#include "core/os/dir_access.h"
#include "core/project_settings.h"
#include "drivers/unix/dir_access_unix.h"
#include "tests/core/os/test_os.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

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

using ProjectSettingsTest = orvik::test::VariantTestBase;

} // namespace

TEST_F(ProjectSettingsTest, DefaultsAreCreatedOnceAndReadThroughProperties) {
    EXPECT_EQ(U(_GLOBAL_DEF("locale/fallback", "en")), "en"); // no settings: the default
    ProjectSettings ps;
    EXPECT_FALSE(ps.has_setting("locale/fallback"));
    EXPECT_EQ(U(_GLOBAL_DEF("locale/fallback", "en")), "en");
    EXPECT_TRUE(ps.has_setting("locale/fallback"));
    ps.set("locale/fallback", "fr");
    EXPECT_EQ(U(_GLOBAL_DEF("locale/fallback", "en")), "fr"); // an existing value wins
    EXPECT_EQ(U(ps.get("locale/fallback")), "fr");

    bool valid = false;
    Variant missing = ps.get("no/such", &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(missing.get_type(), Variant::NIL);

    // Engine-defined settings come before the project's own in the order.
    ps.set_setting("game/own", 3);
    EXPECT_GE(ps.get_order("game/own"), ProjectSettings::NO_BUILTIN_ORDER_BASE);
    EXPECT_LT(ps.get_order("locale/fallback"), ProjectSettings::NO_BUILTIN_ORDER_BASE);

    ps.set_setting("game/own", Variant());
    EXPECT_FALSE(ps.has_setting("game/own"));
}

TEST_F(ProjectSettingsTest, MountedPacksServeResourceDirectories) {
    orvik::test::test_os();
    ProjectSettings ps;
    EXPECT_FALSE(ps._load_resource_pack("a.ok")); // no packed-file table yet
    PackedData table;
    table.add_pack_source(memnew(NamedSource));
    EXPECT_FALSE(ps._load_resource_pack("a.zip"));
    EXPECT_FALSE(ps._load_resource_pack("a.ok", true, -4));
    table.set_lookups_disabled(true);
    EXPECT_FALSE(ps._load_resource_pack("a.ok"));
    table.set_lookups_disabled(false);

    {
        DirAccessRef da(DirAccess::create(DirAccess::ACCESS_RESOURCES));
        EXPECT_NE(U(da->get_filesystem_type()), "PCK");
    }
    ASSERT_TRUE(ps._load_resource_pack("a.ok"));
    {
        DirAccessRef da(DirAccess::create(DirAccess::ACCESS_RESOURCES));
        EXPECT_EQ(U(da->get_filesystem_type()), "PCK");
        EXPECT_TRUE(da->dir_exists("res://from_pack"));
    }
    // Give "res://" back to the real file system for the other tests.
    DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
}
