// Start-up's registration sequence run for real: the server, scene and
// module types in their order, the module list against its documented order,
// and the game bridge made by name and called as a script would call it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_db.h"
#include "core/engine.h"
#include "core/reference.h"
#include "core/script_language.h"
#include "modules/register_module_types.h"
#include "scene/register_scene_types.h"
#include "scene/scene_string_names.h"
#include "servers/register_server_types.h"
#include "tests/core/project_settings_support.h"

namespace orvik::test {
namespace {

class RegistrationTest : public ProjectSettingsTestBase {
protected:
    Engine engine;

    void SetUp() override {
        ProjectSettingsTestBase::SetUp();
        register_server_types();
        register_scene_types();
        register_module_types();
    }
    void TearDown() override {
        unregister_module_types();
        unregister_scene_types();
        unregister_server_types();
        ProjectSettingsTestBase::TearDown();
    }
};

TEST_F(RegistrationTest, ModulesFollowTheirOneOrderAndThePendingOnesAreNamed) {
    const std::vector<std::string> expected{
        "bmp",       "csg",      "dds",      "enet",        "freetype",   "ovnative",      "ovscript",
        "gridmap",   "hdr",      "jpg",      "jsonrpc",     "mbedtls",    "minimp3",       "mobile_vr",
        "navigation", "ogg",     "opensimplex", "opus",     "pvr",        "regex",         "squish",
        "stb_vorbis", "svg",     "tga",      "theora",      "brimsal",    "upnp",          "vhacd",
        "visual_script", "vorbis", "webm",   "webp",        "webrtc",     "websocket",     "webxr"};
    std::vector<std::string> names;
    std::string pending;
    for (const ModuleRow& row : module_list()) {
        names.push_back(row.name);
        EXPECT_EQ(row.register_types == nullptr, row.unregister_types == nullptr) << row.name;
        if (!row.register_types) pending += std::string(" ") + row.name;
    }
    EXPECT_EQ(names, expected);
    for (const char* built : {"csg", "freetype", "gridmap", "ovscript", "brimsal"}) {
        EXPECT_EQ(pending.find(std::string(" ") + built + " "), std::string::npos) << built;
    }
    std::printf("Pending modules:%s\n", pending.c_str());
}

TEST_F(RegistrationTest, TheGameBridgeIsMadeByNameAndAnswersNullBeforeItIsInitialised) {
    ASSERT_TRUE(ClassDB::class_exists("VelkoRuntime"));
    EXPECT_EQ(String(ClassDB::get_parent_class("VelkoRuntime")), "Reference");
    EXPECT_TRUE(ClassDB::class_exists("OVScript"));
    EXPECT_TRUE(ClassDB::class_exists("SceneTree"));
    EXPECT_NE(SceneStringNames::get_singleton(), nullptr);

    Object* made = ClassDB::instance("VelkoRuntime");
    ASSERT_NE(made, nullptr);
    Ref<Reference> runtime(Object::cast_to<Reference>(made));
    ASSERT_TRUE(runtime.is_valid());
    EXPECT_EQ(String(runtime->call("query", "status", "{}")), "null");
    const String error = runtime->call("execute", "play", "{}");
    EXPECT_FALSE(error.empty());
}

TEST_F(RegistrationTest, UnregistrationTakesTheSceneNamesAndTheScriptLanguageAway) {
    const int languages = ScriptServer::get_language_count();
    EXPECT_GE(languages, 1);
    unregister_module_types();
    unregister_scene_types();
    EXPECT_EQ(ScriptServer::get_language_count(), languages - 1);
    EXPECT_EQ(SceneStringNames::get_singleton(), nullptr);
    // The class records stay until the class database goes with the core.
    EXPECT_TRUE(ClassDB::class_exists("VelkoRuntime"));
    register_scene_types();
    register_module_types();
}

} // namespace
} // namespace orvik::test
