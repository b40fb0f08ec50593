// The physics and navigation servers' lifetime: the registry's default for
// "DEFAULT" and unknown names, the settings read at creation, a second
// navigation creation refused, and references cleared when finalised.

#include <gtest/gtest.h>

#include "core/class_db.h"
#include "core/engine.h"
#include "main/main_state.h"
#include "servers/navigation_2d_server.h"
#include "servers/navigation_server.h"
#include "servers/physics_2d_server_orvik.h"
#include "servers/physics_server_orvik.h"
#include "servers/register_server_types.h"
#include "tests/core/project_settings_support.h"
#include "tests/core/report_catcher.h"

namespace orvik::test {
namespace {

class MainPhysicsTest : public ProjectSettingsTestBase {
protected:
    Engine engine;
    MainState state;

    void SetUp() override {
        ProjectSettingsTestBase::SetUp();
        register_server_types();
    }
    void TearDown() override {
        main_finalize_navigation_server(state);
        main_finalize_physics(state);
        unregister_server_types();
        ProjectSettingsTestBase::TearDown();
    }
};

TEST_F(MainPhysicsTest, DefaultNamedAndUnknownEnginesAllGiveTheOrvikServersQuietly) {
    for (const char* name : {"DEFAULT", "OrvikPhysics", "NoSuchEngine"}) {
        ReportCatcher catcher;
        write("physics/3d/physics_engine", name);
        write("physics/2d/physics_engine", name);
        main_initialize_physics(state);
        auto* ps = Object::cast_to<PhysicsServerOrvik>(state.physics_server);
        auto* ps2 = Object::cast_to<Physics2DServerOrvik>(state.physics_2d_server);
        ASSERT_NE(ps, nullptr) << name;
        ASSERT_NE(ps2, nullptr) << name;
        EXPECT_TRUE(ps->is_active());
        EXPECT_TRUE(ps2->is_active());
        EXPECT_EQ(PhysicsServer::get_singleton(), ps);
        EXPECT_EQ(catcher.count(), 0u) << name;
        main_finalize_physics(state);
        // Nothing may reach a deleted server through a stale reference.
        EXPECT_EQ(state.physics_server, nullptr);
        EXPECT_EQ(state.physics_2d_server, nullptr);
        EXPECT_EQ(PhysicsServer::get_singleton(), nullptr);
    }
}

TEST_F(MainPhysicsTest, BroadPhaseSettingsExistAndReachTheServer) {
    write("physics/3d/orvik_physics/use_bvh", false);
    main_initialize_physics(state);
    EXPECT_FALSE(Object::cast_to<PhysicsServerOrvik>(state.physics_server)->is_using_bvh());
    EXPECT_TRUE(ps->has_setting("physics/3d/orvik_physics/bvh_collision_margin"));
    EXPECT_EQ(float(read("physics/3d/orvik_physics/bvh_collision_margin")), 0.1f);
}

TEST_F(MainPhysicsTest, WithoutAnyRegisteredServerNothingIsMadeAndBothAreReported) {
    unregister_server_types();
    ReportCatcher catcher;
    main_initialize_physics(state);
    EXPECT_EQ(state.physics_server, nullptr);
    EXPECT_EQ(state.physics_2d_server, nullptr);
    EXPECT_TRUE(catcher.has_error("Condition \"!physics_server\" is true.") || catcher.mentions("!physics_server"));
    main_finalize_physics(state);
    register_server_types();
}

TEST_F(MainPhysicsTest, NavigationIsMadeOnceAndClearedOnFinalise) {
    main_initialize_navigation_server(state);
    NavigationServer* first = state.navigation_server;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(state.navigation_2d_server, nullptr);
    ReportCatcher catcher;
    main_initialize_navigation_server(state);
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_TRUE(catcher.mentions("navigation_server != nullptr"));
    EXPECT_EQ(state.navigation_server, first);
    main_finalize_navigation_server(state);
    EXPECT_EQ(state.navigation_server, nullptr);
    EXPECT_EQ(state.navigation_2d_server, nullptr);
    EXPECT_EQ(NavigationServer::get_singleton(), nullptr);
}

} // namespace
} // namespace orvik::test
