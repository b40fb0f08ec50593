#pragma once
// Movie files built in memory for the player's tests, served through a
// hub's read hook; frames are 8 × 4 literal pictures whose every pixel is
// the frame's number, so the picture shown names the frame.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/engine/host_audio.h"
#include "game/engine/movie_player.h"
#include "game/engine/session.h"
#include "tests/game/engine/scripts.h"
#include "tests/support/audio_writer.h"
#include "tests/support/container_writer.h"
#include "tests/support/movie_writer.h"

namespace engine::test {

using orvik::test::ByteOrder;
using orvik::test::ContainerWriter;
using orvik::test::MovieField;

// A one-segment movie: frame i shows pixels of value i + 1 and has the
// given click record (none when empty). Slots: 0 segment, 1.. pictures,
// then click records, then `extra` containers (sounds) in order.
struct MoviePlan {
    std::vector<std::string> names{};
    std::vector<std::string> clicks{}; // per frame, "" for none
    int16_t originY = 0, height = 384;
    int32_t flags = 0;
    int32_t minHold = 1;
    std::vector<std::pair<std::string, std::string>> sounds{}; // name, container bytes
    std::vector<std::string> follows{};                        // frame after each sound
    std::vector<std::pair<int32_t, std::string>> cues{};
};

inline std::string BuildMovie(const MoviePlan& m) {
    ContainerWriter w;
    const auto n = static_cast<int32_t>(m.names.size());
    orvik::test::MovieSegmentPlan seg;
    seg.flags = m.flags;
    seg.minHold = m.minHold;
    seg.originX = 0;
    seg.originY = m.originY;
    seg.height = m.height;
    seg.action1 = m.names.size() > 1 ? m.names[1] : "";
    seg.action2 = "";
    int32_t next = 1 + n;
    for (int32_t i = 0; i < n; ++i) {
        const bool click = i < static_cast<int32_t>(m.clicks.size()) && !m.clicks[static_cast<size_t>(i)].empty();
        seg.frames.push_back({1 + i, click ? next++ : 0, m.names[static_cast<size_t>(i)], 4, 8});
    }
    if (!m.sounds.empty()) seg.sounds = next + static_cast<int32_t>(m.sounds.size());
    if (!m.cues.empty()) seg.cues = next + static_cast<int32_t>(m.sounds.size()) + (m.sounds.empty() ? 0 : 1);
    w.add(orvik::test::MovieSegment(ByteOrder::Little, seg));
    for (int32_t i = 0; i < n; ++i) w.add(orvik::test::LiteralFrame(8, 4, static_cast<uint8_t>(i + 1)));
    for (const std::string& c : m.clicks) {
        if (!c.empty()) w.add(c);
    }
    std::vector<std::pair<int32_t, std::string>> table;
    for (const auto& [name, bytes] : m.sounds) table.emplace_back(w.add(bytes), name);
    if (!m.sounds.empty()) w.add(orvik::test::MovieOneShots(ByteOrder::Little, table, m.follows));
    if (!m.cues.empty()) w.add(orvik::test::MovieCueTable(ByteOrder::Little, static_cast<int32_t>(m.cues.size()), m.cues));
    return w.build();
}

// A click record for a frame: its action and hold, and its regions.
inline std::string Click(int16_t type, int32_t hold, uint8_t flags = 0,
                         std::vector<orvik::test::MovieRegionPlan> regions = {}, const std::string& target = "",
                         const std::string& event = "", const std::string& sound = "") {
    return orvik::test::MovieClickRegion(ByteOrder::Little, type, hold, flags, regions, -1, 0, MovieField(sound),
                                         MovieField(event), MovieField(target));
}

inline orvik::test::MovieRegionPlan Region(int16_t type, const std::string& target, const std::string& event = "",
                                           const std::string& sound = "") {
    return {type, 0, 0, 100, 100, MovieField(sound), MovieField(event), MovieField(target)};
}

struct MovieHub {
    std::map<std::string, std::string> files;
    std::shared_ptr<HostAudio> audio = std::make_shared<HostAudio>();
    std::unique_ptr<Session> s;
    std::unique_ptr<MoviePlayer> player;
    LogLines log;
    std::vector<std::string> done;
    int finished = 0;
    double now = 0;

    MovieHub() {
        s = NewSession(
            [this](const std::string& name) {
                auto it = files.find(name);
                if (it == files.end()) return vk::Result<vk::Bytes>{};
                return vk::Result<vk::Bytes>{vk::Bytes::Copy(it->second), {}};
            },
            audio);
        player = NewMoviePlayer(*s, nullptr, [this] { ++finished; });
        player->Log = log.sink();
        s->OnPlayMovie = [this](const std::string& name, std::optional<double> start) {
            return player->Play(s->Exec.Current(), name, static_cast<int64_t>(start.value_or(0)));
        };
        s->OnMoviesDone = [this](const std::vector<std::string>& names) {
            for (const std::string& n : names) done.push_back(n);
        };
    }
    // One frame: the player ticks, then the tasks run.
    vk::Error frame(double t) {
        now = t;
        auto [image, err] = player->Tick(t);
        s->Pump(true, 0, t);
        return err;
    }
    // The value of the shown frame's pixels, 0 without a movie.
    int shown() {
        auto [f, err] = player->Frame();
        return f && f->Image ? (*f->Image->Pixels)[0] : 0;
    }
};

} // namespace engine::test
