// The game host over real game files: set travel with its refusals,
// activation and release of sets, the movie and disc hooks, the cold boot
// and starting from a saved game.
#include "game/engine/host.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/game/engine/scripts.h"
#include "tests/support/audio_writer.h"
#include "tests/support/container_writer.h"
#include "tests/support/script_assembler.h"
#include "tests/support/set_file.h"

namespace engine {
namespace {

using Lines = std::vector<std::string>;

// Keeps the last volume of each channel.
struct VolumeSink : AudioSink {
    std::map<std::string, double> volumes;
    void Halt(const AudioChannel&) override {}
    bool IsDone(const AudioChannel&) const override { return true; }
    std::shared_ptr<PlayHandle> Play(const AudioChannel&, const vk::Audio&, const PlayOptions&) override {
        return nullptr;
    }
    void SetChannelVolume(const AudioChannel& channel, double volume) override { volumes[channel] = volume; }
    void SetSuspended(bool) override {}
};

std::string HostBootFile(const std::string& source) {
    orvik::test::ContainerWriter w;
    w.add("head");
    w.add(orvik::test::AssembleScript(source));
    return w.build();
}

// A sound bank with no sounds.
std::string EmptyBank(const std::string& track) {
    orvik::test::ContainerWriter w;
    w.add(orvik::test::bank_head(orvik::test::ByteOrder::Little, 3, 0, 1, track));
    w.add(orvik::test::bank_one_shot_table(orvik::test::ByteOrder::Little, {}));
    return w.build();
}

std::string TwoViewSet(const std::string& name) {
    return orvik::test::SetFile({name, {{"Dock", {{"North", 0, 5}, {"South", 3.14159, 6}}, ""}}});
}

// A host over disc 1 files held in memory (host path "/cd1/<name>").
struct HostRig {
    std::map<std::string, std::string> disc; // by lower-cased name
    std::shared_ptr<Files> files = std::make_shared<Files>();
    std::shared_ptr<VolumeSink> sink = std::make_shared<VolumeSink>();
    Lines log, hud;
    int stages = 0, setsChanged = 0;
    std::unique_ptr<GameHost> h;

    HostRig() {
        disc["harbour.set"] = TwoViewSet("Harbour");
        disc["harbour.trk"] = EmptyBank("harbour");
        disc["harbour.snd"] = EmptyBank("sounds");
        disc["garden.set"] = TwoViewSet("Garden");
        disc["bad.set"] = "this is no set file";
    }

    GameHost& make() {
        for (const auto& [name, bytes] : disc) files->Index["1/" + name] = "/cd1/" + name;
        files->Read = [this](const std::string& path) -> vk::Result<vk::Bytes> {
            auto it = disc.find(path.substr(5));
            if (it == disc.end()) return {};
            return {vk::Bytes::Copy(it->second), {}};
        };
        HostUI ui;
        ui.Log = [this](const std::string& t) { log.push_back(t); };
        ui.HUD = [this](const std::string& t) { hud.push_back(t); };
        ui.ShowStage = [this] { ++stages; };
        ui.SetsChanged = [this] { ++setsChanged; };
        h = NewGameHost(files, sink, ui);
        return *h;
    }
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

TEST(GameHost, TravelActivatesTheSetAndRefusesWhatCannotOpen) {
    HostRig rig;
    GameHost& h = rig.make();
    { vk::Error e_ = h.Session->OpenSetFile("Harbour.SET", "Dock", "South"); ASSERT_FALSE(e_) << e_.message(); }
    ASSERT_TRUE(h.Viewer);
    EXPECT_EQ(h.CurrentKey(), "harbour.set");
    EXPECT_EQ(h.Session->CurrentSetFile, "harbour");
    EXPECT_EQ(h.Viewer->ViewIdx, 1);
    EXPECT_EQ(rig.stages, 1);
    EXPECT_EQ(rig.setsChanged, 1);
    EXPECT_TRUE(h.Files->Has("harbour.trk")) << "companions are fetched with the set";

    const std::shared_ptr<SetViewer> shown = h.Viewer;
    h.Session->Scheduler->MakeLoop("prop", "lamp", "glow", 5);
    for (const char* target : {"missing.set", "bad.set"}) {
        EXPECT_FALSE(h.Session->OpenSetFile(target, "", "")) << target;
        EXPECT_EQ(h.Viewer, shown) << target;
        EXPECT_EQ(h.CurrentKey(), "harbour.set") << target;
        EXPECT_EQ(h.Session->Scheduler->Loops.size(), 1u) << target;
    }
    EXPECT_TRUE(rig.logged("cannot travel to missing.set: file not available"));
    ASSERT_FALSE(rig.log.empty());
    EXPECT_EQ(rig.log.back().rfind("cannot parse bad.set: ", 0), 0u) << rig.log.back();
}

TEST(GameHost, ActivationReleasesThePreviousSetButKeepsItsTrack) {
    HostRig rig;
    GameHost& h = rig.make();
    { vk::Error e_ = h.Session->OpenSetFile("harbour.set", "", ""); ASSERT_FALSE(e_) << e_.message(); }
    { vk::Error e_ = h.ActivateSet("harbour.set", "", "", true, true); ASSERT_FALSE(e_) << e_.message(); }
    EXPECT_TRUE(h.Files->Has("harbour.set")) << "activating the current set again releases nothing";
    EXPECT_FALSE(rig.logged("left harbour: freed 0.0 MB"));

    { vk::Error e_ = h.Session->OpenSetFile("garden.set", "", ""); ASSERT_FALSE(e_) << e_.message(); }
    EXPECT_EQ(h.CurrentKey(), "garden.set");
    EXPECT_FALSE(h.Files->Has("harbour.set"));
    EXPECT_FALSE(h.Files->Has("harbour.snd"));
    EXPECT_TRUE(h.Files->Has("harbour.trk"));
    EXPECT_EQ(h.LoadedSets.count("harbour.set"), 0u);
    EXPECT_TRUE(rig.logged("left harbour: freed 0.0 MB"));
}

TEST(GameHost, MovieAndDiscHooks) {
    HostRig rig;
    rig.disc["exact.mov"] = std::string(1048576, 'm');
    rig.disc["over.mov"] = std::string(1048577, 'm');
    GameHost& h = rig.make();
    h.Files->Provide("exact.mov");
    h.Session->OnMoviesDone({"exact.mov"});
    EXPECT_TRUE(rig.log.empty()) << rig.log.front();
    h.Files->Provide("over.mov");
    h.Session->OnMoviesDone({"over.mov", "never-cached.mov"});
    EXPECT_EQ(rig.log, Lines{"movies done: freed 1.0 MB"});

    rig.log.clear();
    h.Session->OnDiscChange(1);
    EXPECT_TRUE(rig.log.empty());
    h.Session->OnDiscChange(2);
    EXPECT_EQ(h.Files->ActiveDisc(), 2);
    EXPECT_EQ(rig.log, Lines{"disc 2 (brimsal2) mounted"});
}

const char* kBootScripts =
    "code boot()\n global trail\n trail = trail @ \"boot;\"\n probe()\nendcode\n"
    "code advanceday()\n global trail\n trail = trail @ \"day;\"\n opensetfile(\"Harbour.set\")\nendcode\n"
    "code advancetour()\n global trail\n trail = trail @ \"tour;\"\nendcode\n";

TEST(GameHost, ColdBootRunsBootThenTheDayAtHalfMix) {
    HostRig rig;
    rig.disc["bootfile"] = HostBootFile(kBootScripts);
    GameHost& h = rig.make();
    bool suppressed = false;
    h.Session->Interp.Register("probe", [&](script::Interpreter&, const std::vector<script::Value>&,
                                            const script::Expr&, script::Frame*) {
        suppressed = h.Session->Dispatch.SuppressStageBootFallback;
        return script::Result{};
    });
    h.Session->Interp.Globals.Set("trail", script::Str(""));
    h.Preload();
    EXPECT_TRUE(h.Files->Has("harbour.set")) << "the landing set is preloaded";
    EXPECT_TRUE(rig.logged("boot resources ready"));

    { vk::Error e_ = h.ColdBoot(); ASSERT_FALSE(e_) << e_.message(); }
    EXPECT_EQ(h.Session->Interp.Globals.Get("trail").String(), "boot;day;");
    EXPECT_TRUE(suppressed);
    EXPECT_FALSE(h.Session->Dispatch.SuppressStageBootFallback);
    EXPECT_EQ(h.Session->CurrentSetFile, "harbour") << "the day opened its set";
    ASSERT_TRUE(h.Viewer);
    EXPECT_EQ(h.Session->SetName, "harbour");
    EXPECT_EQ(h.Session->WaveVolume, 5);
    EXPECT_EQ(h.Session->ThemeVolume, 128);
    EXPECT_EQ(rig.sink->volumes["sound"], 0.5);
    EXPECT_EQ(rig.sink->volumes["voice"], 0.5);
    EXPECT_EQ(h.Session->Interp.Globals.Get("themevolume").Num(), 128);
}

TEST(GameHost, ColdBootWithoutBootScriptsOnlySaysSo) {
    HostRig rig;
    GameHost& h = rig.make();
    { vk::Error e_ = h.ColdBoot(); ASSERT_FALSE(e_) << e_.message(); }
    EXPECT_TRUE(rig.logged("this boot names no first room: booting its own way"));
    EXPECT_EQ(rig.hud, Lines{"no bootfile in this edition: nothing to boot"});
    EXPECT_FALSE(h.Viewer);
}

TEST(GameHost, LoadSavedGameOpensTheSavedSetAndRestores) {
    std::vector<uint8_t> saved;
    {
        HostRig first;
        GameHost& h = first.make();
        { vk::Error e_ = h.Session->OpenSetFile("harbour.set", "dock", "south"); ASSERT_FALSE(e_) << e_.message(); }
        h.Session->Interp.Globals.Set("score", script::Num(42));
        auto snap = h.Session->SnapshotSave();
        ASSERT_FALSE(snap.err) << snap.err.message();
        saved = snap.value;
    }
    HostRig rig;
    GameHost& h = rig.make();
    h.Session->Fade.Level = 1;
    { vk::Error e_ = h.LoadSavedGame(saved); ASSERT_FALSE(e_) << e_.message(); }
    ASSERT_TRUE(h.Viewer);
    EXPECT_EQ(h.CurrentKey(), "harbour.set");
    EXPECT_EQ(h.Viewer->ViewIdx, 1);
    EXPECT_EQ(h.Session->Interp.Globals.Get("score").Num(), 42);
    EXPECT_EQ(h.Session->Fade.Level, 0);

    { vk::Error e_ = h.LoadSavedGame(std::vector<uint8_t>{1, 2, 3}); ASSERT_FALSE(e_) << e_.message(); }
    ASSERT_FALSE(rig.hud.empty());
    EXPECT_EQ(rig.hud.back().rfind("not a valid saved game: ", 0), 0u) << rig.hud.back();
}

} // namespace
} // namespace engine
