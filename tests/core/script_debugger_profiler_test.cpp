// The console profiler's reports, with the languages' entries and the clock
// under the test's control.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/print_string.h"
#include "core/script_debugger_local.h"
#include "tests/core/script_debugger_console.h"
#include "tests/support/toy_script.h"

namespace {

using orvik::test::console_output;
using orvik::test::ToyLanguage;

constexpr uint64_t SECOND_USEC = 1000000;

ScriptLanguage::ProfilingInfo profile_entry(const char* p_signature, uint64_t p_calls, uint64_t p_total_usec,
                                            uint64_t p_self_usec) {
    ScriptLanguage::ProfilingInfo info;
    info.signature = StringName(p_signature);
    info.call_count = p_calls;
    info.total_time = p_total_usec;
    info.self_time = p_self_usec;
    return info;
}

// Two registered toy languages and a simulated clock that starts at one second.
class ConsoleProfilerTest : public orvik::test::VariantTestBase {
protected:
    ToyLanguage first;
    ToyLanguage second;
    std::optional<ScriptDebuggerLocal> debugger;

    void SetUp() override {
        VariantTestBase::SetUp();
        orvik::test::TestOS& os = orvik::test::test_os();
        os.fake_clock = true;
        os.fake_ticks = SECOND_USEC;
        ScriptServer::register_language(&first);
        ScriptServer::register_language(&second);
        debugger.emplace();
    }
    void TearDown() override {
        ScriptServer::unregister_language(&second);
        ScriptServer::unregister_language(&first);
        orvik::test::test_os().fake_clock = false;
    }
    void advance(uint64_t p_usec) { orvik::test::test_os().fake_ticks += p_usec; }
    std::string printed(const std::function<void()>& p_body) { return console_output({}, p_body); }
};

TEST_F(ConsoleProfilerTest, WithoutEntriesOnlyTheFrameLinePrints) {
    EXPECT_EQ(printed([&] { debugger->profiling_start(); }), "BEGIN PROFILING\n");
    EXPECT_TRUE(debugger->is_profiling());
    EXPECT_EQ(first.profiling_starts, 1);
    EXPECT_EQ(second.profiling_starts, 1);
    debugger->profiling_set_frame_times(0.5f, 0.25f, 0.125f, 0.0625f);
    advance(SECOND_USEC);
    EXPECT_EQ(printed([&] { debugger->idle_poll(); }), "FRAME: total: 0.5 script: 0/0 %\n");
    EXPECT_EQ(printed([&] { debugger->profiling_end(); }), "");
    EXPECT_FALSE(debugger->is_profiling());
    EXPECT_EQ(first.profiling_stops, 1);
    EXPECT_EQ(second.profiling_stops, 1);
}

TEST_F(ConsoleProfilerTest, FrameReportListsEntriesOfEveryLanguageByTotalTime) {
    // Totals 5, 9 and 7 eighths of a second list as 9, 7, 5.
    first.frame_data = {profile_entry("res://a.toy::five", 1, 625000, 250000),
                        profile_entry("res://a.toy::nine", 2, 1125000, 125000)};
    second.frame_data = {profile_entry("res://b.toy::seven", 40, 875000, 0)};
    printed([&] { debugger->profiling_start(); });
    debugger->profiling_set_frame_times(1.0f, 0.5f, 0.25f, 0.125f);
    debugger->add_profiling_frame_data("physics_2d", Array());
    advance(SECOND_USEC);
    EXPECT_EQ(printed([&] { debugger->idle_poll(); }),
              "FRAME: total: 1 script: 0.375/37 %\n"
              "0:res://a.toy::nine\n"
              "\ttotal: 1.125/112 % \tself: 0.125/12 % tcalls: 2\n"
              "1:res://b.toy::seven\n"
              "\ttotal: 0.875/87 % \tself: 0/0 % tcalls: 40\n"
              "2:res://a.toy::five\n"
              "\ttotal: 0.625/62 % \tself: 0.25/25 % tcalls: 1\n");
    EXPECT_EQ(first.last_room, ScriptDebuggerLocal::PROFILE_BUFFER_ENTRIES);
    EXPECT_EQ(second.last_room, ScriptDebuggerLocal::PROFILE_BUFFER_ENTRIES - 2);
}

TEST_F(ConsoleProfilerTest, FinalReportGivesSecondsAndSharesOfAllSelfTime) {
    first.accumulated_data = {profile_entry("res://a.toy::tick", 4, 750000, 250000),
                              profile_entry("res://a.toy::draw", 3000000000ull, 500000, 500000)};
    second.accumulated_data = {profile_entry("res://b.toy::idle", 0, 125000, 0)};
    printed([&] { debugger->profiling_start(); });
    EXPECT_EQ(printed([&] { debugger->profiling_end(); }),
              "0:res://a.toy::tick\n"
              "\ttotal_ms: 0.75\tself_ms: 0.25total%: 100\tself%: 33\tcalls: 4\n"
              "1:res://a.toy::draw\n"
              "\ttotal_ms: 0.5\tself_ms: 0.5total%: 66\tself%: 66\tcalls: 3000000000\n"
              "2:res://b.toy::idle\n"
              "\ttotal_ms: 0.125\tself_ms: 0total%: 16\tself%: 0\tcalls: 0\n");
    EXPECT_EQ(first.profiling_stops, 1);
}

TEST_F(ConsoleProfilerTest, PercentagesOfANothingReferencePrintZero) {
    first.frame_data = {profile_entry("f", 1, 250000, 250000)};
    first.accumulated_data = {profile_entry("f", 1, 250000, 0)};
    printed([&] { debugger->profiling_start(); });
    advance(SECOND_USEC);
    // No frame time reported yet, and self times that add up to nothing.
    EXPECT_EQ(printed([&] { debugger->idle_poll(); }),
              "FRAME: total: 0 script: 0.25/0 %\n0:f\n\ttotal: 0.25/0 % \tself: 0.25/0 % tcalls: 1\n");
    EXPECT_EQ(printed([&] { debugger->profiling_end(); }),
              "0:f\n\ttotal_ms: 0.25\tself_ms: 0total%: 0\tself%: 0\tcalls: 1\n");
}

TEST_F(ConsoleProfilerTest, FrameReportsComeAtMostOnceASecond) {
    // Not profiling: nothing, and the timer is not restarted.
    advance(2 * SECOND_USEC);
    EXPECT_EQ(printed([&] { debugger->idle_poll(); }), "");
    printed([&] { debugger->profiling_start(); });
    const std::string report = "FRAME: total: 0 script: 0/0 %\n";
    EXPECT_EQ(printed([&] { debugger->idle_poll(); }), report);
    advance(SECOND_USEC - 1);
    EXPECT_EQ(printed([&] { debugger->idle_poll(); }), "");
    advance(1);
    EXPECT_EQ(printed([&] {
                  debugger->idle_poll();
                  debugger->idle_poll();
              }),
              report);
}

TEST_F(ConsoleProfilerTest, LanguagesGetOnlyTheRoomTheBufferHas) {
    first.accumulated_data = {profile_entry("f", 1, 1, 1)};
    // Ending a run that never started: the buffer has no room, nobody is asked.
    EXPECT_EQ(printed([&] { debugger->profiling_end(); }), "");
    EXPECT_EQ(first.data_asks + second.data_asks, 0);
    EXPECT_EQ(first.profiling_stops, 1);

    // A language that claims more than it was given room for fills the
    // buffer in the count, and the next language gets no room at all.
    printed([&] { debugger->profiling_start(); });
    first.claim_extra = 1000000;
    second.accumulated_data = {profile_entry("g", 1, 1, 1)};
    _print_line_enabled = false;
    debugger->profiling_end();
    _print_line_enabled = true;
    EXPECT_EQ(first.last_room, ScriptDebuggerLocal::PROFILE_BUFFER_ENTRIES);
    EXPECT_EQ(second.data_asks, 0);

    // A negative count is none.
    printed([&] { debugger->profiling_start(); });
    first.claim_extra = -10;
    EXPECT_EQ(printed([&] { debugger->profiling_end(); }),
              "0:g\n\ttotal_ms: 0.000001\tself_ms: 0.000001total%: 100\tself%: 100\tcalls: 1\n");
}

} // namespace
