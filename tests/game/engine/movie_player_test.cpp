#include "game/engine/movie_player.h"

#include <gtest/gtest.h>

#include "game/engine/movie_frames.h"
#include "tests/game/engine/movie_fixture.h"
#include "tests/game/vk/seed_writer.h"

namespace engine {
namespace {

using orvik::test::ContainerWriter;
using test::BuildMovie;
using test::Click;
using test::MovieHub;
using test::MoviePlan;
using test::Region;

// A segment of `n` plain frames, frame i showing value i % 250 + 1.
vk::MovieSegment plainSegment(int n) {
    MoviePlan m;
    for (int i = 0; i < n; ++i) m.names.push_back("f" + std::to_string(i));
    ContainerWriter w;
    orvik::test::MovieSegmentPlan seg;
    for (int i = 0; i < n; ++i) seg.frames.push_back({1 + i, 0, m.names[static_cast<size_t>(i)], 4, 8});
    w.add(orvik::test::MovieSegment(orvik::test::ByteOrder::Little, seg));
    for (int i = 0; i < n; ++i) w.add(orvik::test::LiteralFrame(8, 4, static_cast<uint8_t>(i % 250 + 1)));
    auto [movie, err] = vk::ReadMovie(vk::Bytes::Copy(w.build()));
    EXPECT_FALSE(err) << err.message();
    return movie.Segments.at(0);
}

TEST(MovieFrames, CheckpointsBoundTheCostOfGoingBack) {
    MovieFrames f(plainSegment(100), 1 << 20, 1 << 20);
    for (int64_t i = 0; i < 100; ++i) ASSERT_EQ((*f.Get(i).value->Pixels)[0], i + 1);
    EXPECT_EQ(f.Decodes(), 100) << "forwards decodes each frame once";
    EXPECT_EQ(f.CheckpointIndexes(), (std::vector<int64_t>{0, 32, 64, 96}));

    struct Case {
        int64_t from, get, decodes; // decodes for Get(get) after frame `from`
    };
    // The image cache is bypassed by a budget of one image.
    const Case cases[] = {{70, 40, 8}, {70, 32, 32}, {70, 0, 1}, {40, 41, 1}};
    for (const Case& c : cases) {
        MovieFrames g(plainSegment(100), 32, 1 << 20);
        ASSERT_FALSE(g.Get(c.from).err);
        if (c.from == 40) {
            ASSERT_FALSE(g.Get(70).err);
            ASSERT_FALSE(g.Get(40).err);
        }
        const int64_t before = g.Decodes();
        auto [image, err] = g.Get(c.get);
        ASSERT_FALSE(err);
        EXPECT_EQ((*image->Pixels)[0], c.get + 1);
        EXPECT_EQ(g.Decodes() - before, c.decodes) << c.from << " -> " << c.get;
    }
}

TEST(MovieFrames, CachedImagesKeepTheirIdentityAndEdgesGiveNone) {
    MovieFrames f(plainSegment(3), 2097152, 4194304);
    auto a = f.Get(1).value;
    auto b = f.Get(1).value;
    EXPECT_EQ(a, b);
    EXPECT_EQ(f.Decodes(), 2);
    EXPECT_FALSE(f.Get(3).value);
    EXPECT_FALSE(f.Get(3).err);
    EXPECT_FALSE(f.Get(-1).value);
    // With a budget smaller than one image the last image stays cached.
    MovieFrames tiny(plainSegment(3), 1, 1 << 20);
    auto c = tiny.Get(2).value;
    EXPECT_EQ(tiny.Get(2).value, c);
}

TEST(MovieFrames, ADamagedFrameFailsWithoutPoisoningLaterFrames) {
    vk::MovieSegment seg = plainSegment(3);
    // Frame 1's picture claims rows it does not hold.
    ContainerWriter w;
    orvik::test::MovieSegmentPlan plan;
    plan.frames = {{1, 0, "a", 4, 8}, {2, 0, "b", 4, 8}, {3, 0, "c", 4, 8}};
    w.add(orvik::test::MovieSegment(orvik::test::ByteOrder::Little, plan));
    w.add(orvik::test::LiteralFrame(8, 4, 1));
    w.add(orvik::test::LiteralFrame(8, 4, 2).substr(0, 12));
    w.add(orvik::test::LiteralFrame(8, 4, 3));
    auto [movie, err] = vk::ReadMovie(vk::Bytes::Copy(w.build()));
    ASSERT_FALSE(err);
    MovieFrames f(movie.Segments[0], 2097152, 4194304);
    EXPECT_TRUE(f.Get(1).err);
    EXPECT_TRUE(f.Get(1).err) << "tried again from the same place";
    EXPECT_TRUE(f.Get(2).err);
}

TEST(MoviePlayer, CutsceneClassification) {
    auto movie = [](std::vector<int> frames, int64_t originY, int64_t height, bool regions) {
        vk::Movie m;
        for (int n : frames) {
            vk::MovieSegment s;
            s.OriginY = originY;
            s.Height = height;
            s.Frames.resize(static_cast<size_t>(n));
            if (regions && n > 0) s.Frames[0].Regions.resize(1);
            m.Segments.push_back(std::move(s));
        }
        return m;
    };
    struct Case {
        const char* name;
        vk::Movie m;
        bool want;
    };
    const Case cases[] = {
        {"one frame", movie({1}, 0, 384, false), false},
        {"two frames reaching line 300", movie({2}, 200, 100, false), true},
        {"two frames above line 265", movie({2}, 200, 60, false), false},
        {"two segments of one frame", movie({1, 1}, 0, 384, false), true},
        {"regions", movie({2}, 0, 384, true), false},
    };
    for (const Case& c : cases) EXPECT_EQ(MovieIsCutscene(c.m), c.want) << c.name;
}

TEST(MoviePlayer, ATaskWaitsForTheWholeSequence) {
    MovieHub h;
    h.files["intro.mov"] = BuildMovie({.names = {"a", "b", "c"}});
    vk::test::WriteSeed("engine_movie", "linear", h.files["intro.mov"]);
    bool cutsceneDone = false;
    std::vector<std::string> started;
    h.player->OnStarted = [&started](const std::string& n) { started.push_back(n); };
    h.player->OnCutsceneFinished = [&cutsceneDone] { cutsceneDone = true; };
    bool resumed = false;
    h.s->Exec.Start("script", [&](Task& t) {
        EXPECT_FALSE(h.player->Play(&t, "Intro.MOV", 1));
        resumed = true;
        return vk::Error();
    });
    h.s->Pump(true, 0, 0);
    EXPECT_TRUE(h.player->Playing());
    EXPECT_EQ(h.player->PlayingFile(), "intro.mov");
    EXPECT_EQ(h.shown(), 2) << "starts at the start frame";
    EXPECT_EQ(h.s->MovieActions[1], true) << "frame \"b\" is the first action frame";
    for (double t = 100; t < 5000 && h.player->Playing(); t += 100) ASSERT_FALSE(h.frame(t));
    h.s->Pump(true, 0, h.now + 1);
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(cutsceneDone);
    EXPECT_EQ(started, (std::vector<std::string>{"intro.mov"}));
    EXPECT_EQ(h.done, (std::vector<std::string>{"intro.mov"}));
    EXPECT_EQ(h.finished, 1);
    EXPECT_TRUE(h.s->Fade.PendingReveal);
}

TEST(MoviePlayer, AMissingFileStillFinishes) {
    MovieHub h;
    EXPECT_FALSE(h.player->Play(nullptr, "Gone.mov", 0));
    EXPECT_EQ(h.log.lines, (std::vector<std::string>{"playmovie: \"Gone.mov\" not available"}));
    EXPECT_EQ(h.finished, 1);
    EXPECT_EQ(h.done, (std::vector<std::string>{"gone.mov"}));
    EXPECT_FALSE(h.player->SequenceRunning());
}

TEST(MoviePlayer, StartFramesAreClamped) {
    for (auto [start, want] : std::vector<std::pair<int64_t, int>>{{99, 3}, {-4, 1}}) {
        MovieHub h;
        h.files["m.mov"] = BuildMovie({.names = {"a", "b", "c"}});
        ASSERT_FALSE(h.player->Play(nullptr, "m.mov", start));
        EXPECT_EQ(h.shown(), want) << start;
        EXPECT_EQ(h.player->FramePos(), want - 1);
    }
}

TEST(MoviePlayer, RegionActionsJumpCallReturnAndFinish) {
    struct Case {
        const char* name;
        orvik::test::MovieRegionPlan region;
        int shownAfter;  // 0: the movie finished
        std::string log; // the last log line, when checked
    };
    const Case cases[] = {
        {"jump to a named frame", Region(2, "Third"), 3, ""},
        {"jump to a missing frame", Region(2, "nowhere"), 0, "movie: no frame named \"nowhere\""},
        {"next frame", Region(6, ""), 2, ""},
        {"previous at the first frame", Region(7, ""), 1, ""},
        {"return with an empty stack", Region(5, ""), 0, ""},
        {"any other code ends the segment", Region(9, ""), 0, ""},
    };
    for (const Case& c : cases) {
        MovieHub h;
        const std::string click = Click(0, 1, 0, {c.region});
        h.files["menu.mov"] = BuildMovie({.names = {"First", "Second", "Third"}, .clicks = {click, click, click}});
        ASSERT_FALSE(h.player->Play(nullptr, "menu.mov", 0));
        EXPECT_TRUE(h.player->ClickableAt(50, 50)) << c.name;
        EXPECT_FALSE(h.player->ClickableAt(150, 50)) << c.name;
        ASSERT_FALSE(h.player->Click(50, 50)) << c.name;
        EXPECT_EQ(h.shown(), c.shownAfter) << c.name;
        if (!c.log.empty()) {
            EXPECT_EQ(h.log.lines.back(), c.log) << c.name;
        }
        // Regions stop the timed advance.
        h.frame(1000);
        h.frame(5000);
        EXPECT_EQ(h.shown(), c.shownAfter) << c.name;
    }
}

TEST(MoviePlayer, ChainsCallsAndReturnsRunInOneSequence) {
    MovieHub h;
    // "hub" calls "side" remembering frame "Back"; "side" returns there.
    h.files["hub.mov"] = BuildMovie({.names = {"Start", "Back"}, .clicks = {Click(0, 1, 0, {Region(4, "Back", "side.mov")})}});
    h.files["side.mov"] = BuildMovie({.names = {"Only"}, .clicks = {Click(0, 1, 0, {Region(5, "")})}});
    vk::test::WriteSeed("engine_movie", "call", h.files["hub.mov"]);
    vk::test::WriteSeed("engine_movie", "return", h.files["side.mov"]);
    bool resumed = false;
    h.s->Exec.Start("script", [&](Task& t) {
        h.player->Play(&t, "hub.mov", 0);
        resumed = true;
        return vk::Error();
    });
    h.s->Pump(true, 0, 0);
    ASSERT_FALSE(h.player->Click(10, 10));
    EXPECT_FALSE(h.player->Playing()) << "a chain clears the segment at once";
    h.s->Pump(true, 0, 1);
    EXPECT_EQ(h.player->PlayingFile(), "side.mov");
    ASSERT_FALSE(h.player->Click(10, 10));
    h.s->Pump(true, 0, 2);
    EXPECT_EQ(h.player->PlayingFile(), "hub.mov");
    EXPECT_EQ(h.shown(), 2) << "returned to frame \"Back\"";
    EXPECT_FALSE(resumed);
    h.player->Abandon();
    h.s->Pump(true, 0, 3);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(h.done, (std::vector<std::string>{"hub.mov", "side.mov"}));
}

TEST(MoviePlayer, CallsBeyondFiveReturnPointsAreNotRemembered) {
    MovieHub h;
    h.files["loop.mov"] = BuildMovie({.names = {"Start"}, .clicks = {Click(0, 1, 0, {Region(4, "Start", "loop.mov")})}});
    h.files["back.mov"] = BuildMovie({.names = {"Start"}, .clicks = {Click(0, 1, 0, {Region(5, "")})}});
    ASSERT_FALSE(h.player->Play(nullptr, "loop.mov", 0));
    for (int i = 0; i < 6; ++i) {
        ASSERT_FALSE(h.player->Click(10, 10));
        h.s->Pump(true, 0, i + 1);
        ASSERT_TRUE(h.player->Playing()) << i;
    }
    // Six calls made, five remembered. From now on "loop.mov" returns: the
    // movie on screen makes a seventh call (not remembered), then five
    // returns lead back and the sixth finds the stack empty.
    h.files["loop.mov"] = h.files["back.mov"];
    for (int i = 0; i < 6; ++i) {
        ASSERT_FALSE(h.player->Click(10, 10));
        h.s->Pump(true, 0, 10 + i);
        ASSERT_TRUE(h.player->Playing()) << i;
    }
    ASSERT_FALSE(h.player->Click(10, 10));
    EXPECT_FALSE(h.player->Playing());
    EXPECT_EQ(h.finished, 1);
}

TEST(MoviePlayer, ClickAdvancedSegmentsAndKeys) {
    MovieHub h;
    // Frames whose click records carry no pace: advanced by clicks only.
    h.files["book.mov"] = BuildMovie({.names = {"p1", "p2"}, .clicks = {Click(0, 1), Click(0, 1)}, .flags = 1});
    ASSERT_FALSE(h.player->Play(nullptr, "book.mov", 0));
    EXPECT_TRUE(h.player->ClickableAt(-50, 900)) << "anywhere";
    h.frame(5000);
    EXPECT_EQ(h.shown(), 1) << "no timed advance";
    ASSERT_FALSE(h.player->Click(1, 1));
    EXPECT_EQ(h.shown(), 2);
    auto [digit, digitErr] = h.player->Key("4", false);
    EXPECT_TRUE(digit);
    EXPECT_EQ(h.s->WaveVolume, 4);
    EXPECT_FALSE(h.player->Key("q", false).value) << "skips need the special flag";
    EXPECT_TRUE(h.player->Key("q", true).value);
    EXPECT_FALSE(h.player->Playing());

    MovieHub fixed;
    fixed.files["m.mov"] = BuildMovie({.names = {"a", "b"}, .clicks = {Click(0, 1), Click(0, 1)}, .flags = 0});
    ASSERT_FALSE(fixed.player->Play(nullptr, "m.mov", 0));
    EXPECT_FALSE(fixed.player->Key(".", true).value) << "a segment that cannot be skipped";
    EXPECT_TRUE(fixed.player->Key("9", false).value) << "digits still set the volume";
    ASSERT_FALSE(fixed.player->Click(1, 1));
    ASSERT_FALSE(fixed.player->Click(1, 1));
    EXPECT_FALSE(fixed.player->Playing()) << "a click past the last frame finishes";
}

TEST(MoviePlayer, CuesFireOnceAfterTheirTick) {
    MovieHub h;
    h.files["m.mov"] = BuildMovie({.names = {"a", "b", "Bell"}, .clicks = {Click(0, 1), Click(0, 1), Click(0, 1)},
                                   .cues = {{60, "bell"}}});
    ASSERT_FALSE(h.player->Play(nullptr, "m.mov", 0));
    h.frame(100); // the segment's first tick
    h.frame(1100);
    EXPECT_EQ(h.shown(), 1) << "60 ticks are just above 1000 ms";
    h.frame(1101);
    EXPECT_EQ(h.shown(), 3);
    h.frame(3000);
    EXPECT_EQ(h.shown(), 3);
    ASSERT_FALSE(h.player->Click(1, 1));
    EXPECT_FALSE(h.player->Playing()) << "a click past the last frame finishes";
}

TEST(MoviePlayer, FramesWaitingForVoiceHoldUntilTheSoundEnds) {
    MovieHub h;
    const std::string voice = orvik::test::audio_literal8(1000, std::string(500, '\x10'));
    // Frame "a" plays "hum" and waits for it; frame "b" is plain.
    h.files["m.mov"] = BuildMovie({.names = {"a", "b"},
                                   .clicks = {Click(6, 1, 1, {}, "", "", "hum")},
                                   .sounds = {{"hum", voice}}});
    ASSERT_FALSE(h.player->Play(nullptr, "m.mov", 0));
    std::vector<uint64_t> plays;
    for (const AudioEvent& e : h.audio->TakeEvents()) {
        if (e.Type == "audio_play" && e.Channel == "sound") plays.push_back(e.ID);
    }
    ASSERT_EQ(plays.size(), 1u);
    h.frame(100);
    h.frame(5000);
    EXPECT_EQ(h.shown(), 1) << "the sound still plays";
    h.audio->Finish(plays[0]);
    h.frame(5100);
    EXPECT_EQ(h.shown(), 2);
}

TEST(MoviePlayer, ASoundThatEndsEntersTheFrameItLeadsTo) {
    MovieHub h;
    const std::string voice = orvik::test::audio_literal8(1000, std::string(500, '\x10'));
    h.files["m.mov"] = BuildMovie({.names = {"a", "b", "Last"},
                                   .clicks = {Click(0, 1, 0, {}, "", "", "hum"), Click(0, 1), Click(0, 1)},
                                   .sounds = {{"hum", voice}},
                                   .follows = {"LAST"}});
    ASSERT_FALSE(h.player->Play(nullptr, "m.mov", 0));
    uint64_t hum = 0;
    for (const AudioEvent& e : h.audio->TakeEvents()) {
        if (e.Type == "audio_play" && e.Channel == "sound") hum = e.ID;
    }
    ASSERT_NE(hum, 0u);
    h.frame(100);
    EXPECT_EQ(h.shown(), 1);
    h.audio->Finish(hum);
    h.frame(200);
    EXPECT_EQ(h.shown(), 3);
}

TEST(MoviePlayer, FinishingStopsSoundsOnlyOfSkippedOrInteractiveMovies) {
    const std::string voice = orvik::test::audio_literal8(1000, std::string(500, '\x10'));
    for (bool skip : {false, true}) {
        MovieHub h;
        // A paced movie: "a" plays "hum", then the movie plays out.
        h.files["m.mov"] = BuildMovie({.names = {"a", "b"}, .clicks = {Click(6, 1, 0, {}, "", "", "hum")},
                                       .flags = 1, .sounds = {{"hum", voice}}});
        ASSERT_FALSE(h.player->Play(nullptr, "m.mov", 0));
        uint64_t hum = 0;
        for (const AudioEvent& e : h.audio->TakeEvents()) {
            if (e.Type == "audio_play" && e.Channel == "sound") hum = e.ID;
        }
        ASSERT_NE(hum, 0u);
        if (skip) {
            h.player->Key(".", true);
        } else {
            for (double t = 100; t < 1000 && h.player->Playing(); t += 100) h.frame(t);
        }
        EXPECT_FALSE(h.player->Playing()) << skip;
        int soundStops = 0;
        for (const AudioEvent& e : h.audio->TakeEvents()) soundStops += e.Type == "audio_stop" && e.ID == hum;
        EXPECT_EQ(soundStops, skip ? 1 : 0) << skip;
    }
}

} // namespace
} // namespace engine
