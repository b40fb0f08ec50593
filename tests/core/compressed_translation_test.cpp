#include "core/compressed_translation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/core/object/object_names_setup.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/support/source_paths.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::s8;
using orvik::test::u8;

class PHashTranslationTest : public orvik::test::ObjectNamesTestBase {};

std::string phash_unhex(const std::string& p_hex) {
    std::string out;
    for (size_t i = 0; i + 1 < p_hex.size(); i += 2) out.push_back(char(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
    return out;
}

PoolVector<int> phash_ints(const std::vector<int64_t>& p_words) {
    PoolVector<int> out;
    for (int64_t w : p_words) out.push_back(int(uint32_t(w)));
    return out;
}

PoolVector<uint8_t> phash_bytes(const std::string& p_bytes) {
    PoolVector<uint8_t> out;
    for (char c : p_bytes) out.push_back(uint8_t(c));
    return out;
}

struct PHashTables {
    std::vector<int64_t> hash_table;
    std::vector<int64_t> bucket_table;
    std::string strings;
    std::vector<std::pair<std::string, std::string>> messages;
};

// Tables made by tests/core/compressed_translation_fixtures.py from a
// message list, some texts stored as recorded smaz streams.
PHashTables phash_made_tables() {
    std::string command = "/usr/bin/python3 " + orvik::test::source_dir() +
                          "/tests/core/compressed_translation_fixtures.py " + orvik::test::source_dir();
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char chunk[4096];
    size_t n;
    while (pipe && (n = fread(chunk, 1, sizeof(chunk), pipe)) > 0) text.append(chunk, n);
    EXPECT_TRUE(pipe && pclose(pipe) == 0);

    PHashTables tables;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind, a, b;
        words >> kind;
        if (kind == "hash_table" || kind == "bucket_table") {
            std::vector<int64_t>& into = kind == "hash_table" ? tables.hash_table : tables.bucket_table;
            while (words >> a) into.push_back(std::stoll(a));
        } else if (kind == "strings") {
            words >> a;
            tables.strings = phash_unhex(a);
        } else if (kind == "message") {
            words >> a >> b;
            tables.messages.push_back({phash_unhex(a), phash_unhex(b)});
        }
    }
    return tables;
}

void phash_fill(PHashTranslation& r_t, const std::vector<int64_t>& p_hash, const std::vector<int64_t>& p_buckets,
                const std::string& p_strings) {
    r_t.set("hash_table", phash_ints(p_hash));
    r_t.set("bucket_table", phash_ints(p_buckets));
    r_t.set("strings", phash_bytes(p_strings));
}

std::string phash_lookup(const PHashTranslation& p_t, const std::string& p_src) {
    return u8(p_t.get_message(StringName(s8(p_src))));
}

uint32_t phash_key(const std::string& p_src, uint32_t p_seed = 0) {
    return PHashTranslation::text_hash(p_seed, p_src.data(), int(p_src.size()));
}

} // namespace

TEST_F(PHashTranslationTest, HashesTakeBytesAsSigned) {
    struct Case {
        std::string bytes;
        uint32_t start;
        uint32_t hash;
    } cases[] = {
        {"", 0, 16777619u},
        {"abc", 0, 0x4B3C77EDu},
        {"\xC3\xA9", 0, 0x2BE69537u},
        {std::string("abc\0def", 7), 0, 0x4B3C77EDu}, // stops at the zero byte
        {"", 7, 7u},
    };
    for (const Case& c : cases) EXPECT_EQ(phash_key(c.bytes, c.start), c.hash) << c.bytes;
}

TEST_F(PHashTranslationTest, MadeTablesTranslateEveryMessage) {
    PHashTables tables = phash_made_tables();
    ASSERT_FALSE(tables.messages.empty());
    PHashTranslation t;
    phash_fill(t, tables.hash_table, tables.bucket_table, tables.strings);
    for (const auto& [src, dst] : tables.messages) EXPECT_EQ(phash_lookup(t, src), dst) << src;
    EXPECT_EQ(phash_lookup(t, "Not a message at all"), "");
    EXPECT_EQ(phash_lookup(t, ""), "");
}

TEST_F(PHashTranslationTest, HandMadeBuckets) {
    const uint32_t k = phash_key("Open");
    const std::string smazed = "\x01\xab\x3d"; // "the end"
    struct Case {
        const char* what;
        std::vector<int64_t> hash;
        std::vector<int64_t> buckets;
        std::string strings;
        std::string expected;
    } cases[] = {
        {"new", {}, {}, "", ""},
        {"empty slot", {-1}, {1, 0, k, 0, 4, 4}, "Zu!!", ""},
        {"plain", {0}, {1, 0, k, 0, 4, 4}, "Auf!", "Auf!"},
        {"plain, zero-ended", {0}, {1, 0, k, 0, 4, 4}, std::string("Au\0!", 4), "Au"},
        {"smaz", {0}, {1, 0, k, 0, 3, 7}, smazed, "the end"},
        {"smaz, longer than told", {0}, {1, 0, k, 0, 3, 4}, smazed, "the"},
        {"seeded", {0}, {1, 99, phash_key("Open", 99), 0, 2, 2}, "ok", "ok"},
        {"count 0", {0}, {0, 0, k, 0, 2, 2}, "no", ""},
        {"count -1", {0}, {-1, 0, k, 0, 2, 2}, "no", ""},
        {"other key", {0}, {1, 0, k + 1, 0, 2, 2}, "no", ""},
        {"first of equal keys", {0}, {2, 0, k, 0, 1, 1, k, 1, 1, 1}, "12", "1"},
        {"second bucket", {2}, {0, 0, 1, 0, k, 1, 2, 2}, "xok", "ok"},
    };
    for (const Case& c : cases) {
        PHashTranslation t;
        phash_fill(t, c.hash, c.buckets, c.strings);
        EXPECT_EQ(phash_lookup(t, "Open"), c.expected) << c.what;
    }
}

TEST_F(PHashTranslationTest, DamagedTablesGiveNoTranslation) {
    const uint32_t k = phash_key("Open");
    struct Case {
        const char* what;
        std::vector<int64_t> hash;
        std::vector<int64_t> buckets;
        std::string strings;
    } cases[] = {
        {"slot past the buckets", {6}, {1, 0, k, 0, 4, 4}, "Auf!"},
        {"slot at the last word", {5}, {1, 0, k, 0, 4, 4}, "Auf!"},
        {"slot near 2^32", {-3}, {1, 0, k, 0, 4, 4}, "Auf!"},
        {"count past the table", {0}, {2, 0, k, 0, 4, 4}, "Auf!"},
        {"huge count", {0}, {0x7FFFFFFF, 0, k, 0, 4, 4}, "Auf!"},
        {"text past the strings", {0}, {1, 0, k, 1, 4, 4}, "Auf!"},
        {"offset wraps", {0}, {1, 0, k, 0xFFFFFFFF, 2, 2}, "Auf!"},
        {"stored size wraps", {0}, {1, 0, k, 2, 0xFFFFFFFF, 7}, "Auf!"},
        {"text size over the cap", {0}, {1, 0, k, 0, 3, 0x7FFFFFFF}, "\x01\xab\x3d"},
        {"smaz record cut short", {0}, {1, 0, k, 0, 3, 9}, "\x01\xff\x05"},
    };
    for (const Case& c : cases) {
        ReportCatcher reports;
        PHashTranslation t;
        phash_fill(t, c.hash, c.buckets, c.strings);
        EXPECT_EQ(phash_lookup(t, "Open"), "") << c.what;
        EXPECT_EQ(reports.count(), 0u) << c.what;
    }
}

TEST_F(PHashTranslationTest, PropertiesAndLoadFrom) {
    PHashTranslation t;
    phash_fill(t, {0}, {1, 0, phash_key("Open"), 0, 4, 4}, "Auf!");

    bool valid = true;
    t.get("load_from", &valid);
    EXPECT_FALSE(valid);
    Ref<Translation> other;
    other.instance();
    other->add_message("Open", "Other");
    valid = false;
    t.set("load_from", other, &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(phash_lookup(t, "Open"), "Auf!");
    EXPECT_EQ(PoolVector<int>(t.get("hash_table")).size(), 1);
    EXPECT_EQ(PoolVector<uint8_t>(t.get("strings")).size(), 4);

    // A value of another type converts by the value rules; nothing is checked.
    t.set("hash_table", Array());
    EXPECT_EQ(PoolVector<int>(t.get("hash_table")).size(), 0);
    EXPECT_EQ(phash_lookup(t, "Open"), "");

    List<PropertyInfo> list;
    t.get_property_list(&list);
    std::vector<std::string> names;
    bool after_category = false;
    for (const List<PropertyInfo>::Element* e = list.front(); e; e = e->next()) {
        const PropertyInfo& p = e->get();
        if (p.name == "PHashTranslation") after_category = true;
        else if (after_category && names.size() < 4) names.push_back(u8(p.name));
        if (p.name == "load_from") {
            EXPECT_EQ(p.usage, uint32_t(PROPERTY_USAGE_EDITOR));
            EXPECT_EQ(p.hint, PROPERTY_HINT_RESOURCE_TYPE);
            EXPECT_EQ(u8(p.class_name), "Translation");
        } else if (p.name == "strings") {
            EXPECT_EQ(p.type, Variant::POOL_BYTE_ARRAY);
            EXPECT_EQ(p.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"hash_table", "bucket_table", "strings", "load_from"}));
    EXPECT_TRUE(t.is_class("Translation"));
}

TEST_F(PHashTranslationTest, ContextLookupsWarnAndIgnoreTheContext) {
    PHashTranslation t;
    phash_fill(t, {0}, {1, 0, phash_key("Open"), 0, 4, 4}, "Auf!");
    {
        ReportCatcher reports;
        EXPECT_EQ(u8(t.get_context_message("Open", "")), "Auf!");
        EXPECT_EQ(reports.count(), 0u);
    }
    ReportCatcher reports;
    EXPECT_EQ(u8(t.get_context_message("Open", "menu")), "Auf!");
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_TRUE(reports.mentions("Translation class doesn't handle context."));
}
