// A synthetic game played through the entry points alone, with the host a
// C callback: it boots from a folder or out of a disc image made by
// xorriso, ticks, hands out its frame, answers a press with a script that
// plays a sound, runs a save dialog whose file is written through the
// callback, and a second player restores that save.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/game/capi/capi_host.h"
#include "tests/game/engine/movie_fixture.h"
#include "tests/support/audio_writer.h"
#include "tests/support/container_writer.h"
#include "tests/support/script_assembler.h"
#include "tests/support/set_file.h"
#include "tests/support/temp_dir.h"

namespace {

using capi_test::Answer;
using capi_test::Call;
using capi_test::Host;
using json = nlohmann::json;

constexpr int kViewW = 64, kViewH = 32;
constexpr uint8_t kNorthPicture = 5;

// One-shot sounds of two samples each, in a bank opened by a script.
std::string SoundBank() {
    using orvik::test::ByteOrder;
    orvik::test::ContainerWriter w;
    w.add(orvik::test::bank_head(ByteOrder::Little, 3, 0, 1, ""));
    w.add(orvik::test::bank_one_shot_table(ByteOrder::Little, {{2, "Door"}}));
    w.add(orvik::test::audio_literal8(11025, "\x40\x41", ByteOrder::Little));
    return w.build();
}

// The game's files by their disc names: the boot file (a new day opens the
// set; a press opens the bank, plays a sound and says so), the set with
// two views, and the bank.
std::map<std::string, std::string> GameFiles(const std::string& day = " opensetfile(\"Harbour.set\")\n") {
    orvik::test::ContainerWriter boot;
    boot.add("head");
    boot.add(orvik::test::AssembleScript(
        "code boot()\n global score\n score = 1\nendcode\n"
        "code advanceday()\n" + day + "endcode\n"
        "code mousedown(p)\n opentrackfile(\"room.sfx\")\n singlesound(\"door\")\n message(\"pressed\")\nendcode\n"));
    orvik::test::SetFilePlan set{"Harbour", {{"Dock", {{"North", 0, kNorthPicture}, {"South", 3.14159, 6}}, ""}}};
    set.frameWidth = kViewW;
    set.frameHeight = kViewH;
    return {{"bootfile", boot.build()}, {"harbour.set", orvik::test::SetFile(set)}, {"room.sfx", SoundBank()}};
}

// The boot arguments for files the host serves under `prefix`.
std::string BootArgs(const std::map<std::string, std::string>& files, const std::string& prefix,
                     const std::string& save = "") {
    json index = json::object();
    for (const auto& [name, bytes] : files) index["1/" + name] = prefix + name;
    json args{{"testing", true}, {"index", index}};
    if (!save.empty()) args["save"] = save;
    return args.dump();
}

struct Game {
    Host host;
    uintptr_t player = 0;
    explicit Game(const std::map<std::string, std::string>& files, const std::string& prefix = "/cd1/") {
        for (const auto& [name, bytes] : files) host.files[prefix + name] = bytes;
        player = host.open();
    }
    ~Game() { vemra_player_close(player); }
    void boot(const std::string& args) {
        const Answer a = Call(player, "boot", args.c_str());
        ASSERT_EQ(a.kind, VEMRA_KIND_JSON) << a.text;
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) ASSERT_EQ(Call(player, "tick", "{\"dt\":0.02}").kind, VEMRA_KIND_JSON);
    }
    json query(const char* method, const char* args = "{}") {
        const Answer a = Call(player, method, args);
        EXPECT_EQ(a.kind, VEMRA_KIND_JSON) << method << ": " << a.text;
        return a.kind == VEMRA_KIND_JSON ? json::parse(a.text) : json();
    }
    json command(const json& cmd) { return query("command", cmd.dump().c_str()); }
    json events() { return query("events"); }
};

const json* Find(const json& events, const std::string& type) {
    for (const json& e : events)
        if (e.value("type", "") == type) return &e;
    return nullptr;
}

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

TEST(EndToEnd, BootsTicksShowsTheViewAndAnswersAPress) {
    const auto files = GameFiles();
    Game g(files);
    g.boot(BootArgs(files, "/cd1/"));
    g.tick(3);
    const json st = g.query("state");
    EXPECT_EQ(st["set"], "harbour");
    EXPECT_EQ(st["view"], "north");
    EXPECT_TRUE(st["viewShowing"]);

    // The view's picture, decoded by the codec entry point and coloured
    // through the palette, stands in the frame.
    const std::string picture = orvik::test::LiteralFramePicture(kViewW, kViewH, kNorthPicture);
    std::vector<uint8_t> indices(kViewW * kViewH), depth(kViewW * kViewH);
    ASSERT_EQ(vemra_decode_frame(reinterpret_cast<const uint8_t*>(picture.data()), int64_t(picture.size()),
                                 indices.data(), depth.data(), kViewW * kViewH, 0, nullptr, 0),
              -1);
    const Answer frame = Call(g.player, "frame");
    ASSERT_EQ(frame.text.size(), 512u * 384u * 4u);
    const auto* px = reinterpret_cast<const uint8_t*>(frame.text.data());
    auto rgba = [px](int x, int y) {
        const uint8_t* p = px + (size_t(y) * 512 + size_t(x)) * 4;
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    int originX = -1, originY = -1;
    for (int y = 0; y < 384 && originX < 0; ++y)
        for (int x = 0; x < 512 && originX < 0; ++x)
            if (rgba(x, y) == PaletteColour(indices[0])) originX = x, originY = y;
    ASSERT_GE(originX, 0) << "the view's colour is nowhere in the frame";
    ASSERT_LE(originX + kViewW, 512);
    ASSERT_LE(originY + kViewH, 384);
    for (int y = 0; y < kViewH; ++y)
        for (int x = 0; x < kViewW; ++x)
            ASSERT_EQ(rgba(originX + x, originY + y), PaletteColour(indices[size_t(y * kViewW + x)])) << x << "," << y;
    EXPECT_FALSE(Call(g.player, "frame").hasData) << "no new frame before the next render";

    // A press runs the boot script's handler, which plays a sound.
    g.events();
    g.command({{"action", "pointer"}, {"kind", "press"}, {"X", 300}, {"Y", 200}});
    g.command({{"action", "pointer"}, {"kind", "release"}, {"X", 300}, {"Y", 200}});
    g.tick();
    const Answer raw = Call(g.player, "events");
    const json events = json::parse(raw.text);
    bool pressed = false;
    for (const json& e : events) pressed = pressed || e.value("text", "") == "msg: pressed";
    EXPECT_TRUE(pressed) << raw.text;
    const json* play = Find(events, "audio_play");
    ASSERT_NE(play, nullptr) << raw.text;
    EXPECT_NE(raw.text.find("{\"type\":\"audio_play\",\"id\":"), std::string::npos) << "a record: keys in field order";
    EXPECT_EQ((*play)["samples"], 2);
    const std::string id = "{\"id\":" + (*play)["id"].dump() + "}";
    const Answer pcm = Call(g.player, "audio", id.c_str());
    EXPECT_EQ(pcm.kind, VEMRA_KIND_BYTES);
    EXPECT_EQ(pcm.text.size(), 2u * 4u) << "16-bit stereo";
    EXPECT_FALSE(Call(g.player, "audio", id.c_str()).hasData) << "handed out once";
    g.command({{"action", "audio_done"}, {"id", (*play)["id"]}});
}

TEST(EndToEnd, ASaveDialogWritesThroughTheCallbackAndASecondPlayerRestoresIt) {
    const auto files = GameFiles();
    Game first(files);
    first.boot(BootArgs(files, "/cd1/"));
    first.tick(3);
    ASSERT_EQ(Call(first.player, "test", "{\"Op\":\"set_global\",\"Name\":\"score\",\"Value\":77}").kind,
              VEMRA_KIND_JSON);
    first.events();
    first.command({{"action", "save"}});
    const json asked = first.events();
    const json* dialog = Find(asked, "dialog");
    ASSERT_NE(dialog, nullptr) << asked.dump();
    EXPECT_EQ((*dialog)["kind"], "save");
    EXPECT_TRUE(first.query("state")["frozen"]) << "the clock stands while the dialog is open";
    first.command({{"action", "reply"}, {"id", (*dialog)["id"]}, {"value", "Evening"}});
    const json done = first.events();
    ASSERT_NE(Find(done, "saved"), nullptr) << done.dump();
    ASSERT_EQ(first.host.written.count("save:Evening"), 1u) << "written through the callback";
    EXPECT_TRUE(first.host.allReleased());

    Game second(files);
    second.host.written = first.host.written;
    second.boot(BootArgs(files, "/cd1/", "save:Evening"));
    second.tick(3);
    EXPECT_EQ(second.query("test", "{\"Op\":\"get_global\",\"Name\":\"score\"}"), 77);
    EXPECT_EQ(second.query("state")["set"], "harbour");
}

// The disc image's files as isoinfo lists them: name to byte offset and size.
std::map<std::string, std::pair<int64_t, int64_t>> IsoinfoListing(const std::string& image) {
    std::map<std::string, std::pair<int64_t, int64_t>> out;
    FILE* f = popen(("isoinfo -l -i '" + image + "'").c_str(), "r");
    if (f == nullptr) return out;
    char line[512];
    // "----------   0    0    0           12 Dec 17 2026 [     34 00]  BOOTFILE.;1"
    const std::regex entry(R"(^-\S*\s+\d+\s+\d+\s+\d+\s+(\d+)\s.*\[\s*(\d+)\s+\d+\]\s+(\S+?)(\.)?;1\s*$)");
    while (fgets(line, sizeof line, f) != nullptr) {
        std::cmatch m;
        if (!std::regex_match(line, m, entry)) continue;
        std::string name = m[3].str();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out[name] = {std::stoll(m[2].str()) * 2048, std::stoll(m[1].str())};
    }
    pclose(f);
    return out;
}

TEST(EndToEnd, BootsOutOfADiscImageReadByOffset) {
    const auto files = GameFiles();
    orvik::test::TempDir dir;
    for (const auto& [name, bytes] : files) dir.write("disc/" + name, bytes);
    const std::string image = (dir / "game.iso").string();
    ASSERT_EQ(orvik::test::run_command("xorriso -as mkisofs -quiet -o '" + image + "' '" + (dir / "disc").string() +
                                       "' 2>/dev/null"),
              0);
    Host indexer;
    const uintptr_t probe = indexer.open();
    const Answer indexed = Call(probe, "iso_index", json{{"path", image}}.dump().c_str());
    vemra_player_close(probe);
    ASSERT_EQ(indexed.kind, VEMRA_KIND_JSON);
    const json index = json::parse(indexed.text);
    ASSERT_TRUE(index.contains("files")) << indexed.text;

    const auto listing = IsoinfoListing(image);
    ASSERT_EQ(listing.size(), files.size());
    const std::string disc = orvik::test::read_file(image);
    std::map<std::string, std::string> served;
    for (const auto& [name, where] : listing) {
        const json& e = index["files"][name];
        ASSERT_TRUE(e.is_object()) << name << " in " << indexed.text;
        EXPECT_EQ(e["offset"], where.first) << name;
        EXPECT_EQ(e["size"], where.second) << name;
        served[name] = disc.substr(size_t(where.first), size_t(where.second));
        EXPECT_EQ(served[name], files.at(name)) << name;
    }

    Game g(served, "/iso/");
    g.boot(BootArgs(served, "/iso/"));
    g.tick(3);
    EXPECT_EQ(g.query("state")["set"], "harbour");
}

// A movie whose first frame has two click regions ("b" and "c" to jump to
// frames of those names), 20 pixels apart, and two plain frames.
std::string ClickMovie() {
    using engine::test::MovieField;
    engine::test::MoviePlan m{.names = {"a", "b", "c"}};
    const orvik::test::MovieRegionPlan right{2, 100, 200, 120, 220, MovieField(""), MovieField(""), MovieField("b")};
    const orvik::test::MovieRegionPlan left{2, 100, 160, 120, 180, MovieField(""), MovieField(""), MovieField("c")};
    m.clicks = {engine::test::Click(0, 0, 0, {right, left}), "", ""};
    return engine::test::BuildMovie(m);
}

TEST(EndToEnd, AssistedPressesLandOnTheOneNearbyTarget) {
    struct Case {
        const char* name;
        double x, y, radius;
        const char* landed;  // the movie frame after the press ("a": nothing hit)
    } cases[] = {
        {"on the target", 210, 110, 0, "b"},
        {"beside it, no radius", 225, 110, 0, "a"},
        {"beside it, within the radius", 225, 110, 14, "b"},
        {"beside the other", 155, 110, 14, "c"},
        {"out of reach", 240, 110, 14, "a"},
        {"halfway: both at one distance", 190, 110, 14, "a"},
    };
    for (const Case& c : cases) {
        auto files = GameFiles(" opensetfile(\"Harbour.set\")\n playmovie(\"clicks.mov\")\n");
        files["clicks.mov"] = ClickMovie();
        Game g(files);
        g.boot(BootArgs(files, "/cd1/"));
        g.tick(3);
        const json before = g.query("state");
        ASSERT_FALSE(before["movie"].is_null()) << c.name << ": " << before.dump() << g.events().dump();
        ASSERT_EQ(before["regions"].size(), 2u) << c.name;
        g.command({{"action", "pointer"}, {"kind", "press"}, {"X", c.x}, {"Y", c.y}, {"radius", c.radius}});
        g.command({{"action", "pointer"}, {"kind", "release"}, {"X", c.x}, {"Y", c.y}});
        g.tick();
        const json after = g.query("state");
        const bool stayed = after["regions"].size() == 2u;
        EXPECT_EQ(stayed, std::string(c.landed) == "a") << c.name << ": " << after.dump();
    }
}

} // namespace
