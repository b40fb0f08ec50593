// The screen, movie and volume built-ins of the scene group, run as script
// snippets; the frame work the screen director would do between frames
// (stepping the wipe) is done by the test.
#include <gtest/gtest.h>

#include "game/engine/builtins.h"
#include "tests/game/engine/builtin_runner.h"

namespace engine {
namespace {

using test::Runner;

std::shared_ptr<RGBAFrame> screenPicture() {
    auto f = std::make_shared<RGBAFrame>();
    f->Width = f->Height = 1;
    f->RGBA = {1, 2, 3, 255};
    return f;
}

TEST(ScreenBuiltins, FadeStepCounts) {
    struct Case {
        std::string args;
        double steps;
    } cases[] = {
        {"", 10},        {"5", 10},          // the first argument is never the count
        {"0, 0", 10},    {"0, 0.5", 1},      {"0, -3", 1},   {"0, \"0x14\"", 20},
        {"0, \"soft\"", 10},                // not a number
        {"0, \"1e400\"", 10},               // infinite: the ramp would never end
        {"0, \"-1e400\"", 10},
    };
    for (const Case& c : cases) {
        Runner r;
        r.exec("screentoblack(" + c.args + ")");
        ASSERT_EQ(r.s->Fade.Queue.size(), 1u) << c.args;
        EXPECT_EQ(r.s->Fade.Queue[0].Steps, c.steps) << c.args;
        EXPECT_EQ(r.s->Fade.Queue[0].To, 1) << c.args;
    }
}

TEST(ScreenBuiltins, FadesWaitWithRealFrames) {
    Runner r;
    r.s->HasRealFrames = true;
    r.s->CaptureFrame = screenPicture;
    EXPECT_EQ(r.failure("screentoblack()"), "waiting builtin called outside a game task");
    EXPECT_EQ(r.s->Fade.Queue.size(), 1u); // queued all the same
    EXPECT_TRUE(r.s->Fade.Snapshot);
    r.s->Fade.Queue.clear();
    // Ten steps of 1/60 s: 166.7 ms, at 10 ms per frame.
    Runner::TaskRun run = r.task("screentoblack(0, 10)", 10);
    EXPECT_EQ(run.pumps, 18);
}

TEST(ScreenBuiltins, BlackToScreenStartsFromBlack) {
    Runner r;
    r.exec("blacktoscreen()");
    EXPECT_EQ(r.s->Fade.Level, 1);
    Runner q;
    q.exec("screentoblack()\n blacktoscreen()");
    EXPECT_EQ(q.s->Fade.Level, 0); // a ramp to black is still queued
    EXPECT_EQ(q.s->Fade.Queue.size(), 2u);
}

TEST(ScreenBuiltins, ColourTablesAndBlanking) {
    Runner r;
    std::vector<std::string> cluts;
    r.s->OnClut = [&](const std::string& target, std::optional<ClutDim> dim) {
        cluts.push_back(target + (dim ? " " + script::Num(dim->Lo).String() + "," + script::Num(dim->Hi).String() +
                                            "," + script::Num(dim->Amt).String()
                                      : ""));
    };
    r.exec("clut(\"Set\")\n clut(\"\")\n mixclut(\"Stage\", \"BLACK\")\n mixclut(\"set\", \"white\", 1, 2, 3)\n"
           "mixclut(\"set\", \"black\", 1, 2, 3)");
    EXPECT_EQ(cluts, (std::vector<std::string>{"set", "Stage 0,255,0", "set 1,2,3"}));
    r.s->Fade.Queue.push_back({0, 5});
    r.exec("clut(\"Black\")");
    EXPECT_TRUE(r.s->Fade.Blanked);
    EXPECT_EQ(r.s->Fade.Level, 1);
    EXPECT_TRUE(r.s->Fade.Queue.empty());
    r.exec("screentoblack()");
    EXPECT_FALSE(r.s->Fade.Blanked);
}

TEST(ScreenBuiltins, VisualEffects) {
    Runner r;
    int repaints = 0;
    r.s->RepaintNow = [&] { ++repaints; };
    r.exec("visualeffect()");
    EXPECT_EQ(repaints, 1);
    r.s->Fade.Level = 0.5;
    r.s->Fade.Queue.push_back({1, 5});
    EXPECT_EQ(r.eval("visualeffect(\"VENETIAN\")").Number, 0);
    EXPECT_EQ(r.s->Fade.Level, 0); // the fade is cancelled, nothing starts
    EXPECT_TRUE(r.s->Fade.Queue.empty());
    EXPECT_TRUE(r.s->Wipe.Dir.empty());
    r.exec("visualeffect(\"wipeleft\", 5)"); // no capture wired: nothing to wipe from
    EXPECT_TRUE(r.s->Wipe.Dir.empty());

    r.s->CaptureFrame = screenPicture;
    EXPECT_EQ(r.failure("visualeffect(\"wipeleft\", 5000)"), "waiting builtin called outside a game task");
    EXPECT_EQ(r.s->Wipe.Steps, 1000);
    EXPECT_EQ(r.s->Wipe.Dir, "left");
    r.s->Wipe.End();

    // A half turn runs until it settles and is left in place.
    r.s->HasRealFrames = true;
    Session* s = r.s.get();
    Runner::TaskRun run = r.task("visualeffect(\"turnhalfleft\", 8)", 1000.0 / 60, true, 100,
                                 [s] { s->Wipe.Tick(s->Exec.Now()); });
    EXPECT_TRUE(run.done);
    EXPECT_EQ(r.s->Wipe.Span, 0.5);
    EXPECT_EQ(r.s->Wipe.Steps, 8);
    EXPECT_TRUE(r.s->Wipe.Settled);
    EXPECT_TRUE(r.s->Wipe.To);
    EXPECT_EQ(repaints, 2);

    // A wipe that nothing steps is ended after 60 + 4 × steps frames.
    r.s->Wipe.End();
    run = r.task("visualeffect(\"barndooropen\", 2)", 10, true, 200);
    EXPECT_EQ(run.pumps, 69);
    EXPECT_TRUE(r.s->Wipe.Dir.empty());
    EXPECT_FALSE(r.s->Wipe.From);
}

TEST(ScreenBuiltins, VolumesClockCursorAndNames) {
    Runner r;
    struct Case {
        std::string call, want;
    } cases[] = {
        {"wavevolume(12)", "9"},  {"wavevolume(4.5)", "5"}, {"wavevolume()", "5"},
        {"themevol(\"x\")", "255"}, {"themevol(\"Rain\", 100)", "0"}, {"themevol()", "100"},
        {"framerate(0 - 2)", "0"}, {"framerate()", "-2"},   {"currenttheme()", "none"},
        {"actionframe(1.5)", "0"}, {"actionframe(2)", "1"}, {"actionframe(1)", "0"},
        {"shiftkey(1)", "0"},     {"plain(1, 2)", "plain"}, {"turnhalfright()", "turnhalfright"},
        {"debugger(1)", "0"},     {"commandkey()", "0"},
    };
    r.s->MovieActions[2] = true;
    for (const Case& c : cases) EXPECT_EQ(r.eval(c.call).String(), c.want) << c.call;
    EXPECT_EQ(r.s->trackVolume.at("rain"), 100);
    r.exec("hidecursor()\n hidecursor()\n showcursor()");
    EXPECT_EQ(r.s->CursorDepth, -1);
}

TEST(ScreenBuiltins, Movies) {
    Runner r;
    std::vector<std::string> played;
    r.s->OnPlayMovie = [&](const std::string& name, std::optional<double> start) {
        played.push_back(name + (start ? "@" : ""));
        return vk::Error::New("bad movie");
    };
    // Without real frames the movie runs as its own idle task.
    EXPECT_EQ(r.eval("playmovie(\"Intro.MOV\")").Number, 0);
    EXPECT_TRUE(played.empty());
    r.s->Pump(true, 0, 0);
    EXPECT_EQ(played, (std::vector<std::string>{"Intro.MOV"}));
    EXPECT_EQ(r.log.lines.back(), "script error: bad movie");
    r.s->ModalMovies = true;
    EXPECT_EQ(r.failure("playmovie(\"end.mov\")"), "bad movie");
}

} // namespace
} // namespace engine
