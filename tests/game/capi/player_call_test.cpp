// The player protocol through vemra_player_call: what each method gives
// before boot, how argument texts decode, and how results are written.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/game/capi/capi_host.h"
#include "tests/game/capi/small_game.h"

namespace {

using capi_test::Answer;
using capi_test::Call;
using capi_test::Host;
using json = nlohmann::json;

struct PlayerCall : ::testing::Test {
    Host host;
    uintptr_t player = 0;
    void SetUp() override {
        host.files = capi_test::SmallGameFiles();
        player = host.open();
        ASSERT_NE(player, 0u);
    }
    void TearDown() override { vemra_player_close(player); }
    void boot() {
        const Answer a = Call(player, "boot", capi_test::SmallGameBoot());
        ASSERT_EQ(a.kind, VEMRA_KIND_JSON) << a.text;
    }
};

TEST_F(PlayerCall, BeforeBootEveryMethodAnswersWhatThePlayerHas) {
    struct Case {
        const char* method;
        const char* args;
        int32_t kind;
        const char* text;  // null: checked below
    } cases[] = {
        {"tick", "", VEMRA_KIND_JSON, "null"},
        {"tick", "{\"dt\":-1}", VEMRA_KIND_JSON, "null"},  // nothing to tick, nothing checked
        {"frame", "{}", VEMRA_KIND_BYTES, ""},
        {"state", "not json at all", VEMRA_KIND_JSON, "{}"},  // no record: the text is never read
        {"events", "{}", VEMRA_KIND_JSON, "[]"},
        {"overlay", "{}", VEMRA_KIND_JSON, "[]"},
        {"audio", "{\"id\":7}", VEMRA_KIND_BYTES, ""},
        {"profile", "{\"on\":true}", VEMRA_KIND_JSON, "null"},
        {"timings", "{}", VEMRA_KIND_JSON, "{\"render_ms\":0.0,\"tick_ms\":0.0}"},
        {"test", "{\"Op\":\"snapshot\"}", VEMRA_KIND_ERROR, "runtime testing is disabled"},
        {"command", "{\"action\":\"key\",\"key\":\"x\"}", VEMRA_KIND_JSON, "null"},
        {"Boot", "{}", VEMRA_KIND_ERROR, "unknown player operation \"Boot\""},
        {"no\"such\n", "{}", VEMRA_KIND_ERROR, "unknown player operation \"no\\\"such\\n\""},
        {"iso_index", "{\"path\":\"/proc/self/status\"}", VEMRA_KIND_JSON, nullptr},
        {"iso_index", "{\"path\":5}", VEMRA_KIND_JSON, nullptr},
        {"memory", "{}", VEMRA_KIND_JSON, nullptr},
    };
    for (const Case& c : cases) {
        const Answer a = Call(player, c.method, c.args);
        EXPECT_EQ(a.kind, c.kind) << c.method << " " << a.text;
        if (c.text != nullptr) EXPECT_EQ(a.text, c.text) << c.method;
        if (c.kind == VEMRA_KIND_BYTES) EXPECT_FALSE(a.hasData) << "no data, never an empty allocation";
    }
    for (const char* args : {"{\"path\":\"/proc/self/status\"}", "{\"path\":5}", "{] not json"}) {
        const json iso = json::parse(Call(player, "iso_index", args).text);
        EXPECT_TRUE(iso.contains("error") && iso["error"].is_string()) << args << " " << iso.dump();
    }
    const json mem = json::parse(Call(player, "memory").text);
    std::vector<std::string> keys;
    for (const auto& [k, v] : mem.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"allocated", "gc", "objects", "runtime", "used"}));
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator keeps no C library figures
    EXPECT_GT(mem["used"].get<uint64_t>(), 0u);
#endif
    EXPECT_EQ(mem["gc"], 0);
}

TEST_F(PlayerCall, NullOutClosedHandlesAndNullCallbacks) {
    vemra_player_call(player, "boot", capi_test::SmallGameBoot(), nullptr);
    EXPECT_EQ(Call(player, "state").text, "{}") << "a null out runs nothing, not even boot";
    EXPECT_TRUE(host.requests.empty());

    EXPECT_EQ(vemra_player_new(1, nullptr), 0u);
    const uintptr_t second = host.open();
    EXPECT_GT(second, player) << "handles count up";
    vemra_player_close(second);
    vemra_player_close(second);  // closed twice: nothing happens
    const uintptr_t third = host.open();
    EXPECT_NE(third, second) << "never handed out again";
    vemra_player_close(third);
    for (uintptr_t gone : {second, uintptr_t(0), uintptr_t(~0ull)}) {
        const Answer a = Call(gone, "state");
        EXPECT_EQ(a.kind, VEMRA_KIND_ERROR) << gone;
        EXPECT_FALSE(a.text.empty());
    }
}

TEST_F(PlayerCall, HandlesStayUniqueAcrossThreads) {
    constexpr int kThreads = 4, kEach = 50;
    std::vector<std::vector<uintptr_t>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const uintptr_t h = host.open();
                made[size_t(t)].push_back(h);
                if (i % 2) vemra_player_close(h);
            }
        });
    for (std::thread& t : threads) t.join();
    std::set<uintptr_t> all;
    for (const auto& list : made)
        for (uintptr_t h : list) {
            EXPECT_NE(h, 0u);
            all.insert(h);
            vemra_player_close(h);
        }
    EXPECT_EQ(all.size(), size_t(kThreads * kEach)) << "no handle handed out twice";
}

TEST_F(PlayerCall, AHostThatReentersItsPlayerCannotPullItAway) {
    // The host answers the first read by calling the same player, then by
    // closing it, all while the player's boot is still running.
    std::vector<Answer> inner;
    host.script = [&](const capi_test::Request& r, VemraResult*) {
        if (r.method != "read" || !inner.empty()) return;
        inner.push_back(Call(player, "state"));
        vemra_player_close(player);
        inner.push_back(Call(player, "state"));
    };
    const Answer booted = Call(player, "boot", capi_test::SmallGameBoot());
    EXPECT_EQ(booted.kind, VEMRA_KIND_JSON) << "the boot ran to its end: " << booted.text;
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[0].kind, VEMRA_KIND_ERROR) << "calls for one player do not overlap";
    EXPECT_NE(inner[0].text.find("busy"), std::string::npos) << inner[0].text;
    EXPECT_EQ(inner[1].kind, VEMRA_KIND_ERROR) << "closed: the handle names no player";
    EXPECT_EQ(Call(player, "state").kind, VEMRA_KIND_ERROR) << "the game ended once the boot returned";
}

TEST_F(PlayerCall, ArgumentTextsDecodeStrictly) {
    boot();
    struct Case {
        const char* method;
        const char* args;
        const char* error;  // empty: succeeds; otherwise a part of the message
    } cases[] = {
        {"tick", "{\"DT\":0.02}", ""},                            // a key in another case reaches its field
        {"tick", "{\"dt\":0.02,\"unknown\":[1,{}]}", ""},          // unknown keys are ignored
        {"tick", "null", ""},                                      // the zero record: a tick of 0
        {"tick", "{\"dt\":-0.5}", "invalid frame duration"},
        {"tick", "{\"dt\":1,\"Dt\":-1}", "invalid frame duration"},  // the later key wins
        {"tick", "{\"dt\":\"0.02\"}", "must be a number"},
        {"tick", "[0.02]", "cannot decode array"},
        {"tick", "{\"dt\":0.02} x", "parse error"},
        {"tick", "{\"dt\":1e400}", "overflow"},
        {"audio", "{\"id\":18446744073709551615}", ""},
        {"audio", "{\"id\":18446744073709551616}", "does not fit"},
        {"audio", "{\"id\":-1}", "does not fit"},
        {"audio", "{\"id\":1.5}", "does not fit"},
        {"command", "{\"action\":\"audio_done\",\"ID\":18446744073709551615}", ""},
        {"command", "{\"action\":5}", "must be a string"},
        {"profile", "{\"On\":1}", "must be true or false"},
        {"boot", "{\"testing\":\"yes\"}", "must be true or false"},
        {"test", "{\"op\":\"fail_tick\"}", ""},
        {"tick", "{}", "expected tick failure test"},  // armed by the test operation just above
    };
    for (const Case& c : cases) {
        const Answer a = Call(player, c.method, c.args);
        if (*c.error == 0) {
            EXPECT_NE(a.kind, VEMRA_KIND_ERROR) << c.method << " " << c.args << ": " << a.text;
        } else {
            EXPECT_EQ(a.kind, VEMRA_KIND_ERROR) << c.method << " " << c.args;
            EXPECT_NE(a.text.find(c.error), std::string::npos) << c.method << " " << c.args << ": " << a.text;
        }
    }
    std::string deep(200, '[');
    deep += std::string(200, ']');
    EXPECT_EQ(Call(player, "command", ("{\"key\":" + deep + "}").c_str()).kind, VEMRA_KIND_ERROR)
        << "nesting is bounded before parsing";
    EXPECT_EQ(Call(player, "boot", "{}").text, "player already booted");
    EXPECT_EQ(Call(player, "boot", "{}").kind, VEMRA_KIND_ERROR);
}

TEST_F(PlayerCall, ResultsTakeTheirKindFromTheOutcome) {
    boot();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Call(player, "tick", "{\"dt\":0.02}").kind, VEMRA_KIND_JSON);
    const Answer frame = Call(player, "frame");
    EXPECT_EQ(frame.kind, VEMRA_KIND_BYTES);
    EXPECT_EQ(frame.text.size(), 512u * 384u * 4u);
    EXPECT_FALSE(Call(player, "frame").hasData) << "no new render since";

    const Answer snap = Call(player, "test", "{\"Op\":\"snapshot\"}");
    EXPECT_EQ(snap.kind, VEMRA_KIND_BYTES) << "raw bytes go out as bytes";
    EXPECT_FALSE(snap.text.empty());
    const Answer score = Call(player, "test", "{\"op\":\"get_global\",\"NAME\":\"score\"}");
    EXPECT_EQ(score.kind, VEMRA_KIND_JSON);
    EXPECT_EQ(json::parse(score.text), 1);

    const json st = json::parse(Call(player, "state").text);
    EXPECT_EQ(st["set"], "harbour");
    EXPECT_EQ(st.size(), 14u);

    ASSERT_EQ(Call(player, "profile", "{\"on\":true}").kind, VEMRA_KIND_JSON);
    ASSERT_EQ(Call(player, "tick", "{\"dt\":0.02}").kind, VEMRA_KIND_JSON);
    const json t = json::parse(Call(player, "timings").text);
    EXPECT_GT(t["tick_ms"].get<double>() + t["render_ms"].get<double>(), 0);
    EXPECT_EQ(Call(player, "timings").text, "{\"render_ms\":0.0,\"tick_ms\":0.0}") << "reset by the first";

    const Answer events = Call(player, "events");
    EXPECT_TRUE(json::parse(events.text).is_array());
    EXPECT_EQ(Call(player, "events").text, "[]");
}

TEST_F(PlayerCall, TickDurationsAreSecondsTheGameCountsInMilliseconds) {
    // A boot script that waits 30 timing ticks (500 ms) before it scores.
    orvik::test::ContainerWriter boot;
    boot.add("head");
    boot.add(orvik::test::AssembleScript(capi_test::SmallGameScripts(" global score\n delay(30)\n score = 2\n")));
    host.files["/cd1/bootfile"] = boot.build();
    this->boot();
    const char* score = "{\"Op\":\"get_global\",\"Name\":\"score\"}";
    ASSERT_EQ(Call(player, "tick", "{\"dt\":0.3}").kind, VEMRA_KIND_JSON);
    EXPECT_NE(json::parse(Call(player, "test", score).text), 2) << "300 ms in: still waiting";
    ASSERT_EQ(Call(player, "tick", "{\"dt\":0.3}").kind, VEMRA_KIND_JSON);
    EXPECT_EQ(json::parse(Call(player, "test", score).text), 2) << "600 ms in: done";
    const Answer huge = Call(player, "tick", "{\"dt\":1e306}");
    EXPECT_EQ(huge.kind, VEMRA_KIND_JSON) << "a finite duration stays finite in milliseconds: " << huge.text;
}

} // namespace
