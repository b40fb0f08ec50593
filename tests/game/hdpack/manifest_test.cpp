// Content keys and manifest validation.
#include <gtest/gtest.h>

#include "game/hdpack/key.h"
#include "game/hdpack/manifest.h"

namespace {

std::span<const uint8_t> as_bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string parse_error(const std::string& text) {
    return vk::error_text(hdpack::Parse(as_bytes(text)).err);
}

const std::string kKey(64, 'a');
const std::string kSha(64, '0');

// A manifest with one entry whose fields are `entry` (JSON object members).
std::string manifest(int version, const std::string& entry, const std::string& key = kKey) {
    return "{\"version\":" + std::to_string(version) + ",\"scale\":2,\"images\":{\"" + key + "\":{" + entry +
           "}}}";
}

std::string entry(const std::string& extra = "", int w = 4, int h = 2, const std::string& sha = kSha) {
    return "\"width\":" + std::to_string(w) + ",\"height\":" + std::to_string(h) + ",\"sha256\":\"" + sha +
           "\"" + extra;
}

TEST(HdKey, DigestOfSizeAndArt) {
    const std::string art = "abcdefgh";
    EXPECT_EQ(hdpack::Key(2, 1, as_bytes(art)),
              "bf57185551757afb6c7d7a0a29bfa5dc936779d4f2c303f2d66e92c4ad4fe593");
    EXPECT_EQ(hdpack::Key(0, 0, {}), "af5570f5a1810b7af78caf4bc70a660f0df51e42baf91d4de5b2328de0e83dfc");
    // Only the low 32 bits of each size count.
    EXPECT_EQ(hdpack::Key(int64_t(1) << 32 | 2, 1, as_bytes(art)), hdpack::Key(2, 1, as_bytes(art)));
}

TEST(HdManifest, AcceptsAndMatchesKeysInAnyCase) {
    const std::string text =
        "{\"VERSION\":2,\"Scale\":2,\"Characters\":true,\"mOdEl\":\"x2\",\"unknown\":[1,{}],"
        "\"IMAGES\":{\"" +
        kKey + "\":{\"WIDTH\":8,\"Height\":6,\"SHA256\":\"" + kSha +
        "\",\"Format\":\"webp\",\"Sprite_Alpha\":true,\"extra\":null}}}";
    auto [m, err] = hdpack::Parse(as_bytes(text));
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(m.Version, 2);
    EXPECT_TRUE(m.Characters);
    EXPECT_EQ(m.Model, "x2");
    ASSERT_EQ(m.Images.size(), 1u);
    const hdpack::Entry& e = m.Images.at(kKey);
    EXPECT_EQ(e.Width, 8);
    EXPECT_EQ(e.Height, 6);
    EXPECT_EQ(e.Format, "webp");
    EXPECT_TRUE(e.SpriteAlpha);
}

TEST(HdManifest, SizeLimitComesBeforeDecoding) {
    std::string text = manifest(1, entry());
    text.resize(hdpack::kMaxManifestBytes, ' ');
    EXPECT_FALSE(hdpack::Parse(as_bytes(text)).err);
    text += ' ';
    EXPECT_EQ(parse_error(text), "HD manifest exceeds 16 MiB");
    text = std::string(hdpack::kMaxManifestBytes + 1, '{');
    EXPECT_EQ(parse_error(text), "HD manifest exceeds 16 MiB");
}

TEST(HdManifest, Rejections) {
    struct Case {
        std::string text;
        std::string want; // the whole message, or its start when it ends in "*"
    };
    const std::string upper_key(64, 'A');
    const Case cases[] = {
        {"{", "json: *"},
        {"", "json: *"},
        {"[1]", "json: cannot unmarshal array into HD manifest field \"manifest\" of type object"},
        {"{\"version\":\"2\",\"scale\":2}",
         "json: cannot unmarshal string into HD manifest field \"version\" of type integer"},
        {"{\"version\":2.5}",
         "json: cannot unmarshal number into HD manifest field \"version\" of type integer"},
        {"{\"version\":2,\"scale\":2,\"images\":[]}",
         "json: cannot unmarshal array into HD manifest field \"images\" of type object"},
        {manifest(2, entry(",\"sprite_alpha\":1")),
         "json: cannot unmarshal number into HD manifest field \"sprite_alpha\" of type bool"},
        {std::string(20000, '[') + std::string(20000, ']'), "json: exceeded max depth"},
        {"null", "unsupported or empty HD manifest"},
        {manifest(3, entry()), "unsupported or empty HD manifest"},
        {manifest(0, entry()), "unsupported or empty HD manifest"},
        {"{\"version\":2,\"scale\":1,\"images\":{\"" + kKey + "\":{}}}", "unsupported or empty HD manifest"},
        {"{\"version\":2,\"scale\":2,\"images\":{}}", "unsupported or empty HD manifest"},
        {"{\"version\":2,\"scale\":2}", "unsupported or empty HD manifest"},
        {manifest(1, entry(",\"format\":\"svg\"")), "authored sprite alpha needs HD manifest version 2"},
        {manifest(1, entry(",\"sprite_alpha\":true")), "authored sprite alpha needs HD manifest version 2"},
        {manifest(2, entry(), upper_key), "invalid HD image entry \"" + upper_key + "\""},
        {manifest(2, entry(), kKey.substr(1)), "invalid HD image entry \"" + kKey.substr(1) + "\""},
        {manifest(2, entry("", 4, 2, std::string(64, 'G'))), "invalid HD image entry \"" + kKey + "\""},
        {manifest(2, entry(",\"format\":\"gif\"")), "invalid HD image entry \"" + kKey + "\""},
        {manifest(2, entry(",\"format\":\"PNG\"")), "invalid HD image entry \"" + kKey + "\""},
        {manifest(2, entry("", 0, 2)), "invalid HD image entry \"" + kKey + "\""},
        {manifest(2, entry("", 1025, 2)), "invalid HD image entry \"" + kKey + "\""},
        {manifest(2, entry("", 4, 0)), "invalid HD image entry \"" + kKey + "\""},
        {manifest(2, entry("", 4, 769)), "invalid HD image entry \"" + kKey + "\""},
        {manifest(2, "\"width\":4,\"height\":2"), "invalid HD image entry \"" + kKey + "\""},
    };
    for (const Case& c : cases) {
        const std::string got = parse_error(c.text);
        if (c.want.ends_with("*"))
            EXPECT_TRUE(got.starts_with(c.want.substr(0, c.want.size() - 1))) << c.text << " -> " << got;
        else
            EXPECT_EQ(got, c.want) << c.text.substr(0, 200);
    }
    // The largest sizes are valid.
    EXPECT_FALSE(hdpack::Parse(as_bytes(manifest(2, entry(",\"format\":\"svg\"", 1024, 768)))).err);
}

TEST(HdManifest, ImageCountLimit) {
    // Empty entries are invalid, so a manifest within the limit fails on its
    // first entry and one beyond it fails as a whole.
    for (int n : {100000, 100001}) {
        std::string text = "{\"version\":2,\"scale\":2,\"images\":{";
        for (int i = 0; i < n; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\":{}";
        text += "}}";
        const std::string got = parse_error(text);
        EXPECT_EQ(got, n == 100000 ? "invalid HD image entry \"0\"" : "unsupported or empty HD manifest")
            << n;
    }
}

} // namespace
