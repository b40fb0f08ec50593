// The sample disc the build writes, played through the runtime's entry
// points alone: indexed out of the image, booted, ticked, shown, and clicked.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "project/sample_disc/sample_game.h"
#include "tests/game/capi/capi_host.h"
#include "tests/support/temp_dir.h"

namespace {

using capi_test::Answer;
using capi_test::Call;
using capi_test::Host;
using json = nlohmann::json;

// The RGBA the screen shows for entry `i` of the test palette every set
// file carries: entries of 8 bytes (a word, then red, green and blue in 16
// bits), byte k of the palette being 7k + 3, each colour keeping its high
// byte, through the screen's default gamma curve c -> 255 (c / 255)^0.65.
std::array<uint8_t, 4> PaletteColour(int i) {
    auto shown = [i](int at) {
        const double c = static_cast<uint8_t>((8 * i + at) * 7 + 3);
        return static_cast<uint8_t>(std::floor(std::pow(c / 255, 0.65) * 255 + 0.5));
    };
    return {shown(3), shown(5), shown(7), 255};
}

// How many pixels of the frame show palette entry `i`.
int PixelsOf(const std::string& frame, int i) {
    const std::array<uint8_t, 4> want = PaletteColour(i);
    int n = 0;
    for (size_t at = 0; at + 4 <= frame.size(); at += 4)
        if (std::equal(want.begin(), want.end(), reinterpret_cast<const uint8_t*>(frame.data() + at))) ++n;
    return n;
}

// The disc's files as the runtime's own ISO reader finds them, cut out of
// the image by offset, and the boot arguments that index them.
struct Disc {
    std::map<std::string, std::string> files;  // by host path
    json index = json::object();
};

Disc ReadDisc(const std::string& image) {
    Host indexer;
    const uintptr_t probe = indexer.open();
    const Answer indexed = Call(probe, "iso_index", json{{"path", image}}.dump().c_str());
    vemra_player_close(probe);
    Disc d;
    EXPECT_EQ(indexed.kind, VEMRA_KIND_JSON) << indexed.text;
    if (indexed.kind != VEMRA_KIND_JSON) return d;
    const json listing = json::parse(indexed.text);
    const std::string bytes = orvik::test::read_file(image);
    for (const auto& [name, at] : listing["files"].items()) {
        const auto offset = at["offset"].get<size_t>(), size = at["size"].get<size_t>();
        EXPECT_LE(offset + size, bytes.size()) << name;
        d.files["/iso/" + name] = bytes.substr(offset, size);
        d.index["1/" + name] = "/iso/" + name;
    }
    return d;
}

struct Player {
    Host host;
    uintptr_t player = 0;
    explicit Player(const Disc& disc) {
        host.files = disc.files;
        player = host.open();
        const Answer a = Call(player, "boot", json{{"testing", true}, {"index", disc.index}}.dump().c_str());
        EXPECT_EQ(a.kind, VEMRA_KIND_JSON) << a.text;
    }
    ~Player() { vemra_player_close(player); }
    void tick(int n) {
        for (int i = 0; i < n; ++i) ASSERT_EQ(Call(player, "tick", "{\"dt\":0.02}").kind, VEMRA_KIND_JSON);
    }
    json query(const char* method, const char* args = "{}") {
        const Answer a = Call(player, method, args);
        EXPECT_EQ(a.kind, VEMRA_KIND_JSON) << method << ": " << a.text;
        return a.kind == VEMRA_KIND_JSON ? json::parse(a.text) : json();
    }
    json global(const char* name) { return query("test", json{{"Op", "get_global"}, {"Name", name}}.dump().c_str()); }
    void click(int x, int y) {
        for (const char* kind : {"press", "release"})
            query("command", json{{"action", "pointer"}, {"kind", kind}, {"X", x}, {"Y", y}}.dump().c_str());
    }
    std::string frame() { return Call(player, "frame").text; }
};

TEST(SampleDisc, HoldsEveryFileOfTheGame) {
    const Disc disc = ReadDisc(ORVIK_SAMPLE_DISC);
    const auto files = sample_disc::SampleGameFiles();
    ASSERT_EQ(disc.files.size(), files.size());
    for (const auto& [name, bytes] : files) EXPECT_EQ(disc.files.at("/iso/" + name), bytes) << name;
}

TEST(SampleDisc, ShowsTheHarbourAndAClickWalksMarinaToTheBeacon) {
    Player p(ReadDisc(ORVIK_SAMPLE_DISC));
    p.tick(3);
    json st = p.query("state");
    EXPECT_EQ(st["set"], "harbour");
    EXPECT_EQ(st["view"], "north");
    EXPECT_TRUE(st["viewShowing"]);
    std::string frame = p.frame();
    ASSERT_EQ(frame.size(), 512u * 384u * 4u);
    EXPECT_GT(PixelsOf(frame, sample_disc::kHarbourPicture), 0) << "the harbour's view is on the screen";
    EXPECT_EQ(PixelsOf(frame, sample_disc::kBeaconPicture), 0);
    EXPECT_EQ(PixelsOf(frame, sample_disc::kMarinaColour), 6 * 12) << "Marina stands in the harbour";
    EXPECT_EQ(PixelsOf(frame, sample_disc::kLampColour), 4 * 8) << "the lamp stands in the harbour";
    EXPECT_EQ(p.global("walking"), 0);

    p.query("events");
    p.click(300, 200);
    p.tick(1);
    const json events = p.query("events");
    const json* play = nullptr;
    for (const json& e : events)
        if (e.value("type", "") == "audio_play") play = &e;
    ASSERT_NE(play, nullptr) << events.dump();
    EXPECT_EQ((*play)["samples"], 64) << "the door's ramp";
    const Answer pcm = Call(p.player, "audio", json{{"id", (*play)["id"]}}.dump().c_str());
    EXPECT_EQ(pcm.kind, VEMRA_KIND_BYTES);
    EXPECT_EQ(pcm.text.size(), 64u * 4u) << "16-bit stereo";

    EXPECT_EQ(p.global("walking"), 1) << "the click set Marina walking";
    EXPECT_EQ(p.global("rooms"), 1);
    p.tick(3);
    st = p.query("state");
    EXPECT_EQ(st["set"], "beacon");
    EXPECT_EQ(st["view"], "east");
    EXPECT_TRUE(st["viewShowing"]);
    frame = p.frame();
    EXPECT_GT(PixelsOf(frame, sample_disc::kBeaconPicture), 0) << "the beacon's view is on the screen";
    EXPECT_EQ(PixelsOf(frame, sample_disc::kHarbourPicture), 0);

    // A second click takes the player back.
    p.click(300, 200);
    p.tick(3);
    EXPECT_EQ(p.query("state")["set"], "harbour");
    EXPECT_EQ(p.global("rooms"), 2);
    EXPECT_TRUE(p.host.allReleased());
}

} // namespace
