// The performance monitors: the name and kind table, the quiet and the
// reported out-of-range answers, readings that must be 0, and the script
// binding of get_monitor with its constants.

#include <gtest/gtest.h>

#include "core/class_db.h"
#include "core/engine.h"
#include "main/performance.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_setup.h"

namespace {

class PerformanceTest : public ::testing::Test {
protected:
    Engine engine;
    Performance* performance = nullptr;

    void SetUp() override {
        orvik::test::test_os();
        orvik::test::ensure_variant_setup();
        ClassDB::register_class<Performance>();
        performance = memnew(Performance);
    }
    void TearDown() override { memdelete(performance); }
};

TEST_F(PerformanceTest, NamesAndKindsFollowTheTable) {
    struct Case {
        Performance::Monitor monitor;
        const char* name;
        int type;
    };
    const Case cases[] = {
        {Performance::TIME_FPS, "time/fps", 0},
        {Performance::TIME_PROCESS, "time/process", 2},
        {Performance::TIME_PHYSICS_PROCESS, "time/physics_process", 2},
        {Performance::MEMORY_STATIC, "memory/static", 1},
        {Performance::MEMORY_MESSAGE_BUFFER_MAX, "memory/msg_buf_max", 1},
        {Performance::OBJECT_NODE_COUNT, "object/nodes", 0},
        {Performance::RENDER_OBJECTS_IN_FRAME, "raster/objects_drawn", 0},
        {Performance::RENDER_SURFACE_CHANGES_IN_FRAME, "raster/surface_changes", 0},
        {Performance::RENDER_2D_DRAW_CALLS_IN_FRAME, "2d/draw_calls", 0},
        {Performance::RENDER_VIDEO_MEM_USED, "video/video_mem", 1},
        {Performance::RENDER_USAGE_VIDEO_MEM_TOTAL, "video/video_mem_max", 1},
        {Performance::PHYSICS_3D_ISLAND_COUNT, "physics_3d/islands", 0},
        {Performance::AUDIO_OUTPUT_LATENCY, "audio/output_latency", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(performance->get_monitor_name(c.monitor), String(c.name));
        EXPECT_EQ(performance->get_monitor_type(c.monitor), c.type) << c.name;
    }
    for (int m = 0; m < Performance::MONITOR_MAX; ++m) {
        const int want = m == 1 || m == 2 || m == 30 ? 2 : (m >= 3 && m <= 7) || (m >= 20 && m <= 23) ? 1 : 0;
        EXPECT_EQ(performance->get_monitor_type(Performance::Monitor(m)), want) << m;
        EXPECT_FALSE(performance->get_monitor_name(Performance::Monitor(m)).empty()) << m;
    }
}

TEST_F(PerformanceTest, OutOfRangeMonitorsReadZeroQuietlyButNamesReport) {
    orvik::test::ReportCatcher catcher;
    EXPECT_EQ(performance->get_monitor(Performance::MONITOR_MAX), 0.0f);
    EXPECT_EQ(performance->get_monitor(Performance::Monitor(-1)), 0.0f);
    EXPECT_EQ(catcher.count(), 0u);
    EXPECT_TRUE(performance->get_monitor_name(Performance::MONITOR_MAX).empty());
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(performance->get_monitor_type(Performance::Monitor(-1)), 0);
    EXPECT_EQ(catcher.count(), 2u);
}

TEST_F(PerformanceTest, UntouchedTimesMemoryAndMissingServersReadZero) {
    for (Performance::Monitor m :
         {Performance::TIME_PROCESS, Performance::TIME_PHYSICS_PROCESS,
          Performance::MEMORY_STATIC, Performance::MEMORY_DYNAMIC, Performance::MEMORY_STATIC_MAX,
          Performance::MEMORY_DYNAMIC_MAX, Performance::OBJECT_NODE_COUNT, Performance::RENDER_DRAW_CALLS_IN_FRAME,
          Performance::PHYSICS_2D_ACTIVE_OBJECTS, Performance::AUDIO_OUTPUT_LATENCY})
        EXPECT_EQ(performance->get_monitor(m), 0.0f) << m;
    performance->set_process_time(0.25f);
    performance->set_physics_process_time(0.125f);
    EXPECT_EQ(performance->get_monitor(Performance::TIME_PROCESS), 0.25f);
    EXPECT_EQ(performance->get_monitor(Performance::TIME_PHYSICS_PROCESS), 0.125f);
    EXPECT_GT(performance->get_monitor(Performance::OBJECT_COUNT), 0.0f);
}

TEST_F(PerformanceTest, ScriptsReachGetMonitorAndTheConstantsOnly) {
    EXPECT_TRUE(ClassDB::has_method("Performance", "get_monitor"));
    EXPECT_FALSE(ClassDB::has_method("Performance", "get_monitor_name"));
    EXPECT_FALSE(ClassDB::has_method("Performance", "set_process_time"));
    bool valid = false;
    EXPECT_EQ(ClassDB::get_integer_constant("Performance", "MONITOR_MAX", &valid), 31);
    EXPECT_TRUE(valid);
    EXPECT_EQ(ClassDB::get_integer_constant("Performance", "AUDIO_OUTPUT_LATENCY", &valid), 30);
    performance->set_process_time(0.5f);
    EXPECT_EQ(float(performance->call("get_monitor", int(Performance::TIME_PROCESS))), 0.5f);
}

} // namespace
