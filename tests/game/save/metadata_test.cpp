#include "game/save/metadata.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "game/save/bytes_view.h"
#include "game/save/raw.h"
#include "tests/game/save/save_fixture.h"
#include "tests/support/source_paths.h"

namespace {

using save_test::Buffer;
using nlohmann::json;

constexpr std::string_view kMarker = "BRIMSAL-MAC-SAVE\n";

// Frames any document the way a trailer is framed, checksum included.
Buffer framed(const Buffer& binary, std::string_view doc) {
    Buffer out = binary;
    out.insert(out.end(), kMarker.begin(), kMarker.end());
    out.insert(out.end(), doc.begin(), doc.end());
    const uint32_t crc = uint32_t(crc32(0, out.data(), uInt(out.size())));
    for (uint32_t v : {uint32_t(doc.size()), crc})
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    out.insert(out.end(), kMarker.begin(), kMarker.end());
    return out;
}

json minimalDoc() {
    return json::parse(R"({"version":1,"globals":[],"disk":"","set":"","scene":"","view":"","frame":0,
        "inventory":[],"actors":[],"loops":[],"crickets":[],"walks":[],"theme":null,"castFiles":[],"trackFiles":[]})");
}

bool damaged(const Buffer& data) { return save::Parse(data).err.is(save::ErrDamaged()); }

save::Metadata sampleDoc() {
    save::Metadata m;
    m.Globals = {{"Score", 12.5}, {"hallside", "west"}, {"clock", 1e-7}, {"flag", true}};
    m.Disk = "BRIMSAL2";
    m.Set = "HallA";
    m.Scene = "lobby";
    m.View = "north";
    m.Frame = 4321;
    m.Inventory = {{"lamp", "on", "hero", true, false, 1, 2, 3, 4, 5, 0.1, -6}};
    m.Actors = {{"mira", "stage", 2, {"halla", "door", "idle", 1, 2, 3, 64, 1.5, 8, 100, 0, true}}};
    m.Loops = {{"scene", "tick", "ontick", 250}};
    m.Crickets = {{"chirp", "halla", 1, 2, 3, 4, 5, 6}};
    m.Walks = {{"mira", "door", 3, 0, 64, 0, 0, 0, 10, 0, 0, 0.5, 10, true, false, {{0, 0, 0, 0}, {10, 0, 0, 10}}}};
    m.Theme = save::SavedTheme{"rain.trk", 200, 2};
    m.CastFiles = {"mira.cst"};
    m.TrackFiles = {"rain.trk"};
    return m;
}

TEST(SaveMetadata, AppendedDocumentIsWhatParseReturns) {
    save::Metadata doc = sampleDoc();
    doc.Globals.pop_back(); // a boolean global is refused; see below
    auto [bytes, err] = save::AppendMetadata(save::NeutralTemplate(), doc);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(bytes.size() - 7552 - 42, save::bytesView(bytes).u32(bytes.size() - 25));

    auto [g, parseErr] = save::Parse(bytes);
    ASSERT_FALSE(parseErr) << parseErr.message();
    EXPECT_EQ(g.Title, "Brimsal 1.0");
    EXPECT_EQ(g.Stage, "main.stg");
    EXPECT_EQ(g.Set, "HallA");
    EXPECT_EQ(g.Frame, 4321);
    ASSERT_EQ(g.Inventory.size(), 1u);
    EXPECT_EQ(g.Inventory[0].Value, 0.1);
    EXPECT_EQ(g.Actors.at(0).Placement.Speed, 1.5);
    EXPECT_EQ(g.Walks.at(0).Path.at(1).Cum, 10);
    EXPECT_EQ(g.Theme->Extras, 2);
    EXPECT_EQ(g.NumGlobalOrder, (std::vector<std::string>{"Score", "clock"}));
    EXPECT_EQ(g.StrGlobals.at("hallside"), "west");
    EXPECT_EQ(g.Clock, "1e-7");
    EXPECT_EQ(g.Savedeck, ""); // no fallback by set for documents

    // Appending again replaces the trailer rather than stacking a second one.
    doc.Frame = 5;
    auto again = save::AppendMetadata(bytes, doc);
    ASSERT_FALSE(again.err);
    EXPECT_EQ(again.value.size(), bytes.size() - 3); // "4321" became "5"
    EXPECT_EQ(save::Parse(again.value).value.Frame, 5);

    doc.Globals.push_back({"flag", true});
    EXPECT_TRUE(save::AppendMetadata(save::NeutralTemplate(), doc).err.is(save::ErrDamaged()));
    doc.Globals.pop_back();
    doc.Frame = std::numeric_limits<double>::quiet_NaN();
    auto nan = save::AppendMetadata(save::NeutralTemplate(), doc);
    ASSERT_TRUE(nan.err);
    EXPECT_FALSE(nan.err.is(save::ErrDamaged()));
}

TEST(SaveMetadata, WriterIsCompactInFixedKeyOrder) {
    save::Metadata doc;
    doc.Frame = 1e21;
    auto [text, err] = save::encodeMetadata(doc);
    ASSERT_FALSE(err);
    EXPECT_EQ(text, R"({"version":1,"globals":[],"disk":"","set":"","scene":"","view":"","frame":1e+21,)"
                    R"("inventory":[],"actors":[],"loops":[],"crickets":[],"walks":[],"theme":null,)"
                    R"("castFiles":[],"trackFiles":[]})");
}

TEST(SaveMetadata, DamagedFramingIsRefused) {
    const Buffer binary = save::NeutralTemplate();
    const Buffer good = framed(binary, minimalDoc().dump());
    ASSERT_FALSE(save::Parse(good).err);
    EXPECT_FALSE(save::Parse(binary).err); // the game's own save has no trailer

    Buffer markerAtEnd = binary;
    markerAtEnd.insert(markerAtEnd.end(), kMarker.begin(), kMarker.end());
    EXPECT_TRUE(damaged(markerAtEnd));

    const size_t L = binary.size(), n = good.size() - L - 42;
    for (size_t cut : {L + 5, L + 16, L + 17 + n, L + 17 + n + 6, good.size() - 1})
        EXPECT_TRUE(damaged(Buffer(good.begin(), good.begin() + cut))) << "cut at " << cut;
    for (size_t at : {size_t(100), L + 20, L + 17 + n, L + 21 + n}) {
        Buffer flipped = good;
        flipped[at] ^= 0x04;
        EXPECT_TRUE(damaged(flipped)) << "flip at " << at;
    }
}

TEST(SaveMetadata, DocumentChecks) {
    using Edit = std::function<void(json&)>;
    struct Case {
        const char* name;
        Edit edit;
        bool ok;
    };
    const json point = {{"x", 0}, {"y", 0}, {"z", 0}, {"cum", 0}};
    auto walkOf = [](int type) {
        return json{{"actor", "mira"}, {"star", ""}, {"type", type}, {"turnTo", 0}, {"deg", 0}, {"startX", 0},
                    {"startY", 0},     {"startZ", 0}, {"destX", 0},   {"destY", 0},  {"destZ", 0}, {"progress", 0},
                    {"dist", 0},       {"hasPayload", false},         {"paused", false}};
    };
    const json prop = {{"name", "lamp"}, {"view", "on"}, {"owner", "hero"}, {"visible", true}, {"is3d", false},
                       {"x", 0}, {"y", 0}, {"deg", 0}, {"dist", 0}, {"scale", 0}, {"value", 0}, {"zclip", 0}};
    const Case cases[] = {
        {"minimal", [](json&) {}, true},
        {"version 2", [](json& d) { d["version"] = 2; }, false},
        {"frame -1", [](json& d) { d["frame"] = -1; }, false},
        {"no theme", [](json& d) { d.erase("theme"); }, false},
        {"theme", [](json& d) { d["theme"] = {{"track", "t"}, {"volume", 9}, {"extras", 0}}; }, true},
        {"theme without extras", [](json& d) { d["theme"] = {{"track", "t"}, {"volume", 9}}; }, false},
        {"numeric disk", [](json& d) { d["disk"] = 1; }, false},
        {"extra keys", [](json& d) { d["later"] = {{"a", 1}}; }, true},
        {"Score and score", [](json& d) { d["globals"] = {{"Score", 1}, {"score", 2}}; }, false},
        {"__hidden", [](json& d) { d["globals"] = {{"__hidden", 1}}; }, false},
        {"true global", [](json& d) { d["globals"] = {{"flag", true}}; }, false},
        {"triple global", [](json& d) { d["globals"] = {{"a", 1, 2}}; }, false},
        {"walk type 2", [&](json& d) { d["walks"] = {walkOf(2)}; }, false},
        {"walk type 3, one point", [&](json& d) { d["walks"] = {walkOf(3)}; d["walks"][0]["path"] = {point}; }, false},
        {"walk type 3, two points",
         [&](json& d) { d["walks"] = {walkOf(3)}; d["walks"][0]["path"] = {point, point}; }, true},
        {"walk type 0 without path", [&](json& d) { d["walks"] = {walkOf(0)}; }, true},
        {"loop kind", [](json& d) { d["loops"] = {{{"kind", "sky"}, {"name", "a"}, {"handler", "b"}, {"period", 1}}}; },
         false},
        {"10000 props", [&](json& d) { d["inventory"] = json(std::vector<json>(10000, prop)); }, true},
        {"10001 props", [&](json& d) { d["inventory"] = json(std::vector<json>(10001, prop)); }, false},
        {"long cast name", [](json& d) { d["castFiles"] = {std::string(65537, 'a')}; }, false},
        {"astral name of 65536 units", [](json& d) { d["castFiles"] = {std::string(65534, 'a') + "\xF0\x9F\x98\x80"}; },
         true},
        {"astral name of 65537 units", [](json& d) { d["castFiles"] = {std::string(65535, 'a') + "\xF0\x9F\x98\x80"}; },
         false},
    };
    const Buffer binary = save::NeutralTemplate();
    for (const Case& c : cases) {
        json d = minimalDoc();
        c.edit(d);
        EXPECT_EQ(!damaged(framed(binary, d.dump())), c.ok) << c.name;
    }
}

TEST(SaveMetadata, DocumentTextChecks) {
    const std::string base = minimalDoc().dump();
    std::string nested = base;
    nested.insert(nested.size() - 1, R"(,"deep":)" + std::string(6, '[') + std::string(6, ']'));
    std::string fivelevels = base;
    fivelevels.insert(fivelevels.size() - 1, R"(,"deep":)" + std::string(4, '[') + std::string(4, ']'));
    std::string huge = base;
    huge.insert(huge.size() - 1, R"(,"big":1e400)");
    std::string duplicate = base;
    duplicate.insert(duplicate.size() - 1, R"(,"frame":-1)");
    std::string exact = base;
    exact.append(size_t(save::kMaxDocument) - base.size(), ' ');
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + base, true},
        {"white space", " \n" + minimalDoc().dump(2), true},
        {"nesting past five", nested, false},
        {"nesting of five", fivelevels, true},
        {"1e400", huge, false},
        {"duplicate frame, last wins", duplicate, false},
        {"invalid UTF-8", base.substr(0, base.size() - 1) + R"(,"x":")" + "\xC3\x28" + "\"}", false},
        {"exactly 4 MiB", exact, true},
        {"one byte more", exact + " ", false},
        {"not JSON", "{", false},
        {"a list", "[]", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!damaged(framed(save::NeutralTemplate(), c.text)), c.ok) << c.name;
}

TEST(SaveMetadata, BinaryErrorsKeepTheirOwnMessages) {
    Buffer notSave(2000, 0);
    EXPECT_EQ(save::Parse(notSave).err.message(), "not a Brimsal save file");
    EXPECT_EQ(save::AppendMetadata(notSave, {}).err.message(), "not a Brimsal save file");
    }

TEST(SaveMetadata, NumberStringPrintsLikeTheWeb) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},           {-0.0, "0"},           {540, "540"},       {0.25, "0.25"}, {-7.5, "-7.5"},
        {1e20, "100000000000000000000"}, {1e21, "1e+21"}, {1.5e300, "1.5e+300"}, {0.000001, "0.000001"},
        {0.0000001, "1e-7"}, {1.5e-7, "1.5e-7"},  {0.1 + 0.2, "0.30000000000000004"}, {5e-324, "5e-324"},
    };
    for (const auto& [x, text] : cases) EXPECT_EQ(save::numberString(x), text) << x;
}

} // namespace

namespace {

Buffer sourceFile(const std::string& path) {
    FILE* f = std::fopen((orvik::test::source_dir() + "/" + path).c_str(), "rb");
    Buffer data;
    if (!f) return data;
    for (int c; (c = std::fgetc(f)) != EOF;) data.push_back(uint8_t(c));
    std::fclose(f);
    return data;
}

// Files built independently by Python's struct, zlib.crc32 and json (the seeds of the save fuzz targets).
TEST(SaveMetadata, ReadsSavesBuiltByAnotherWriter) {
    EXPECT_EQ(sourceFile("fuzz/corpus/save_parse_legacy/neutral"), save::NeutralTemplate());
    auto [g, err] = save::Parse(sourceFile("fuzz/corpus/save_parse/trailer"));
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(g.Vars.size(), 8u);            // from the binary part
    EXPECT_TRUE(g.Inventory.empty());        // the document replaces the binary state
    EXPECT_EQ(g.Clock, "540");
    EXPECT_EQ(g.Hallside, "west");
    EXPECT_EQ(g.Walks.at(0).Path.size(), 2u);
    EXPECT_EQ(g.CastFiles, (std::vector<std::string>{"a.cst"}));
    EXPECT_TRUE(damaged(sourceFile("fuzz/corpus/save_parse/cut-in-marker")));
}

} // namespace
