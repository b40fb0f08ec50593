// Timers counted down with injected frame times: the tables of time left
// and timeouts, one-shot and repeating timers, pausing and process modes.

#include "scene/main/timer.h"
#include "tests/scene/scene_fixture.h"

namespace orvik::test {
namespace {

class TimerTest : public SceneTreeTest {
protected:
    Timer* timer = nullptr;
    ReportCatcher reports;

    void SetUp() override {
        SceneTreeTest::SetUp();
        timer = memnew(Timer);
        RecordingNode* counter = make("counter", false);
        counter->log = &log;
        root()->add_child(counter);
        Vector<Variant> binds;
        binds.push_back(String("timeout"));
        timer->connect("timeout", counter, "_signal_logged", binds);
    }
    int timeout_count() const { return int(std::count(log.begin(), log.end(), "counter:timeout")); }
};

TEST_F(TimerTest, NewTimerDefaults) {
    EXPECT_EQ(timer->get_wait_time(), 1.0f);
    EXPECT_EQ(timer->get_time_left(), 0.0f);
    EXPECT_TRUE(timer->is_stopped());
    EXPECT_EQ(timer->get_timer_process_mode(), Timer::TIMER_PROCESS_IDLE);
    EXPECT_FALSE(timer->has_autostart() || timer->is_one_shot() || timer->is_paused());
    memdelete(timer);
}

TEST_F(TimerTest, CountdownCarriesTheExcessIntoTheNextPeriod) {
    struct Case {
        float wait;
        float step;
        std::vector<double> left; // time left after each step
        std::vector<int> timeouts;
    } cases[] = {
        {1.0f, 0.375f, {0.625, 0.25, 0.875, 0.5, 0.125, 0.75}, {0, 0, 1, 1, 1, 2}},
        {0.5f, 0.25f, {0.25, 0, 0.25}, {0, 0, 1}},
        {0.125f, 0.5f, {-0.25, -0.625}, {1, 2}},
    };
    root()->add_child(timer);
    for (const Case& c : cases) {
        log.clear();
        timer->start(c.wait);
        for (size_t i = 0; i < c.left.size(); i++) {
            tree->idle(c.step);
            EXPECT_EQ(timer->get_time_left(), c.left[i] > 0 ? float(c.left[i]) : 0.0f)
                << c.wait << " step " << i;
            EXPECT_EQ(timeout_count(), c.timeouts[i]) << c.wait << " step " << i;
        }
    }
}

TEST_F(TimerTest, OneShotStopsBeforeItsTimeout) {
    root()->add_child(timer);
    timer->set_one_shot(true);
    timer->set_autostart(true);
    bool stopped_at_timeout = false;
    timer->start(0.25f);
    tree->idle(0.5f);
    stopped_at_timeout = timer->is_stopped() && !timer->has_autostart();
    EXPECT_TRUE(stopped_at_timeout);
    EXPECT_EQ(timeout_count(), 1);
    tree->idle(0.5f);
    EXPECT_EQ(timeout_count(), 1);
    EXPECT_FALSE(timer->is_processing_internal());
}

TEST_F(TimerTest, StartAndWaitTimeGuards) {
    reports.clear();
    timer->start(2.0f);
    EXPECT_TRUE(reports.mentions("Timer was not added to the SceneTree"));
    EXPECT_EQ(timer->get_wait_time(), 1.0f);
    EXPECT_EQ(timer->get_time_left(), 0.0f);

    root()->add_child(timer);
    for (float bad : {0.0f, -1.0f}) {
        reports.clear();
        timer->set_wait_time(bad);
        EXPECT_TRUE(reports.mentions("Time should be greater than zero."));
    }
    EXPECT_EQ(timer->get_wait_time(), 1.0f);
    timer->start(0);
    EXPECT_EQ(timer->get_time_left(), 1.0f);
    timer->start(2.5f);
    EXPECT_EQ(timer->get_wait_time(), 2.5f);
    EXPECT_EQ(timer->get_time_left(), 2.5f);
}

TEST_F(TimerTest, PausedTimersKeepTheirTimeAndModesSwitchSteps) {
    root()->add_child(timer);
    timer->set_paused(true);
    timer->start();
    tree->idle(0.5f);
    EXPECT_EQ(timer->get_time_left(), 1.0f);
    EXPECT_FALSE(timer->is_stopped());
    timer->set_paused(false);
    tree->idle(0.25f);
    EXPECT_EQ(timer->get_time_left(), 0.75f);

    timer->set_timer_process_mode(Timer::TIMER_PROCESS_PHYSICS);
    EXPECT_TRUE(timer->is_physics_processing_internal());
    EXPECT_FALSE(timer->is_processing_internal());
    tree->idle(0.25f);
    EXPECT_EQ(timer->get_time_left(), 0.75f);
    tree->iteration(0.5f);
    EXPECT_EQ(timer->get_time_left(), 0.25f);

    timer->set_autostart(true);
    timer->stop();
    EXPECT_FALSE(timer->has_autostart());
    EXPECT_TRUE(timer->is_stopped());
}

TEST_F(TimerTest, AutostartRunsOnReady) {
    timer->set_autostart(true);
    timer->set_wait_time(0.5f);
    root()->add_child(timer);
    EXPECT_FALSE(timer->has_autostart());
    EXPECT_EQ(timer->get_time_left(), 0.5f);
    EXPECT_EQ(timer->get_configuration_warning(), String());
}

} // namespace
} // namespace orvik::test
