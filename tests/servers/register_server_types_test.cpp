// The server registration table against the documented 56 classes in their
// groups, what the class database holds after registration, the physics
// settings and the servers that scripts may make by name without taking
// over the process-wide server.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/class_db.h"
#include "core/engine.h"
#include "core/project_settings.h"
#include "servers/arvr_server.h"
#include "servers/audio_server.h"
#include "servers/camera_server.h"
#include "servers/register_server_types.h"
#include "tests/core/project_settings_support.h"
#include "tests/core/report_catcher.h"

namespace orvik::test {
namespace {

// In registration order, "Class:Base", "*" marking the virtual classes.
const char* const server_catalogue =
    "VisualServer*:Object AudioServer:Object PhysicsServer*:Object Physics2DServer*:Object "
    "NavigationServer*:Object Navigation2DServer*:Object ARVRServer:Object CameraServer:Object "
    "ARVRInterface*:Reference ARVRPositionalTracker:Reference "
    "AudioStream*:Resource AudioStreamPlayback*:Reference AudioStreamPlaybackResampled*:AudioStreamPlayback "
    "AudioStreamMicrophone:AudioStream AudioStreamRandomPitch:AudioStream "
    "AudioEffect*:Resource AudioEffectInstance*:Reference "
    "AudioEffectEQ:AudioEffect AudioEffectFilter:AudioEffect "
    "AudioBusLayout:Resource AudioStreamGenerator:AudioStream "
    "AudioStreamGeneratorPlayback*:AudioStreamPlaybackResampled "
    "AudioEffectAmplify:AudioEffect AudioEffectReverb:AudioEffect AudioEffectLowPassFilter:AudioEffectFilter "
    "AudioEffectHighPassFilter:AudioEffectFilter AudioEffectBandPassFilter:AudioEffectFilter "
    "AudioEffectNotchFilter:AudioEffectFilter AudioEffectBandLimitFilter:AudioEffectFilter "
    "AudioEffectLowShelfFilter:AudioEffectFilter AudioEffectHighShelfFilter:AudioEffectFilter "
    "AudioEffectEQ6:AudioEffectEQ AudioEffectEQ10:AudioEffectEQ AudioEffectEQ21:AudioEffectEQ "
    "AudioEffectDistortion:AudioEffect AudioEffectStereoEnhance:AudioEffect AudioEffectPanner:AudioEffect "
    "AudioEffectChorus:AudioEffect AudioEffectDelay:AudioEffect AudioEffectCompressor:AudioEffect "
    "AudioEffectLimiter:AudioEffect AudioEffectPitchShift:AudioEffect AudioEffectPhaser:AudioEffect "
    "AudioEffectRecord:AudioEffect AudioEffectSpectrumAnalyzer:AudioEffect "
    "AudioEffectSpectrumAnalyzerInstance*:AudioEffectInstance AudioEffectCapture:AudioEffect "
    "CameraFeed:Reference "
    "Physics2DDirectBodyState*:Object Physics2DDirectSpaceState*:Object Physics2DTestMotionResult:Reference "
    "Physics2DShapeQueryParameters:Reference PhysicsShapeQueryParameters:Reference "
    "PhysicsDirectBodyState*:Object PhysicsDirectSpaceState*:Object PhysicsTestMotionResult:Reference";

struct ServerEntry {
    std::string name;
    std::string base;
    bool is_virtual;
};

std::vector<ServerEntry> server_entries() {
    std::vector<ServerEntry> entries;
    std::istringstream words(server_catalogue);
    std::string word;
    while (words >> word) {
        const size_t colon = word.find(':');
        std::string name = word.substr(0, colon);
        const bool is_virtual = name.back() == '*';
        if (is_virtual) name.pop_back();
        entries.push_back({name, word.substr(colon + 1), is_virtual});
    }
    return entries;
}

class RegisterServerTypesTest : public ProjectSettingsTestBase {
protected:
    void SetUp() override {
        ProjectSettingsTestBase::SetUp();
        register_server_types();
    }
    void TearDown() override {
        unregister_server_types();
        ProjectSettingsTestBase::TearDown();
    }
};

TEST_F(RegisterServerTypesTest, EveryClassRowMatchesTheCatalogueAndTheRegisteredOnesAreInTheClassDatabase) {
    const std::vector<ServerEntry> expected = server_entries();
    ASSERT_EQ(expected.size(), 56u);
    size_t index = 0;
    std::string pending;
    for (const ServerRow& row : server_registration_rows()) {
        if (row.kind == ServerRowKind::STEP) continue;
        ASSERT_LT(index, expected.size());
        const ServerEntry& want = expected[index++];
        EXPECT_EQ(row.name, want.name);
        EXPECT_EQ(row.base, want.base) << row.name;
        EXPECT_EQ(row.kind == ServerRowKind::VIRTUAL, want.is_virtual) << row.name;
        if (!row.run) {
            pending += " " + want.name;
            continue;
        }
        ASSERT_TRUE(ClassDB::class_exists(row.name)) << row.name;
        EXPECT_TRUE(ClassDB::is_class_exposed(row.name)) << row.name;
        EXPECT_EQ(String(ClassDB::get_parent_class(row.name)), String(row.base)) << row.name;
        EXPECT_EQ(ClassDB::can_instance(row.name), !want.is_virtual) << row.name;
    }
    EXPECT_EQ(index, expected.size());
    std::printf("Pending server classes:%s\n", pending.c_str());
}

TEST_F(RegisterServerTypesTest, PhysicsEngineSettingsDefaultToDefaultAndListTheOrvikServer) {
    for (const char* key : {"physics/2d/physics_engine", "physics/3d/physics_engine"}) {
        EXPECT_EQ(String(read(key)), "DEFAULT") << key;
        List<PropertyInfo> list;
        ps->get_property_list(&list);
        bool found = false;
        for (const List<PropertyInfo>::Element* e = list.front(); e; e = e->next()) {
            if (e->get().name != key) continue;
            found = true;
            EXPECT_EQ(e->get().hint, PROPERTY_HINT_ENUM) << key;
            EXPECT_EQ(e->get().hint_string, "DEFAULT,OrvikPhysics") << key;
        }
        EXPECT_TRUE(found) << key;
    }
}

// A script's new() makes a second server; the one start-up made stays the
// server, also after the script's copy is freed.
TEST_F(RegisterServerTypesTest, ServersMadeByNameNeitherTakeOverNorClearTheProcessWideServer) {
    AudioServer* audio = memnew(AudioServer);
    ARVRServer* arvr = memnew(ARVRServer);
    CameraServer* camera = memnew(CameraServer);
    for (const char* name : {"AudioServer", "ARVRServer", "CameraServer"}) {
        Object* second = ClassDB::instance(name);
        ASSERT_NE(second, nullptr) << name;
        EXPECT_EQ(second->get_class(), String(name));
        EXPECT_EQ(AudioServer::get_singleton(), audio) << name;
        EXPECT_EQ(ARVRServer::get_singleton(), arvr) << name;
        EXPECT_EQ(CameraServer::get_singleton(), camera) << name;
        memdelete(second);
        EXPECT_EQ(AudioServer::get_singleton(), audio) << name;
        EXPECT_EQ(ARVRServer::get_singleton(), arvr) << name;
        EXPECT_EQ(CameraServer::get_singleton(), camera) << name;
    }
    memdelete(camera);
    memdelete(arvr);
    memdelete(audio);
    EXPECT_EQ(AudioServer::get_singleton(), nullptr);
    EXPECT_EQ(ARVRServer::get_singleton(), nullptr);
    EXPECT_EQ(CameraServer::get_singleton(), nullptr);
}

TEST_F(RegisterServerTypesTest, SingletonsArePublishedInTableOrderAndMissingServersAreLeftOut) {
    Engine engine;
    AudioServer* audio = memnew(AudioServer);
    ARVRServer* arvr = memnew(ARVRServer);
    register_server_singletons();
    EXPECT_EQ(engine.get_singleton_object("AudioServer"), audio);
    EXPECT_EQ(engine.get_singleton_object("ARVRServer"), arvr);
    EXPECT_FALSE(engine.has_singleton("CameraServer"));
    std::vector<std::string> names;
    for (const ServerSingletonRow& row : server_singleton_rows()) names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"VisualServer", "AudioServer", "PhysicsServer", "Physics2DServer",
                                               "NavigationServer", "Navigation2DServer", "ARVRServer",
                                               "CameraServer"}));
    memdelete(arvr);
    memdelete(audio);
}

TEST_F(RegisterServerTypesTest, WithoutARenderingServerNoServerFeatureIsReported) {
    for (const char* feature : {"s3tc", "etc2", "bptc"}) EXPECT_FALSE(OS::get_singleton()->has_feature(feature));
}

} // namespace
} // namespace orvik::test
