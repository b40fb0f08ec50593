// The built-in methods of String, called by name as scripts call them.

#include <gtest/gtest.h>

#include <vector>

#include "core/pool_vector.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_methods_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::vcall;

class StringMethodsTest : public orvik::test::VariantMethodsTestBase {};

struct StringCase {
    const char* self;
    const char* method;
    std::initializer_list<Variant> args;
    Variant expected;
};

PoolStringArray strings(std::initializer_list<const char*> p_items) {
    PoolStringArray a;
    for (const char* s : p_items) a.push_back(String::utf8(s));
    return a;
}

PoolByteArray byte_array(std::initializer_list<int> p_items) {
    PoolByteArray a;
    for (int b : p_items) a.push_back(uint8_t(b));
    return a;
}

void run_string_cases(std::initializer_list<StringCase> p_cases) {
    for (const StringCase& c : p_cases) {
        Variant self = String::utf8(c.self);
        ReportCatcher reports;
        Variant got = vcall(self, c.method, c.args);
        const std::string what = std::string(c.method) + " on \"" + c.self + "\"";
        EXPECT_EQ(got.get_type(), c.expected.get_type()) << what;
        EXPECT_EQ(got, c.expected) << what << ": " << String(got).utf8().get_data();
        EXPECT_EQ(reports.count(), 0u) << what;
    }
}

} // namespace

TEST_F(StringMethodsTest, ComparingAndMeasuring) {
    run_string_cases({
        {"", "length", {}, 0},
        {"abc", "length", {}, 3},
        {"", "empty", {}, true},
        {"abc", "empty", {}, false},
        {"a", "casecmp_to", {"b"}, -1},
        {"b", "casecmp_to", {"a"}, 1},
        {"", "casecmp_to", {""}, 0},
        {"", "casecmp_to", {"a"}, -1},
        {"abc", "casecmp_to", {"ab"}, 1},
        {"A", "casecmp_to", {"a"}, -1},
        {"A", "nocasecmp_to", {"a"}, 0},
        {"file2", "naturalnocasecmp_to", {"file10"}, -1},
        {"file02", "naturalnocasecmp_to", {"file2"}, 0},
        {".hidden", "naturalnocasecmp_to", {"a"}, -1},
        {"abc", "similarity", {"abc"}, 1.0},
        {"abc", "similarity", {"a"}, 0.0},
        {"", "similarity", {""}, 1.0},
        {"abcd", "similarity", {"abxd"}, double(float(2.0 / 6.0))},
        {"", "hash", {}, 5381},
        {"a", "hash", {}, 177670},
    });
}

TEST_F(StringMethodsTest, Searching) {
    run_string_cases({
        {"abc", "find", {""}, -1},
        {"", "find", {"a"}, -1},
        {"abc", "find", {"b", -1}, -1},
        {"abcabc", "find", {"b", 2}, 4},
        {"abc", "findn", {"B"}, 1},
        {"abcabc", "rfind", {"b"}, 4},
        {"abcabc", "rfind", {"b", 3}, 1},
        {"abc", "rfind", {"abcd"}, -1},
        {"abcabc", "find_last", {"b"}, 4},
        {"aBcabc", "rfindn", {"b", 3}, 1},
        {"aaaa", "count", {"aa"}, 2},
        {"aaaa", "count", {"a", 1, 3}, 2},
        {"aaaa", "count", {"a", 3, 1}, 0},
        {"aaaa", "count", {"a", -1}, 0},
        {"aaaa", "count", {""}, 0},
        {"aAaA", "countn", {"a"}, 4},
        {"hello", "match", {"h*o"}, true},
        {"hello", "match", {"h?llo"}, true},
        {"a.c", "match", {"a?c"}, false},
        {"hello", "match", {""}, false},
        {"", "match", {"*"}, false},
        {"hello", "matchn", {"HE*"}, true},
        {"abc", "begins_with", {""}, true},
        {"abc", "ends_with", {""}, true},
        {"abc", "begins_with", {"abcd"}, false},
        {"abc", "is_subsequence_of", {"axbxc"}, true},
        {"abc", "is_subsequence_of", {"acb"}, false},
        {"", "is_subsequence_of", {"x"}, true},
        {"ABC", "is_subsequence_ofi", {"axbxc"}, true},
    });
}

TEST_F(StringMethodsTest, Cutting) {
    run_string_cases({
        {"hello", "substr", {1}, "ello"},
        {"hello", "substr", {1, 2}, "el"},
        {"hello", "substr", {3, 100}, "lo"},
        {"hello", "substr", {5}, ""},
        {"hello", "substr", {-1, 2}, ""},
        {"hello", "substr", {0, 0}, ""},
        {"a,b,c", "get_slice", {",", 1}, "b"},
        {"a,b,c", "get_slice", {",", 5}, ""},
        {"a,b,c", "get_slice", {",", -1}, ""},
        {"a,b,c", "get_slice", {";", 2}, "a,b,c"},
        {"hello", "left", {2}, "he"},
        {"hello", "left", {0}, ""},
        {"hello", "left", {10}, "hello"},
        {"hello", "right", {2}, "llo"},
        {"hello", "right", {0}, "hello"},
        {"hello", "right", {5}, ""},
        {" \t a b \n", "strip_edges", {}, "a b"},
        {" \t a b \n", "strip_edges", {false, true}, " \t a b"},
        {"   ", "strip_edges", {}, ""},
        {"a\tb\nc", "strip_escapes", {}, "abc"},
        {"abbaXab", "lstrip", {"ab"}, "Xab"},
        {"abbaXab", "rstrip", {"ab"}, "abbaX"},
        {"xxx", "lstrip", {"x"}, ""},
        {"abc", "trim_prefix", {"ab"}, "c"},
        {"xabc", "trim_prefix", {"ab"}, "xabc"},
        {"abc", "trim_suffix", {"bc"}, "a"},
        {"abc", "trim_suffix", {"abc"}, ""},
        {"abc", "bigrams", {}, strings({"ab", "bc"})},
        {"a", "bigrams", {}, strings({})},
    });
}

TEST_F(StringMethodsTest, SplittingAndJoining) {
    run_string_cases({
        {"a,,b", "split", {","}, strings({"a", "", "b"})},
        {"a,,b", "split", {",", false}, strings({"a", "b"})},
        {"a,b,c", "split", {",", true, 1}, strings({"a", "b,c"})},
        {"a,b", "split", {""}, strings({"a,b"})},
        {"", "split", {","}, strings({""})},
        {"", "split", {",", false}, strings({})},
        {"a,b,c", "rsplit", {",", true, 1}, strings({"a,b", "c"})},
        {"a,,b", "rsplit", {",", false}, strings({"a", "b"})},
        {"", "rsplit", {"", false}, strings({""})},
        {", ", "join", {strings({"a", "b", "c"})}, "a, b, c"},
        {", ", "join", {strings({})}, ""},
    });
}

TEST_F(StringMethodsTest, Editing) {
    Array xy;
    xy.push_back("x");
    xy.push_back("y");
    Dictionary a1;
    a1["a"] = 1;
    Array pair;
    pair.push_back("k");
    pair.push_back("v");
    Array pairs;
    pairs.push_back(pair);
    run_string_cases({
        {"{0}-{1}", "format", {xy}, "x-y"},
        {"{a}", "format", {a1}, "1"},
        {"{k}", "format", {pairs}, "v"},
        {"% and %", "format", {xy, "%"}, "x and y"},
        {"abc", "replace", {"", "x"}, "abc"},
        {"aaa", "replace", {"a", "b"}, "bbb"},
        {"aA", "replacen", {"A", "b"}, "bb"},
        {"ab", "repeat", {0}, ""},
        {"ab", "repeat", {3}, "ababab"},
        {"ab", "insert", {-1, "x"}, "ab"},
        {"ab", "insert", {99, "x"}, "abx"},
        {"ab", "insert", {0, "x"}, "xab"},
        {"snake_case_text", "capitalize", {}, "Snake Case Text"},
        {"  a__b ", "capitalize", {}, "A B"},
        {"a\n\nb", "indent", {">"}, ">a\n\n>b"},
        {"    a\n      b\n    c", "dedent", {}, "a\n  b\nc"},
        {"1.5", "pad_decimals", {2}, "1.50"},
        {"1.239", "pad_decimals", {2}, "1.23"},
        {"7", "pad_decimals", {2}, "7.00"},
        {"1.5", "pad_decimals", {0}, "1"},
        {"7.5", "pad_zeros", {3}, "007.5"},
        {"-7", "pad_zeros", {3}, "-007"},
        {"1234", "pad_zeros", {3}, "1234"},
        {"A", "ord_at", {0}, 65},
        {"aBc", "to_upper", {}, "ABC"},
        {"aBc", "to_lower", {}, "abc"},
    });
}

TEST_F(StringMethodsTest, EraseChangesTheReceiver) {
    struct {
        int pos, chars;
        const char* expected;
    } cases[] = {{1, 2, "ade"}, {0, 1, "bcde"}, {4, 10, "abcd"}};
    for (const auto& c : cases) {
        Variant s = "abcde";
        EXPECT_EQ(vcall(s, "erase", {c.pos, c.chars}).get_type(), Variant::NIL);
        EXPECT_EQ(s, Variant(c.expected));
    }
    Variant empty = "";
    vcall(empty, "erase", {-2, 2});
    EXPECT_EQ(empty, Variant(""));
}

TEST_F(StringMethodsTest, ReportsOfBadArguments) {
    struct {
        const char* self;
        const char* method;
        std::initializer_list<Variant> args;
        Variant expected;
        const char* error;
        const char* message;
    } cases[] = {
        {"ab", "repeat", {-1}, "", "Condition \"p_count < 0\" is true. Returned: \"\"",
         "Parameter count should be a positive number."},
        {"abc", "format", {5}, "abc", "", "Invalid type: use Array or Dictionary."},
        {"A", "ord_at", {1}, 0, "Index p_idx = 1 is out of bounds (length() = 1).", ""},
        {"A", "ord_at", {-1}, 0, "Index p_idx = -1 is out of bounds (length() = 1).", ""},
    };
    for (const auto& c : cases) {
        Variant self = c.self;
        ReportCatcher reports;
        EXPECT_EQ(vcall(self, c.method, c.args), c.expected) << c.method;
        ASSERT_EQ(reports.count(), 1u) << c.method;
        if (c.error[0]) {
            EXPECT_EQ(reports.last().error, c.error) << c.method;
            EXPECT_EQ(reports.last().message, c.message) << c.method;
        } else {
            EXPECT_EQ(reports.last().error + reports.last().message, c.message) << c.method;
        }
    }
}

TEST_F(StringMethodsTest, PathsAndValidation) {
    run_string_cases({
        {"file.tar.gz", "get_extension", {}, "gz"},
        {"a.b/c", "get_extension", {}, ""},
        {"c", "get_extension", {}, ""},
        {"file.tar.gz", "get_basename", {}, "file.tar"},
        {"a.b/c", "get_basename", {}, "a.b/c"},
        {"a/b\\c", "get_file", {}, "c"},
        {"c", "get_file", {}, "c"},
        {"a", "plus_file", {"b"}, "a/b"},
        {"a/", "plus_file", {"b"}, "a/b"},
        {"", "plus_file", {"b"}, "b"},
        {"a", "plus_file", {"/b"}, "a/b"},
        {"res://a/b.png", "get_base_dir", {}, "res://a"},
        {"res://file", "get_base_dir", {}, "res://"},
        {"/a", "get_base_dir", {}, "/"},
        {"a", "get_base_dir", {}, ""},
        {"C:/x/y", "get_base_dir", {}, "C:/x"},
        {"res://a/./b/../c", "simplify_path", {}, "res://a/c"},
        {"a//b", "simplify_path", {}, "a/b"},
        {"../a", "simplify_path", {}, "a"},
        {"/a/b/../../..", "simplify_path", {}, "/"},
        {"a\\b", "simplify_path", {}, "a/b"},
        {"/x", "is_abs_path", {}, true},
        {"C:/x", "is_abs_path", {}, true},
        {"res://x", "is_abs_path", {}, true},
        {"x/y", "is_abs_path", {}, false},
        {"", "is_abs_path", {}, false},
        {"", "is_rel_path", {}, true},
        {"_a1", "is_valid_identifier", {}, true},
        {"1a", "is_valid_identifier", {}, false},
        {"a-b", "is_valid_identifier", {}, false},
        {"", "is_valid_identifier", {}, false},
        {"é", "is_valid_identifier", {}, false},
        {"+5", "is_valid_integer", {}, true},
        {"-12", "is_valid_integer", {}, true},
        {"007", "is_valid_integer", {}, true},
        {"-", "is_valid_integer", {}, false},
        {"12a", "is_valid_integer", {}, false},
        {"", "is_valid_integer", {}, false},
        {"1.5e-3", "is_valid_float", {}, true},
        {".5", "is_valid_float", {}, true},
        {"-2", "is_valid_float", {}, true},
        {"1e", "is_valid_float", {}, true},
        {"1E5", "is_valid_float", {}, false},
        {"e5", "is_valid_float", {}, false},
        {"1.2.3", "is_valid_float", {}, false},
        {"-", "is_valid_float", {}, false},
        {"", "is_valid_float", {}, false},
        {"ff", "is_valid_hex_number", {}, true},
        {"-1A", "is_valid_hex_number", {}, true},
        {"0xff", "is_valid_hex_number", {}, false},
        {"0xff", "is_valid_hex_number", {true}, true},
        {"-0x1A", "is_valid_hex_number", {true}, true},
        {"ff", "is_valid_hex_number", {true}, false},
        {"0X1", "is_valid_hex_number", {true}, false},
        {"+0x", "is_valid_hex_number", {true}, true},
        {"#ff0000", "is_valid_html_color", {}, true},
        {"ff0000ff", "is_valid_html_color", {}, true},
        {"#fff", "is_valid_html_color", {}, false},
        {"#ff00", "is_valid_html_color", {}, false},
        {"192.168.0.1", "is_valid_ip_address", {}, true},
        {"256.1.1.1", "is_valid_ip_address", {}, false},
        {"1.2.3", "is_valid_ip_address", {}, false},
        {"::1", "is_valid_ip_address", {}, true},
        {"::ffff:1.2.3.4", "is_valid_ip_address", {}, true},
        {"12345::", "is_valid_ip_address", {}, false},
        {"a.txt", "is_valid_filename", {}, true},
        {"", "is_valid_filename", {}, false},
        {" a", "is_valid_filename", {}, false},
        {"a ", "is_valid_filename", {}, false},
        {"a.b:c@d/e%f\"g", "validate_node_name", {}, "abcdefg"},
    });
    for (const char* bad : {":", "/", "\\", "?", "*", "\"", "|", "%", "<", ">"}) {
        Variant name = String("a") + bad + "b";
        EXPECT_EQ(vcall(name, "is_valid_filename"), Variant(false)) << bad;
    }
}

TEST_F(StringMethodsTest, EscapingAndNumbers) {
    run_string_cases({
        {"a<b>&c'\"", "xml_escape", {}, "a&lt;b&gt;&amp;c'\""},
        {"&lt;&#65;&#x42;&amp;lt;", "xml_unescape", {}, "<AB&lt;"},
        {"a b/ü", "http_escape", {}, "a%20b%2F%C3%BC"},
        {"a b/ü", "percent_encode", {}, "a%20b%2f%c3%bc"},
        {"a%20b", "http_unescape", {}, "a b"},
        {"%E2%82%AC", "http_unescape", {}, String::utf8("€")},
        {"%2f", "http_unescape", {}, "2f"},
        {"%zz", "http_unescape", {}, "%zz"},
        {"a%2", "http_unescape", {}, "a%2"},
        {"%2f", "percent_decode", {}, "/"},
        {"%zz", "percent_decode", {}, "zz"},
        {"100%", "percent_decode", {}, "100%"},
        {"é%41", "percent_decode", {}, String::utf8("éA")},
        {"a\n\t\\\"", "c_escape", {}, "a\\n\\t\\\\\\\""},
        {"a\\n\\t\\\\\\\"", "c_unescape", {}, "a\n\t\\\""},
        {"\"\\\n", "json_escape", {}, "\\\"\\\\\\n"},
        {"12", "to_int", {}, 12},
        {"-12", "to_int", {}, -12},
        {"1.9", "to_int", {}, 1},
        {"a1b2", "to_int", {}, 12},
        {"--5", "to_int", {}, 5},
        {"", "to_int", {}, 0},
        {"1.5", "to_float", {}, 1.5},
        {"abc", "to_float", {}, 0.0},
        {"", "to_float", {}, 0.0},
        {"2e3", "to_float", {}, 2000.0},
        {"0.1", "to_float", {}, double(0.1f)},
        {"0xff", "hex_to_int", {}, 255},
        {"0XFF", "hex_to_int", {}, 255},
        {"-0x10", "hex_to_int", {}, -16},
        {"1,2.5,x", "split_floats", {","}, Vector<float>{1, 2.5, 0}},
        {"1,,2", "split_floats", {","}, Vector<float>{1, 0, 2}},
        {"1,,2", "split_floats", {",", false}, Vector<float>{1, 2}},
        {"1.5", "split_floats", {"."}, Vector<float>{1.5, 5}},
        {"0", "humanize_size", {0}, "0 B"},
        {"", "humanize_size", {1024}, "1024 B"},
        {"", "humanize_size", {1536}, "1.50 KiB"},
        {"", "humanize_size", {1048576}, "1024 KiB"},
        {"", "humanize_size", {1048577}, "1.00 MiB"},
        {"", "humanize_size", {-1}, "16.00 EiB"},
    });
}

TEST_F(StringMethodsTest, NumberReports) {
    struct {
        const char* self;
        const char* method;
        Variant expected;
        const char* function;
        const char* message;
    } cases[] = {
        {"9223372036854775808", "to_int", int64_t(INT64_MAX), "to_int64",
         "Cannot represent 9223372036854775808 as a 64-bit signed integer, since the value is too large."},
        {"fff", "hex_to_int", 0, "hex_to_int64", "Invalid hexadecimal notation prefix in string \"fff\"."},
        {"ff", "hex_to_int", 0, "hex_to_int64", "Invalid hexadecimal notation length in string with prefix \"ff\"."},
        {"", "hex_to_int", 0, "hex_to_int64", "Invalid hexadecimal notation length in string with prefix \"\"."},
        {"0xfg", "hex_to_int", 0, "hex_to_int64",
         "Invalid hexadecimal notation character \"g\" in string \"0xfg\"."},
    };
    for (const auto& c : cases) {
        Variant self = c.self;
        ReportCatcher reports;
        EXPECT_EQ(vcall(self, c.method), c.expected) << c.self;
        ASSERT_EQ(reports.count(), 1u) << c.self;
        EXPECT_EQ(reports.last().function, c.function) << c.self;
        EXPECT_EQ(reports.last().message, c.message) << c.self;
    }
}

TEST_F(StringMethodsTest, ByteExportsAndDigests) {
    run_string_cases({
        {"", "to_ascii", {}, PoolByteArray()},
        {"", "to_utf8", {}, PoolByteArray()},
        {"", "to_wchar", {}, PoolByteArray()},
        {"Aé", "to_ascii", {}, byte_array({65, 233})},
        {"Aé", "to_utf8", {}, byte_array({65, 195, 169})},
        {"Aé", "to_wchar", {}, byte_array({65, 0, 0, 0, 233, 0, 0, 0})},
        {"€", "to_ascii", {}, byte_array({172})},
        {"", "md5_text", {}, "d41d8cd98f00b204e9800998ecf8427e"},
        {"", "sha1_text", {}, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"", "sha256_text", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    });
    Variant s = "";
    EXPECT_EQ(vcall(s, "md5_buffer").operator PoolByteArray().size(), 16);
    EXPECT_EQ(vcall(s, "sha1_buffer").operator PoolByteArray().size(), 20);
    EXPECT_EQ(vcall(s, "sha256_buffer").operator PoolByteArray().size(), 32);
}

// With every pool record in use the byte exports cannot make their array:
// they give an empty one and copy nothing.
TEST_F(StringMethodsTest, ByteExportsWithTheMemoryPoolExhausted) {
    std::vector<PoolByteArray> hold;
    while (MemoryPool::allocs_used < MemoryPool::alloc_count) {
        PoolByteArray p;
        ASSERT_EQ(p.resize(1), OK);
        hold.push_back(p);
    }
    Variant s = "abc";
    for (const char* method : {"to_ascii", "to_utf8", "to_wchar"}) {
        ReportCatcher reports;
        EXPECT_EQ(vcall(s, method), Variant(PoolByteArray())) << method;
        EXPECT_GE(reports.count(), 1u) << method;
    }
    hold.clear();
    EXPECT_EQ(vcall(s, "to_utf8"), Variant(byte_array({'a', 'b', 'c'})));
}
