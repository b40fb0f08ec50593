#pragma once
// A scheduler over recording fakes: a host that runs tracked bodies on a
// real executor and writes every send, log and clock run into one list; a
// sink that records plays; actors kept in a plain table.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/engine/audio_sink.h"
#include "game/engine/executor.h"
#include "game/engine/scheduler.h"
#include "game/engine/sound_library.h"
#include "game/vk/audio.h"
#include "game/vk/format.h"
#include "tests/support/audio_writer.h"
#include "tests/support/container_writer.h"

namespace engine::test {

using Lines = std::vector<std::string>;

struct FakeHost : SchedulerHost {
    Executor exec;
    Lines events; // sends, logs and clock runs, in order
    std::string set = "house";
    std::string flat = "stageflat";
    std::optional<Listener> listener;
    std::vector<double> randoms; // consumed in order; 0 when used up
    bool busy = false;
    bool has_calctime = false;
    vk::Error send_err;
    std::map<std::string, bool> handlers; // "kind/object.handler"
    bool navigating = false;

    void AdvanceClock(double t) override { exec.AdvanceClock(t); }
    double AmbientRandom() override {
        if (randoms.empty()) return 0;
        double r = randoms.front();
        randoms.erase(randoms.begin());
        return r;
    }
    std::string CurrentFlatName() override { return flat; }
    std::string CurrentSet() override { return set; }
    bool HasGlobal(const std::string& h) override { return has_calctime && h == "calctime"; }
    bool HasHandler(const std::string& kind, const std::string& object, const std::string& h) override {
        return handlers.count(kind + "/" + object + "." + h) != 0;
    }
    std::optional<Listener> ListenerPosition() override { return listener; }
    void Log(const std::string& text) override { events.push_back("log " + text); }
    vk::Error RunGlobal(Task& task, const std::string& h) override {
        events.push_back(task.Name() + ": " + h);
        return send_err;
    }
    bool ScriptBusy() override { return busy; }
    vk::Error SendEvent(Task& task, const std::string& dispatch, const std::string& target,
                        const std::string& event, const std::string& me) override {
        events.push_back(vk::format("%s: %s(%s).%s me=%s%s", task.Name(), dispatch, target, event, me,
                                    navigating ? " nav" : ""));
        return send_err;
    }
    bool Track(const std::string& name, bool idle, TaskBody body) override {
        events.push_back(vk::format("track %s%s", name, idle ? " idle" : ""));
        exec.Start(name, std::move(body));
        return true;
    }
    vk::Error WithNavigation(const Body& body) override {
        navigating = true;
        vk::Error err = body();
        navigating = false;
        return err;
    }
    void RunTasks() { exec.Pump(false, 0, exec.Now()); }
};

struct FakePlay : PlayHandle {
    bool done = false;
    bool stopped = false;
    bool Done() const override { return done || stopped; }
    void Stop() override { stopped = true; }
};

// Records "play <samples> loop overlap vol pan" and "halt <channel>"; sounds
// are told apart by their number of samples.
struct FakeSink : AudioSink {
    Lines plays;
    std::vector<std::shared_ptr<FakePlay>> handles;
    void Halt(const AudioChannel& channel) override {
        plays.push_back("halt " + channel);
        for (auto& h : handles) h->stopped = true;
    }
    bool IsDone(const AudioChannel&) const override { return true; }
    std::shared_ptr<PlayHandle> Play(const AudioChannel& channel, const vk::Audio& sound,
                                     const PlayOptions& o) override {
        plays.push_back(vk::format("play %s %d%s%s vol=%s pan=%s", channel,
                                   static_cast<int64_t>(sound.Samples.size()), o.Loop ? " loop" : "",
                                   o.Overlap ? " overlap" : "", vk::format_number(o.Volume.value_or(1)),
                                   vk::format_number(o.Pan)));
        handles.push_back(std::make_shared<FakePlay>());
        return handles.back();
    }
    void SetChannelVolume(const AudioChannel&, double) override {}
    void SetSuspended(bool) override {}
    FakePlay& last() { return *handles.back(); }
};

struct FakeActors : ActorAccess {
    std::map<std::string, WalkActor> table;
    int animation_steps = 0;
    std::optional<WalkActor> Find(const std::string& name) const override {
        auto it = table.find(name);
        if (it == table.end()) return std::nullopt;
        return it->second;
    }
    void Store(const std::string& name, const WalkActor& a) override { table[name] = a; }
    void AdvanceAnimation() override { ++animation_steps; }
};

// A bank of one-shot sounds given as (name, container data).
inline vk::Bytes SoundBank(const std::vector<std::pair<std::string, std::string>>& sounds) {
    using orvik::test::ByteOrder;
    orvik::test::ContainerWriter w(ByteOrder::Little);
    w.add(orvik::test::bank_head(ByteOrder::Little, 3, 0, 1, "fx"));
    std::vector<orvik::test::BankChunkPlan> shots;
    for (size_t i = 0; i < sounds.size(); ++i)
        shots.push_back({static_cast<int32_t>(2 + i), sounds[i].first});
    w.add(orvik::test::bank_one_shot_table(ByteOrder::Little, shots));
    for (const auto& s : sounds) w.add(s.second);
    return vk::Bytes::Copy(w.build());
}

// A playable sound of n samples.
inline std::string Samples(size_t n) {
    return orvik::test::audio_literal8(11025, std::string(n, '\x40'));
}

struct SchedulerFixture : ::testing::Test {
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<FakeActors> actors = std::make_shared<FakeActors>();
    std::shared_ptr<AudioLibrary> lib = std::make_shared<AudioLibrary>();
    std::shared_ptr<FakeSink> sink = std::make_shared<FakeSink>();
    Scheduler s{host, actors, lib, sink};

    // Runs n steps of game time, the first TickTime included.
    void Steps(int n) {
        if (s.TimeLastTick() == 0) {
            ASSERT_FALSE(s.TickTime(1000));
        }
        ASSERT_FALSE(s.TickTime(s.TimeLastTick() + 50 * n));
    }
    Lines TakeEvents() {
        host->RunTasks();
        Lines out;
        out.swap(host->events);
        return out;
    }
    Lines TakePlays() {
        Lines out;
        out.swap(sink->plays);
        return out;
    }
};

} // namespace engine::test
