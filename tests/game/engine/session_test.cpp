#include "game/engine/session.h"

#include "game/engine/builtins.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/engine/scripts.h"

namespace engine {
namespace {

using test::Inst;

// Records what the hub asks of the audio output.
struct RecordingSink : AudioSink {
    std::map<std::string, double> volume;
    std::vector<std::string> halted;
    void Halt(const AudioChannel& c) override { halted.push_back(c); }
    bool IsDone(const AudioChannel&) const override { return true; }
    std::shared_ptr<PlayHandle> Play(const AudioChannel&, const vk::Audio&, const PlayOptions&) override {
        return nullptr;
    }
    void SetChannelVolume(const AudioChannel& c, double v) override { volume[c] = v; }
    void SetSuspended(bool) override {}
};

struct SessionHub {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::unique_ptr<Session> s = NewSession(nullptr, sink);
    test::LogLines log;
    SessionHub() { s->Dispatch.Log = log.sink(); }
};

TEST(Session, MadeWithHarmlessDefaults) {
    SessionHub h;
    Session& s = *h.s;
    EXPECT_EQ(s.SetName, "none");
    EXPECT_EQ(s.CurrentThemeName, "none");
    EXPECT_TRUE(s.SetVisible);
    EXPECT_EQ(s.lastInputPoll, -INFINITY);
    EXPECT_EQ(s.PuppetParams.at(5), 888);
    EXPECT_EQ(s.Wipe.Span, 1);
    EXPECT_EQ(s.Clock.FrameRate, 3);
    EXPECT_FALSE(s.OnSetChange("a.set", "b", "c"));
    EXPECT_FALSE(s.OnQuestionDialog("sure?").value);
    EXPECT_EQ(s.OnTextDialog("name?", "Ann").value, "Ann");
    EXPECT_TRUE(s.HitTestAt(1, 2).Name.empty());
    EXPECT_FALSE(s.GrabPhoto);
    const double r = s.Random();
    EXPECT_TRUE(r >= 0 && r < 1);
    // The logging defaults reach the dispatch's log as it is when called.
    s.OnNoteDialog("hello");
    s.OnQuit();
    EXPECT_EQ(h.log.lines, (std::vector<std::string>{"note: hello", "quit()"}));
}

TEST(Session, WatchedGlobalsAreLogged) {
    SessionHub h;
    h.s->Interp.WatchGlobals["score"] = true;
    h.s->Interp.SetGlobal("Score", script::Num(5));
    EXPECT_EQ(h.log.lines, (std::vector<std::string>{"glob: score = 5 (was )"}));
}

TEST(Session, TrackedTasksMakeTheScriptsBusy) {
    SessionHub h;
    Session& s = *h.s;
    EXPECT_FALSE(s.ScriptBusy());
    s.Track("hover", true, [](Task& t) {
        t.Sleep(1e9);
        return vk::Error();
    });
    s.Pump(false, 0, 0);
    EXPECT_FALSE(s.ScriptBusy()); // idle tasks never count

    TaskRef child;
    s.Track("work", false, [&](Task&) {
        // Tracking from inside a task forks a child of the running task.
        child = s.Track("child", false, [](Task&) { return vk::Error::New("child failed"); });
        return vk::Error::New("work failed");
    });
    EXPECT_TRUE(s.ScriptBusy());
    s.Exec.Start("untracked", [](Task&) { return vk::Error::New("quiet failure"); });
    auto done = s.Pump(false, 0, 0);
    ASSERT_EQ(done.size(), 3u);
    // The child was started by the pump after "untracked" was queued.
    EXPECT_EQ(done[1].Err.message(), "quiet failure"); // returned, never logged
    EXPECT_EQ(h.log.lines,
              (std::vector<std::string>{"script error: work failed", "script error: child failed"}));
    EXPECT_FALSE(s.ScriptBusy());
    EXPECT_EQ(child->ID(), 4u);
}

TEST(Session, NextFrameWaitsOnlyWithRealFrames) {
    SessionHub h;
    Session& s = *h.s;
    int passes = 0;
    s.Track("loop", false, [&](Task& t) {
        for (passes = 0; passes < 3; ++passes) s.NextFrame(t);
        return vk::Error();
    });
    s.Pump(false, 0, 0);
    EXPECT_EQ(passes, 3); // plain yields: done within one pump

    s.HasRealFrames = true;
    s.Track("loop", false, [&](Task& t) {
        for (passes = 0; passes < 3; ++passes) s.NextFrame(t);
        return vk::Error();
    });
    s.Pump(false, 0, 0);
    EXPECT_EQ(passes, 0);
    s.Pump(true, 0, 0);
    EXPECT_EQ(passes, 1);
}

TEST(Session, CloseCancelsTasksAndHaltsAudio) {
    SessionHub h;
    Session& s = *h.s;
    bool cleaned = false;
    s.Track("long", false, [&](Task& t) {
        struct Guard {
            bool& flag;
            ~Guard() { flag = true; }
        } g{cleaned};
        t.Sleep(1e9);
        return vk::Error();
    });
    s.Pump(false, 0, 0);
    s.Close();
    EXPECT_TRUE(cleaned);
    // The scheduler's reset halts "sound" first, then every channel goes.
    EXPECT_EQ(h.sink->halted, (std::vector<std::string>{"sound", "sound", "voice", "theme"}));
    EXPECT_TRUE(s.Pump(true, 0, 100).empty());
    EXPECT_EQ(s.Exec.Frame(), 0u);
}

TEST(Session, CancelledHandlerLeavesTheInterpreterClean) {
    SessionHub h;
    Session& s = *h.s;
    builtinContext c{&s};
    c.r("wait", c.action([c](const BuiltinArgs& args, script::Frame*) {
        auto [t, err] = c.task();
        if (err) return err;
        t->Sleep(numArg(args, 1, 0));
        return vk::Error();
    }));
    auto inst = Inst("door", "code open()\n wait(1000)\n note()\nendcode");
    s.Track("open", false, [&](Task&) { return s.Interp.Run(inst, "open", {}, nullptr, {"door", ""}).err; });
    s.Pump(false, 0, 0);
    EXPECT_EQ(s.Interp.LiveCount(inst.get(), "open"), 1u);
    EXPECT_NE(s.Interp.CurrentEvent, 0u); // the parked handler's event
    auto done = s.Exec.CancelAll();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].Err == ErrCancelled);
    EXPECT_EQ(s.Interp.LiveCount(inst.get(), "open"), 0u);
    EXPECT_EQ(s.Interp.CurrentEvent, 0u);
}

TEST(Session, Volumes) {
    SessionHub h;
    struct Case {
        double in, step;
    } wave[] = {{4.5, 5}, {-3, 0}, {12, 9}, {NAN, 0}};
    for (const Case& c : wave) {
        EXPECT_EQ(h.s->SetWaveVolume(c.in), c.step) << c.in;
        EXPECT_EQ(h.sink->volume["sound"], c.step / 9);
        EXPECT_EQ(h.sink->volume["voice"], c.step / 9);
    }
    h.s->SetThemeVolume("", 300);
    EXPECT_EQ(h.s->ThemeVolume, 255);
    EXPECT_EQ(h.sink->volume["theme"], 1);
    EXPECT_TRUE(h.s->trackVolume.empty());
    h.s->SetThemeVolume("Forest", 99.5);
    EXPECT_EQ(h.s->trackVolume.at("forest"), 100);
}

TEST(Session, TextWidth) {
    SessionHub h;
    struct Case {
        std::string text;
        double size, want;
    } cases[] = {
        {"abc", 10, 18},      {"", 10, 0}, {"\xF0\x9F\x98\x80", 10, 12}, // above U+FFFF: two units
        {"\xFF\xFE", 10, 12},                                            // each malformed byte counts one
        {"a", 7, 5},                                                     // ceil(4.2)
    };
    for (const Case& c : cases) EXPECT_EQ(h.s->TextWidth(c.text, c.size), c.want) << c.text;
    h.s->MeasureText = [](const std::string&, double) { return 10.5; };
    EXPECT_EQ(h.s->TextWidth("x", 3), 11);
}

TEST(Session, OpenSetFile) {
    SessionHub h;
    std::vector<std::string> asked;
    h.s->OnSetChange = [&](const std::string& set, const std::string& scene, const std::string& view) {
        asked = {set, scene, view};
        return vk::Error::New("no such set");
    };
    h.s->CurrentRotation = [] { return 64.0; };
    vk::Error err = h.s->OpenSetFile("Room.SET", "Hall", "North");
    EXPECT_EQ(err.message(), "no such set");
    EXPECT_EQ(h.s->CurrentSetFile, "room");
    EXPECT_EQ(asked, (std::vector<std::string>{"room.set", "hall", "north"}));
    EXPECT_EQ(h.s->LastRotation, 64.0);
    EXPECT_EQ(h.log.lines.back(), "opensetfile(\"room.set\", \"Hall\", \"North\")");
    h.s->OpenSetFile("set", "", "");
    EXPECT_EQ(h.s->CurrentSetFile, "set");
}

TEST(Session, FireHandlerLogsFailuresWithItsLabel) {
    SessionHub h;
    auto inst = Inst("cast1", "code opencast()\n for i = 1 to 2 step 0\n endfor\nendcode");
    h.s->FireHandler(inst, "opencast", "Cast1", "");
    h.s->FireHandler(inst, "opencast", "Cast1", "opening cast");
    h.s->FireHandler(inst, "nothing", "Cast1", "");
    h.s->FireHandler(nullptr, "opencast", "Cast1", "");
    EXPECT_EQ(h.log.lines, (std::vector<std::string>{"Cast1.opencast: for loop with step 0",
                                                     "opening cast: for loop with step 0"}));
}

TEST(Session, EraseTextOverARectangle) {
    SessionHub h;
    // Each text: width 6 per letter at size 10, box from y - 10 to y + 3.
    h.s->TextOverlay = {{"ab", 0, 20, 0, 10},   // x 0..12, y 10..23: overlaps
                        {"ab", 30, 20, 0, 10},  // starts where the rectangle ends: kept
                        {"abc", 12, 50, 0, 10}, // y 40..53: below it: kept
                        {"a", 28, 33, 0, 10}};  // y 23..36: overlaps (x 28..34)
    h.s->EraseTextOver(10, 20, 20, 20);         // x 10..30, y 20..40
    ASSERT_EQ(h.s->TextOverlay.size(), 2u);
    EXPECT_EQ(h.s->TextOverlay[0].X, 30);
    EXPECT_EQ(h.s->TextOverlay[1].X, 12);
}

TEST(Session, ClearTextOverlay) {
    SessionHub h;
    h.s->TextOverlay.push_back({"hi", 1, 2, 0, 12});
    h.s->PhotoOverlay = engine::PhotoOverlay{std::make_shared<RGBAFrame>(), 160, 120};
    h.s->ClearTextOverlay();
    EXPECT_TRUE(h.s->TextOverlay.empty());
    EXPECT_FALSE(h.s->PhotoOverlay.has_value());
}

} // namespace
} // namespace engine
