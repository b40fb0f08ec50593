#include "game/engine/puppet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "game/vk/text.h"
#include "tests/game/engine/puppet_fixture.h"

namespace engine {
namespace {

using test::PuppetHub;

TEST(PuppetController, SeededRandomIsMulberry32) {
    // Reference values from the generator's JavaScript original.
    struct Case {
        uint32_t seed;
        double want[4];
    };
    const Case cases[] = {
        {1, {0.62707394058816135, 0.0027357211802154779, 0.52744703995995224, 0.98105096747167408}},
        {0x9e3779b8, {0.18967728852294385, 0.31778763560578227, 0.78308080951683223, 0.53466248675249517}},
    };
    for (const Case& c : cases) {
        auto r = SeededRandom(c.seed);
        for (double want : c.want) EXPECT_EQ(r(), want) << c.seed;
    }
}

TEST(PuppetController, OpensScriptsPoseAndReportsBadFiles) {
    PuppetHub h;
    h.files["broken.pup"] = "not a puppet";
    PuppetController& c = h.ctrl();
    ASSERT_TRUE(c.OpenPuppetFile("MARINA.pup"));
    PuppetStateRef st = c.Puppet;
    EXPECT_EQ(st->Name, "marina.pup");
    EXPECT_TRUE(st->Visible);
    EXPECT_EQ(st->Scripts.Keys(), (std::vector<std::string>{"talk", "boot script"}));
    EXPECT_EQ(st->Scripts.Get("talk")->Parent, st->Scripts.Get("boot script"));
    EXPECT_EQ(h.s->Dispatch.PuppetScripts.Len(), 2u);
    // The first line gives the resting pose and the stance.
    ASSERT_TRUE(st->Pose);
    EXPECT_EQ(st->Pose->Layers[0].Frame, 0);
    EXPECT_EQ(st->StanceIdx, 1);

    EXPECT_FALSE(c.OpenPuppetFile("Gone.pup"));
    EXPECT_FALSE(c.OpenPuppetFile("broken.pup"));
    EXPECT_EQ(c.Puppet, st) << "a failed open keeps the conversation";
    ASSERT_EQ(h.log.lines.size(), 3u);
    EXPECT_EQ(h.log.lines[0], "puppet opened: marina.pup (6 lines, 2 scripts)");
    EXPECT_EQ(h.log.lines[1], "openpuppetfile: \"Gone.pup\" not available");
    EXPECT_EQ(h.log.lines[2].rfind("openpuppetfile: broken.pup: ", 0), 0u) << h.log.lines[2];

    c.ClosePuppetFile();
    EXPECT_FALSE(c.Puppet);
    EXPECT_EQ(h.s->Dispatch.PuppetScripts.Len(), 0u);
}

TEST(PuppetController, ChoicesAreCappedAndShuffledWithCountedDraws) {
    PuppetHub h;
    PuppetController& c = h.ctrl();
    ASSERT_TRUE(c.OpenPuppetFile("marina.pup"));
    int draws = 0;
    c.Random = [&draws] { return (draws++ % 3) / 3.0; };
    c.Bevel("one", 1);
    c.Scramble();
    EXPECT_EQ(draws, 0) << "one choice draws nothing";
    for (int i = 2; i <= 6; ++i) c.Bevel("c" + std::to_string(i), i);
    ASSERT_EQ(c.Puppet->Bevels.size(), 5u);
    EXPECT_EQ(c.Puppet->Bevels[4].Text, "c5");
    EXPECT_EQ(h.log.lines.back(), "puppetbevel: marina.pup offered a sixth choice (\"c6\"), dropped");
    c.Scramble();
    EXPECT_EQ(draws, 50);
    // A hook beyond [0, 1) never indexes outside the list.
    c.Random = [] { return 1.0; };
    c.Scramble();
    EXPECT_EQ(c.Puppet->Bevels.size(), 5u);
}

// Speaks `line` in a task started at the hub's clock; gives the time (ms)
// at which the task ended, pumping every 10 ms up to `limit`.
double speakDuration(PuppetHub& h, const std::string& line, double limit = 10000) {
    bool done = false;
    const double start = h.now;
    h.s->Exec.Start("speak", [&](Task& t) {
        h.ctrl().Speak(t, line);
        done = true;
        return vk::Error();
    });
    while (!done && h.now - start < limit) h.at(h.now + 10);
    return h.now - start - 10; // the task starts at the first pump

}

TEST(PuppetController, LinesHoldForTheirVoiceOrTextLength) {
    struct Case {
        const char* line;
        double ms; // first 10 ms pump at or after the hold
        bool subtitle;
    };
    const Case cases[] = {
        {"hello", 2650, true},       // 2.5 s voice + 150 ms
        {"LONG", 2150, true},        // 30 characters: 2 s, no voice
        {"star", 1150, false},       // raw text starting with "*"
        {"idle 3", 1150, false},     // idle lines 1 to 4 never show a subtitle
        {"hello there", 2650, true}, // found by its text
    };
    for (const Case& k : cases) {
        PuppetHub h;
        ASSERT_TRUE(h.ctrl().OpenPuppetFile("marina.pup"));
        bool sawSubtitle = false;
        h.s->Exec.Start("watch", [&](Task& t) {
            for (int i = 0; i < 5; ++i) t.Wait(nullptr);
            sawSubtitle = !h.ctrl().Puppet->Subtitle.empty();
            return vk::Error();
        });
        EXPECT_EQ(speakDuration(h, k.line), k.ms) << k.line;
        EXPECT_EQ(sawSubtitle, k.subtitle) << k.line;
        EXPECT_TRUE(h.ctrl().Puppet->Subtitle.empty()) << k.line;
        EXPECT_FALSE(h.ctrl().Puppet->SpeakSkip) << k.line;
    }
    PuppetHub h;
    ASSERT_TRUE(h.ctrl().OpenPuppetFile("marina.pup"));
    EXPECT_EQ(speakDuration(h, "nobody"), 0);
    EXPECT_EQ(h.log.lines.back(), "puppetspeak: no line \"nobody\" in marina.pup");
}

TEST(PuppetController, SpokenAnimationLeavesItsLastFrameAsPose) {
    PuppetHub h;
    PuppetController& c = h.ctrl();
    ASSERT_TRUE(c.OpenPuppetFile("marina.pup"));
    speakDuration(h, "hello");
    ASSERT_TRUE(c.Puppet->Pose);
    EXPECT_EQ(c.Puppet->Pose->Layers[0].Frame, 2);
    EXPECT_FALSE(c.Puppet->Anim);
    EXPECT_EQ(h.audioEvents(), (std::vector<std::string>{"play voice", "stop voice"}));

    c.Base("bye"); // no animation: only the stance changes
    EXPECT_EQ(c.Puppet->StanceIdx, 2);
    EXPECT_EQ(c.Puppet->Pose->Layers[0].Frame, 2);
    c.Base("long");
    EXPECT_EQ(c.Puppet->Pose->Layers[0].Frame, 5);
    c.Base("");
    EXPECT_EQ(c.Puppet->Pose->Layers[0].Frame, 0);
    EXPECT_EQ(c.Puppet->StanceIdx, 1);
    c.Base("nope");
    EXPECT_EQ(h.log.lines.back(), "puppetbase: no line \"nope\" in marina.pup");
}

// Starts a task waiting in Event; its answer lands in `out` (NaN until then).
void startWait(PuppetHub& h, double& out) {
    out = NAN;
    h.s->Exec.Start("wait", [&h, &out](Task& t) {
        out = h.ctrl().Event(t);
        return vk::Error();
    });
    h.at(h.now + 1);
}

TEST(PuppetController, ChoiceWaitsEndByReleaseSkipCloseOrReplacement) {
    enum Ending { SameRelease, OtherRelease, SkipKey, Close, Reopen };
    struct Case {
        const char* name;
        Ending end;
        double want; // NaN: still waiting
    };
    const Case cases[] = {
        {"release on the pressed choice", SameRelease, 20},
        {"release on another choice", OtherRelease, NAN},
        {"skip key", SkipKey, -1},
        {"close", Close, -1},
        {"replaced conversation", Reopen, -1},
    };
    for (const Case& k : cases) {
        PuppetHub h;
        PuppetController& c = h.ctrl();
        ASSERT_TRUE(c.OpenPuppetFile("marina.pup"));
        c.Bevel("first", 10);
        c.Bevel("second", 20);
        double got;
        startWait(h, got);
        ASSERT_TRUE(std::isnan(got)) << k.name;
        PuppetStateRef old = c.Puppet;
        switch (k.end) {
        case SameRelease:
            c.Press(nullptr, 1, false);
            c.Release(1);
            break;
        case OtherRelease:
            c.Press(nullptr, 1, false);
            c.Release(0);
            EXPECT_FALSE(c.Puppet->Press) << k.name;
            break;
        case SkipKey:
            EXPECT_TRUE(c.Key(".", true));
            break;
        case Close:
            c.ClosePuppetFile();
            break;
        case Reopen:
            ASSERT_TRUE(c.OpenPuppetFile("marina.pup"));
            EXPECT_TRUE(old->EventWaiter) << "the open itself answers nothing";
            break;
        }
        h.at(h.now + 1);
        if (std::isnan(k.want)) {
            EXPECT_TRUE(std::isnan(got)) << k.name;
            EXPECT_EQ(h.s->Exec.Live(), 2u) << k.name; // the wait and its idle task
            continue;
        }
        EXPECT_EQ(got, k.want) << k.name;
        EXPECT_FALSE(old->EventWaiter) << k.name;
        h.runTo(h.now + 100);
        EXPECT_EQ(h.s->Exec.Live(), 0u) << k.name << ": the idle task ends too";
        if (k.end == SameRelease) {
            EXPECT_EQ(old->Chosen, 1);
            ASSERT_TRUE(old->LastPlaque);
            EXPECT_EQ(old->LastPlaque->Chosen, 1);
        }
        if (k.end == SkipKey) {
            ASSERT_TRUE(old->LastPlaque);
            EXPECT_FALSE(old->LastPlaque->Chosen);
            EXPECT_EQ(old->LastPlaque->Bevels.size(), 2u);
        }
    }
}

TEST(PuppetController, ReleaseWithoutWaiterKeepsThePressAndEmptyWaitIsImmediate) {
    PuppetHub h;
    PuppetController& c = h.ctrl();
    ASSERT_TRUE(c.OpenPuppetFile("marina.pup"));
    double got;
    startWait(h, got);
    EXPECT_EQ(got, -1) << "no choice offered";
    EXPECT_TRUE(c.Puppet->Idle.empty());
    c.Bevel("a", 3);
    c.Puppet->Press = PuppetPress{0, 0};
    c.Release(0);
    EXPECT_TRUE(c.Puppet->Press);
    EXPECT_FALSE(c.Puppet->Chosen);
    // Keys go nowhere while neither a line nor a wait runs.
    EXPECT_FALSE(c.Key("5", false));
}

TEST(PuppetController, SkipEndsTheLineAndQueuesLaterLinesUntilTheNextWait) {
    PuppetHub h;
    PuppetController& c = h.ctrl();
    ASSERT_TRUE(c.OpenPuppetFile("marina.pup"));
    double volume = -1;
    c.SetWaveVolume = [&volume](double x) { return volume = x; };
    std::vector<std::string> order;
    h.s->Exec.Start("script", [&](Task& t) {
        c.Speak(t, "hello");
        order.push_back("hello " + std::to_string(static_cast<int>(h.now)));
        c.Speak(t, "long"); // queued, not played
        c.Speak(t, "bye");
        c.Speak(t, "star"); // a fourth line is not kept
        order.push_back("queued " + std::to_string(static_cast<int>(h.now)));
        return vk::Error();
    });
    h.at(100);
    EXPECT_TRUE(c.Key("7", false));
    EXPECT_EQ(volume, 7);
    EXPECT_TRUE(c.Key(".", true));
    h.at(110);
    EXPECT_EQ(order, (std::vector<std::string>{"hello 110", "queued 110"}));
    ASSERT_EQ(c.Puppet->VoiceQueue.size(), 3u);
    EXPECT_EQ(c.Puppet->VoiceQueue[2].Ident, "Bye");
    c.Bevel("x", 1);
    double got;
    startWait(h, got);
    EXPECT_FALSE(c.Puppet->Interrupted) << "a new wait clears the skip";
}

TEST(PuppetController, IdleLinesComeDueAndASkippedOneAnswersTheWait) {
    PuppetHub h;
    PuppetController& c = h.ctrl();
    h.s->PuppetParams[8] = 1;
    h.s->AmbientRandom = [] { return 0.0; }; // extra 1 tick: due at 61 ticks
    ASSERT_TRUE(c.OpenPuppetFile("marina.pup"));
    c.Bevel("a", 1);
    double got;
    startWait(h, got);
    ASSERT_EQ(c.Puppet->Idle.size(), 1u);
    EXPECT_DOUBLE_EQ(c.Puppet->Idle[0]->DueAt, 1 + 61 * 1000.0 / 60);
    h.runTo(1000);
    EXPECT_TRUE(c.Puppet->Subtitle.empty());
    EXPECT_FALSE(c.Puppet->SpeakSkip);
    h.runTo(1100);
    EXPECT_TRUE(c.Puppet->SpeakSkip) << "idle 1 plays once due";
    EXPECT_TRUE(c.Key(".", true));
    h.runTo(1200);
    EXPECT_EQ(got, -1);
}

TEST(PuppetController, IdleDelayLiesAboveTheMinimumUpToTheMaximum) {
    PuppetHub h;
    h.s->PuppetParams[8] = 1;
    ASSERT_TRUE(h.ctrl().OpenPuppetFile("marina.pup"));
    h.ctrl().Bevel("a", 1);
    for (double r : {0.0, 0.5, 0.999999}) {
        h.s->AmbientRandom = [r] { return r; };
        double got;
        startWait(h, got);
        const double ticks = (h.ctrl().Puppet->Idle.at(0)->DueAt - h.now) * 60 / 1000;
        EXPECT_GE(std::round(ticks), 61) << r;
        EXPECT_LE(std::round(ticks), 120) << r;
        AnswerChoice(*h.ctrl().Puppet, -1);
        h.runTo(h.now + 100);
    }
}

TEST(PuppetController, PressAboveChoicesReplaysTheLastExchange) {
    PuppetHub h;
    PuppetController& c = h.ctrl();
    ASSERT_TRUE(c.OpenPuppetFile("marina.pup"));
    // A first exchange: the player picks "Hello there", which is also a
    // line's text; then the script answers with "bye", which is queued.
    c.Bevel("Hello there", 5);
    double got;
    startWait(h, got);
    c.Press(nullptr, 0, false);
    c.Release(0);
    h.at(h.now + 1);
    ASSERT_EQ(got, 5);
    h.s->Exec.Start("answer", [&](Task& t) {
        c.Speak(t, "bye");
        return vk::Error();
    });
    h.runTo(h.now + 1300);
    ASSERT_EQ(c.Puppet->VoiceQueue.size(), 1u);
    // A second wait with new choices; a press above them replays.
    c.Clear();
    c.Bevel("new", 9);
    startWait(h, got);
    c.Press(nullptr, -1, true);
    h.at(h.now + 1);
    EXPECT_TRUE(c.Puppet->Repeating);
    EXPECT_EQ(c.Puppet->Bevels[0].Text, "Hello there") << "the plaque's choices show";
    EXPECT_EQ(c.Puppet->Subtitle, "Hello there");
    c.Press(nullptr, -1, true); // a second press while replaying does nothing
    h.runTo(h.now + 2700);
    EXPECT_EQ(c.Puppet->Subtitle, "Bye now") << "then the queued line";
    h.runTo(h.now + 2200);
    EXPECT_FALSE(c.Puppet->Repeating);
    EXPECT_EQ(c.Puppet->Bevels[0].Text, "new");
    EXPECT_FALSE(c.Puppet->Chosen);
}

TEST(SubtitleTiming, WordsShareTheVoiceByWeight) {
    const subtitleTiming t = newSubtitleTiming("Hello, world.", 1000, 1800);
    EXPECT_EQ(t.ends, (std::vector<int64_t>{6, 13}));
    EXPECT_EQ(t.starts, (std::vector<double>{0, 800}));
    struct Case {
        double now;
        SubtitleReveal want;
    };
    const Case cases[] = {
        {0, {0, 6, 0.15}},        // a clock before the start counts as 0
        {1000, {0, 6, 0.15}},
        {1020, {0, 6, 0.15 + 0.85 / 6}},
        {1100, {0, 6, 0.15 + 0.85 * 5 / 6}},
        {1900, {6, 13, 0.15 + 0.85 * 5 / 6}},
        {2800, {13, 13, 1}},
        {9999, {13, 13, 1}},
    };
    for (const Case& c : cases) {
        const SubtitleReveal r = RevealAt(t, 13, c.now);
        EXPECT_EQ(r.Full, c.want.Full) << c.now;
        EXPECT_EQ(r.Part, c.want.Part) << c.now;
        EXPECT_DOUBLE_EQ(r.Alpha, c.want.Alpha) << c.now;
    }
}

TEST(SubtitleTiming, WeightsSpacesAndShortSlots) {
    // 1 character weighs 2, 25 weigh 10 (14 with a full stop).
    const std::string longWord(25, 'x');
    EXPECT_EQ(newSubtitleTiming("a " + longWord + ". b", 0, 1800).starts, (std::vector<double>{0, 200, 1600}));
    // Every White_Space character separates words; U+200B does not.
    const subtitleTiming spaces = newSubtitleTiming("a\u00a0b\u3000c\u2029d\u200be", 0, 100);
    EXPECT_EQ(spaces.ends.size(), 4u);
    EXPECT_TRUE(newSubtitleTiming(" \t\u0085 ", 0, 100).ends.empty());
    EXPECT_EQ(RevealAt(newSubtitleTiming(" \t ", 0, 100), 3, 50).Part, 3);
    // Slots 50 ms apart fade over 50 ms, not 120.
    const subtitleTiming quick = newSubtitleTiming("ab cd", 0, 100);
    EXPECT_DOUBLE_EQ(RevealAt(quick, 5, 25).Alpha, 0.575);
}

// Every character Unicode gives the White_Space property separates words,
// as Debian's copy of the character database lists them.
TEST(SubtitleTiming, WordsSplitAtEveryUnicodeWhiteSpace) {
    std::ifstream in("/usr/share/unicode/PropList.txt");
    ASSERT_TRUE(in) << "unicode-data is not installed";
    std::vector<char32_t> spaces;
    for (std::string line; std::getline(in, line);) {
        if (line.find("; White_Space") == std::string::npos) continue;
        const unsigned long first = std::stoul(line, nullptr, 16);
        const size_t dots = line.find("..");
        const unsigned long last = dots != std::string::npos && dots < line.find(';')
                                       ? std::stoul(line.substr(dots + 2), nullptr, 16)
                                       : first;
        for (unsigned long c = first; c <= last; ++c) spaces.push_back(static_cast<char32_t>(c));
    }
    ASSERT_GE(spaces.size(), 25u);
    for (char32_t c : spaces) {
        std::string text = "ab";
        vk::AppendUTF8(text, c);
        text += "cd";
        EXPECT_EQ(newSubtitleTiming(text, 0, 100).ends.size(), 2u) << std::hex << static_cast<uint32_t>(c);
    }
    for (char32_t c : {U'\u200b', U'\u180e', U'\ufeff', U'x'}) {
        std::string text = "ab";
        vk::AppendUTF8(text, c);
        text += "cd";
        EXPECT_EQ(newSubtitleTiming(text, 0, 100).ends.size(), 1u) << std::hex << static_cast<uint32_t>(c);
    }
}

TEST(SubtitleTiming, WhichLinesAreSubtitled) {
    struct Case {
        const char* ident;
        const char* raw;
        bool want;
    };
    const Case cases[] = {
        {"a", "Hi", true},       {"a", "", false},       {"a", "*note", false}, {"a", "   ", false},
        {"IDLE 3", "x", false},  {"idle 1", "x", false}, {"idle 5", "x", true}, {"idle 3 ", "x", true},
        {"a", "\t", true},
    };
    for (const Case& c : cases) {
        vk::PuppetDialogue d;
        d.Ident = c.ident;
        d.Raw = c.raw;
        EXPECT_EQ(Subtitled(d), c.want) << c.ident << "/" << c.raw;
    }
}

TEST(PuppetController, RevealFollowsTheVoiceOnlyWhenTimed) {
    PuppetHub h;
    PuppetController& c = h.ctrl();
    ASSERT_TRUE(c.OpenPuppetFile("marina.pup"));
    h.s->Exec.Start("speak", [&](Task& t) {
        c.Speak(t, "hello");
        return vk::Error();
    });
    h.at(10);
    const SubtitleReveal whole = c.subtitleReveal();
    EXPECT_EQ(whole.Full, 11);
    EXPECT_EQ(whole.Part, 11);
    c.TimedSubtitles = true;
    const SubtitleReveal timed = c.subtitleReveal();
    EXPECT_EQ(timed.Full, 0);
    EXPECT_EQ(timed.Part, 5);
    c.Puppet->Subtitle = "changed";
    EXPECT_EQ(c.subtitleReveal().Full, 7) << "a timing for another text is ignored";
}

} // namespace
} // namespace engine
