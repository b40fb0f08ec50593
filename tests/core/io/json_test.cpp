#include "core/io/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"
#include "tests/support/temp_dir.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::s8;
using orvik::test::u8;

class JsonTest : public orvik::test::VariantTestBase {};

// Parses text that must succeed; the result compact-printed with sorted keys.
std::string reprint(const std::string& p_text) {
    Variant value;
    String err;
    int line = -1;
    Error e = JSON::parse(s8(p_text), value, err, line);
    EXPECT_EQ(e, OK) << p_text << ": " << u8(err);
    return u8(JSON::print(value, "", true));
}

TEST_F(JsonTest, ReadsValues) {
    struct Case {
        const char* text;
        const char* printed;
    };
    const std::vector<Case> cases = {
        {"42", "42"},
        {"-0", "-0"},
        {"1e3", "1000"},
        {"007", "7"},
        {"  {\"a\" : [1, 2.5, \"x\", true, null]}  \n\n", "{\"a\":[1,2.5,\"x\",true,null]}"},
        {"{\"a\":1,}", "{\"a\":1}"},
        {"[1,]", "[1]"},
        {"{}", "{}"},
        {"[]", "[]"},
        {"{\"k\":1,\"k\":2}", "{\"k\":2}"},
        {"\"\\q\\/\\\\\\\"\"", "\"q/\\\\\\\"\""},
        {"\"\\u00e9\\u00C9\"", "\"\u00e9\u00c9\""},
        // A valid surrogate pair is one character; a lone half stays as it is.
        {"\"\\ud83d\\ude00\"", "\"\U0001F600\""},
        {"\"a\\u0000b\"", "\"a\\u0000b\""},
    };
    for (const Case& c : cases) EXPECT_EQ(reprint(c.text), c.printed) << c.text;

    Variant value;
    String err;
    int line;
    ASSERT_EQ(JSON::parse(s8("\"\\ud83d\\u0041\""), value, err, line), OK);
    String lone = value;
    ASSERT_EQ(lone.length(), 2);
    EXPECT_EQ(lone[0], 0xD83D);
    EXPECT_EQ(lone[1], 'A');

    ASSERT_EQ(JSON::parse(s8("[3, \"a\nb\"]"), value, err, line), OK);
    Array a = value;
    EXPECT_EQ(a[0].get_type(), Variant::REAL);
    EXPECT_EQ(u8(String(a[1])), "a\nb");
}

TEST_F(JsonTest, ReportsErrorsWithTextAndLine) {
    struct Case {
        std::string text;
        const char* error;
        int line;
    };
    const std::vector<Case> cases = {
        {"[,1]", "Expected value, got ','.", 0},
        {"{,}", "Expected key", 0},
        {"True", "Expected 'true','false' or 'null', got 'True'.", 0},
        {"'a'", "Unexpected character.", 0},
        {"[1] x", "Expected 'EOF'", 0},
        {"   ", "Expected value, got EOF.", 0},
        {"\"abc", "Unterminated String", 0},
        {"\"ab\\", "Unterminated String", 0},
        {"\"\\u12", "Unterminated String", 0},
        {"\"\\u12G4\"", "Malformed hex constant in string", 0},
        {"{\"a\" 1}", "Expected ':'", 0},
        {"{\"a\":1 \"b\"}", "Expected '}' or ','", 0},
        {"{\"a\":", "Expected '}'", 0},
        {"{\"a\":1", "Expected '}'", 0},
        {"[1 2]", "Expected ','", 0},
        {"[1", "Expected ']'", 0},
        {"[\n1,\n#]", "Unexpected character.", 2},
        {"\"a\nb\nc", "Unterminated String", 2},
        {std::string(1025, '[') + std::string(1025, ']'), "Nesting deeper than 1024 levels.", 0},
    };
    for (const Case& c : cases) {
        Variant value = "kept";
        String err;
        int line = -1;
        EXPECT_EQ(JSON::parse(s8(c.text), value, err, line), ERR_PARSE_ERROR) << c.text;
        EXPECT_EQ(u8(err), c.error) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
        // Only text after a complete value clears the result.
        EXPECT_EQ(value.get_type(), u8(err) == "Expected 'EOF'" ? Variant::NIL : Variant::STRING) << c.text;
    }

    // The empty text fails with no error text at all.
    Variant value;
    String err = "before";
    int line = -1;
    EXPECT_EQ(JSON::parse(String(), value, err, line), ERR_PARSE_ERROR);
    EXPECT_EQ(u8(err), "before");
    EXPECT_EQ(line, 0);

    // 1024 levels are fine.
    EXPECT_EQ(reprint(std::string(1024, '[') + std::string(1024, ']')).size(), 2048u);
}

TEST_F(JsonTest, PrintsCompactIndentedAndSorted) {
    Dictionary d;
    d["b"] = 1;
    Array inner;
    inner.push_back(true);
    inner.push_back(Variant());
    d["a"] = inner;
    EXPECT_EQ(u8(JSON::print(d)), "{\"b\":1,\"a\":[true,null]}");
    EXPECT_EQ(u8(JSON::print(d, "", true)), "{\"a\":[true,null],\"b\":1}");

    Dictionary one;
    one["a"] = 1;
    EXPECT_EQ(u8(JSON::print(one, "\t")), "{\n\t\"a\": 1\n}");
    EXPECT_EQ(u8(JSON::print(Array(), "  ")), "[\n\n]");

    Dictionary int_key;
    int_key[1] = 3.0;
    EXPECT_EQ(u8(JSON::print(int_key)), "{\"1\":3}");

    PoolVector<uint8_t> bytes;
    bytes.push_back(1);
    PoolVector<int> ints;
    ints.push_back(4);
    ints.push_back(-5);
    struct Case {
        Variant value;
        const char* printed;
    };
    const std::vector<Case> cases = {
        {3.0, "3"},
        {int64_t(-3), "-3"},
        {0.1234567, "0.123457"},
        {1e-7, "0"},
        {1e20, "100000000000000000000"},
        {NAN, "nan"},
        {Vector2(1, 2), "\"(1, 2)\""},
        {bytes, "\"[1]\""},
        {ints, "[4,-5]"},
        // Every control character reads back as itself: those without a short escape as \u00XX.
        {s8(std::string("a\x0b\x01\x1f\b\f\n\r\t\"\\/\xc3\xa9")),
         "\"a\\u000b\\u0001\\u001f\\b\\f\\n\\r\\t\\\"\\\\/\xc3\xa9\""},
    };
    for (const Case& c : cases) EXPECT_EQ(u8(JSON::print(c.value)), c.printed);
}

TEST_F(JsonTest, CyclesAreReplacedAndRepeatsAreNot) {
    ReportCatcher reports;
    Array self;
    self.push_back(1);
    self.push_back(self);
    EXPECT_EQ(u8(JSON::print(self)), "[1,\"[...]\"]");
    EXPECT_TRUE(reports.mentions("Converting circular structure to JSON."));
    self.clear();

    reports.clear();
    Array leaf;
    leaf.push_back(2);
    Array twice;
    twice.push_back(leaf);
    twice.push_back(leaf);
    EXPECT_EQ(u8(JSON::print(twice)), "[[2],[2]]");
    EXPECT_EQ(reports.count(), 0u);

    Dictionary d;
    d["me"] = d;
    EXPECT_EQ(u8(JSON::print(d)), "{\"me\":\"{...}\"}");
    d.clear();
}

// Python writes documents with its default escaping (surrogate pairs for
// characters beyond 16 bits, \u00XX for control characters); we read them,
// print them, and Python must read our text back to the same document.
TEST_F(JsonTest, RoundTripsWithPython) {
    orvik::test::TempDir dir;
    const std::string script = R"PY(
import json, random, sys
rng = random.Random(int(sys.argv[1]))
def text():
    pool = [chr(c) for c in range(0, 40)] + ['\\', '"', '/', 'e', '\u00e9', '\u4e16', '\U0001F600', '\U00010348']
    return ''.join(rng.choice(pool) for _ in range(rng.randint(0, 12)))
def value(depth):
    k = rng.randint(0, 5 if depth < 4 else 3)
    if k == 0: return rng.randint(-10**6, 10**6)
    if k == 1: return text()
    if k == 2: return rng.choice([True, False, None])
    if k == 3: return rng.randint(0, 1000) / 4
    if k == 4: return [value(depth + 1) for _ in range(rng.randint(0, 4))]
    return {text(): value(depth + 1) for _ in range(rng.randint(0, 4))}
doc = {'root': value(0), 'more': [value(1) for _ in range(5)]}
open(sys.argv[2], 'w').write(json.dumps(doc, indent=rng.choice([None, 2])))
if len(sys.argv) > 3:
    ours = json.loads(open(sys.argv[3], encoding='utf-8').read())
    sys.exit(0 if ours == doc else 1)
)PY";
    const auto script_path = dir.write("roundtrip.py", script);
    for (int seed = 1; seed <= 6; seed++) {
        const std::string doc = (dir / "doc.json").string();
        const std::string ours = (dir / "ours.json").string();
        const std::string cmd =
            "/usr/bin/python3 " + script_path.string() + " " + std::to_string(seed) + " " + doc;
        ASSERT_EQ(orvik::test::run_command(cmd), 0);
        Variant value;
        String err;
        int line;
        ASSERT_EQ(JSON::parse(s8(orvik::test::read_file(doc)), value, err, line), OK)
            << u8(err) << " line " << line;
        dir.write("ours.json", u8(JSON::print(value, seed % 2 ? "" : "\t")));
        EXPECT_EQ(orvik::test::run_command(cmd + " " + ours), 0) << "seed " << seed;
    }
}

// Every document of Debian's JSON schema test suite is valid JSON: each must
// read, and its printed form must read back to the same value.
TEST_F(JsonTest, ReadsTheSchemaTestSuite) {
    const std::filesystem::path root = "/usr/share/json-schema-test-suite";
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "json-schema-test-suite is not installed";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".json") continue;
        files++;
        Variant value, again;
        String err;
        int line;
        ASSERT_EQ(JSON::parse(s8(orvik::test::read_file(entry.path())), value, err, line), OK)
            << entry.path() << ": " << u8(err) << " line " << line;
        ASSERT_EQ(JSON::parse(JSON::print(value, " "), again, err, line), OK) << entry.path();
        EXPECT_EQ(u8(JSON::print(again)), u8(JSON::print(value))) << entry.path();
    }
    EXPECT_GT(files, 0);
}

} // namespace
