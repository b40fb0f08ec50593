// The sound built-ins, run as script snippets against a real hub whose
// sink is the host audio queue and whose banks are real bank files.
#include <gtest/gtest.h>

#include "game/engine/builtins.h"
#include "tests/game/engine/builtin_runner.h"
#include "tests/support/audio_writer.h"
#include "tests/support/container_writer.h"

namespace engine {
namespace {

using orvik::test::BankChunkPlan;
using test::Runner;
using BO = orvik::test::ByteOrder;

// A bank file: with `theme`, a one-chunk looping track; one-shot sounds
// of two samples each. A sound named "broken" has a container that does
// not decode.
std::string bankFile(const std::string& track, bool theme, const std::vector<std::string>& sounds) {
    orvik::test::ContainerWriter w;
    const int loops = theme ? 1 : 0;
    w.add(orvik::test::bank_head(BO::Little, 3, loops, loops + 1, track));
    const int first = loops + 2;
    std::vector<BankChunkPlan> shots;
    for (size_t i = 0; i < sounds.size(); ++i) shots.push_back({static_cast<int32_t>(first + theme + i), sounds[i]});
    if (theme) w.add(orvik::test::bank_loop_table(BO::Little, {1}, {{first, "c0"}}));
    w.add(orvik::test::bank_one_shot_table(BO::Little, shots));
    if (theme) w.add(orvik::test::audio_literal8(11025, "\x40\x40", BO::Little));
    for (const std::string& s : sounds) {
        w.add(s == "broken" ? std::string("nope") : orvik::test::audio_literal8(11025, "\x40\x41", BO::Little));
    }
    return w.build();
}

struct BankHub : Runner {
    BankHub() {
        files["room.sfx"] = bankFile("", false, {"Door", "Bell", "broken"});
        files["sea.trk"] = bankFile("Sea", true, {"Wave"});
        files["wind.trk"] = bankFile("Wind", true, {});
    }
    std::vector<AudioEvent> plays(const std::string& channel) {
        std::vector<AudioEvent> out;
        for (const AudioEvent& e : audio->TakeEvents()) {
            if (e.Type == "audio_play" && e.Channel == channel) out.push_back(e);
        }
        return out;
    }
};

TEST(AudioBuiltins, Voice) {
    BankHub b;
    EXPECT_EQ(b.eval("currentvoice()").Text, "");
    b.exec("voicesound(\"nope\")");
    EXPECT_EQ(b.log.lines.back(), "sound not found: nope (banks: none)");
    b.exec("opentrackfile(\"Room.SFX\")\n opentrackfile(\"sea.trk\")\n opentrackfile(\"gone.trk\")");
    EXPECT_EQ(b.log.lines.back(), "opentrackfile: \"gone.trk\" not available");
    std::vector<std::string> voiced;
    b.s->OnVoice = [&](const std::string& n) { voiced.push_back(n); };
    b.exec("voicesound(\"DOOR\")");
    EXPECT_EQ(voiced, (std::vector<std::string>{"door"}));
    std::vector<AudioEvent> plays = b.plays("voice");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(b.eval("currentvoice()").Text, "door");
    EXPECT_EQ(b.eval("voicedone()").Number, 0);
    b.exec("voicesound(\"nope\")");
    EXPECT_EQ(b.log.lines.back(), "sound not found: nope (banks: room.sfx, sea.trk)");
    EXPECT_EQ(b.eval("currentvoice()").Text, "door"); // still the previous voice
    b.audio->Finish(plays[0].ID);
    EXPECT_EQ(b.eval("currentvoice()").Text, "");
    EXPECT_EQ(b.eval("voicedone()").Number, 1);
    EXPECT_FALSE(b.failure("voicesound(\"broken\")").empty()); // the decoder's failure
    EXPECT_TRUE(b.plays("voice").empty());
}

TEST(AudioBuiltins, EffectsSlotsVolumeAndPan) {
    BankHub b;
    b.exec("opentrackfile(\"room.sfx\")");
    struct Case {
        std::string call, want;
    } cases[] = {
        {"soundvol(\"Door\")", "255"},      {"soundpan(\"door\")", "128"},  {"soundvol(\"DOOR\", 300)", "300"},
        {"soundvol(\"door\")", "300"},      {"soundpan(\"wave\", 0)", "0"}, {"currentsound()", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(b.eval(c.call).String(), c.want) << c.call;
    b.exec("singlesound(\"door\")\n dualsound(\"Bell\")");
    std::vector<AudioEvent> plays = b.plays("sound");
    ASSERT_EQ(plays.size(), 2u);
    // 300 is more than full volume: door plays as loud as bell at 255.
    EXPECT_EQ(b.audio->TakeBuffer(plays[0].ID), b.audio->TakeBuffer(plays[1].ID));
    struct Slot {
        std::string slot, want;
    } slots[] = {{"1", "door"}, {"1.9", "door"}, {"2", "bell"}, {"0", ""}, {"3", ""}};
    for (const Slot& s : slots) EXPECT_EQ(b.eval("currentsound(" + s.slot + ")").Text, s.want) << s.slot;
    EXPECT_EQ(b.eval("sounddone()").Number, 0);
    b.exec("haltsound()");
    EXPECT_EQ(b.eval("sounddone()").Number, 1);
    b.exec("multiplesound(\"nothing\")");
    EXPECT_EQ(b.log.lines.back(), "sound not found: nothing (banks: room.sfx)");
    EXPECT_FALSE(b.failure("bothsound(\"broken\")").empty());

    b.s->HasRealFrames = true;
    for (const char* call : {"currentvoice()", "sounddone()", "voicedone()", "currentsound()"}) {
        EXPECT_EQ(b.failure(call), "waiting builtin called outside a game task") << call;
    }
}

TEST(AudioBuiltins, Themes) {
    BankHub b;
    b.exec("playtheme()\n playtheme(\"Sea\")");
    EXPECT_EQ(b.log.lines, (std::vector<std::string>{"playtheme: no theme available",
                                                     "playtheme: no theme available (Sea)"}));
    b.exec("opentrackfile(\"room.sfx\")\n opentrackfile(\"sea.trk\")\n opentrackfile(\"wind.trk\")");
    b.exec("playtheme()");
    EXPECT_EQ(b.s->CurrentThemeName, "none");
    std::vector<AudioEvent> themes = b.plays("theme");
    ASSERT_EQ(themes.size(), 1u);
    EXPECT_TRUE(themes[0].Loop);
    EXPECT_EQ(b.s->ThemeVolume, 255); // no remembered volume, no "themevolume"

    b.s->Interp.Globals.Set("themevolume", script::Num(80));
    b.exec("playtheme(\"Wind\")");
    EXPECT_EQ(b.eval("currenttheme()").Text, "Wind");
    EXPECT_EQ(b.s->ThemeVolume, 80);
    b.exec("themevol(\"sea\", 30.4)\n playtheme(\"SEA\")");
    EXPECT_EQ(b.s->ThemeVolume, 30); // the remembered volume wins

    struct Case {
        std::string call, want;
    } cases[] = {
        {"counttracks()", "2"},          {"indextotrack(1)", "sea.trk"}, {"indextotrack(2)", "wind.trk"},
        {"indextotrack(3)", ""},         {"countsounds(\"room.sfx\")", "3"}, {"indextosound(\"room.sfx\", 2)", "bell"},
        {"countsounds(\"nothing\")", "0"}, {"indextosound(\"nothing\", 1)", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(b.eval(c.call).String(), c.want) << c.call;

    // Closing another bank leaves the theme; closing the playing track by
    // its bank name stops it.
    b.audio->TakeEvents();
    b.exec("closetrackfile(\"wind\")");
    EXPECT_EQ(b.s->CurrentThemeName, "SEA");
    b.exec("closetrackfile(\"sea.trk\")");
    EXPECT_EQ(b.s->CurrentThemeName, "none");
    EXPECT_EQ(b.eval("counttracks()").Number, 0);
    b.exec("halttheme()");
    EXPECT_EQ(b.s->CurrentThemeName, "none");
}

} // namespace
} // namespace engine
