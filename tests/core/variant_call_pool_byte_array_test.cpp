// The conversions of PoolByteArray (subarray, text, hex, compression) and
// PoolStringArray.join, called by name. Real tools make and read the
// compressed data.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/io/compression.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_methods_setup.h"
#include "tests/support/temp_dir.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::vcall_on;

class PoolByteArrayMethodsTest : public orvik::test::VariantMethodsTestBase {};

Variant byte_array(const std::vector<uint8_t>& p_bytes) {
    PoolVector<uint8_t> v;
    v.resize(int(p_bytes.size()));
    PoolVector<uint8_t>::Write w = v.write();
    for (size_t i = 0; i < p_bytes.size(); i++) w[int(i)] = p_bytes[i];
    return v;
}

Variant byte_array(const std::string& p_bytes) {
    return byte_array(std::vector<uint8_t>(p_bytes.begin(), p_bytes.end()));
}

std::vector<uint8_t> bytes_of(const Variant& p_value) {
    EXPECT_EQ(p_value.get_type(), Variant::POOL_BYTE_ARRAY);
    const PoolVector<uint8_t> v = p_value;
    std::vector<uint8_t> out(size_t(v.size()));
    for (int i = 0; i < v.size(); i++) out[size_t(i)] = v[i];
    return out;
}

// Text with repeats at many distances, so every mode has work to do.
std::string sample_text(size_t p_size) {
    std::string out;
    uint32_t x = 7;
    while (out.size() < p_size) {
        x = x * 1103515245u + 12345u;
        out += "word" + std::to_string((x >> 16) % 97) + (x & 1 ? " " : ", ");
    }
    out.resize(p_size);
    return out;
}

} // namespace

TEST_F(PoolByteArrayMethodsTest, SubarrayCountsNegativeIndicesFromTheEnd) {
    const Variant five = byte_array(std::vector<uint8_t>{10, 11, 12, 13, 14});
    struct {
        int from, to;
        std::vector<uint8_t> expected;
        const char* error; // null: no report
    } cases[] = {
        {0, 4, {10, 11, 12, 13, 14}, nullptr},
        {0, -1, {10, 11, 12, 13, 14}, nullptr},
        {-3, -1, {12, 13, 14}, nullptr},
        {-1, -1, {14}, nullptr},
        {2, 2, {12}, nullptr},
        {1, 0, {}, nullptr},
        {-6, 0, {}, "Index p_from = -1 is out of bounds (size() = 5)."},
        {0, 5, {}, "Index p_to = 5 is out of bounds (size() = 5)."},
        {3, 1, {}, "Condition \"p_size < 0\" is true. Returned: ERR_INVALID_PARAMETER"},
    };
    for (const auto& c : cases) {
        ReportCatcher reports;
        EXPECT_EQ(bytes_of(vcall_on(five, "subarray", {c.from, c.to})), c.expected) << c.from << ".." << c.to;
        if (c.error) {
            ASSERT_EQ(reports.count(), 1u) << c.from << ".." << c.to;
            EXPECT_EQ(reports.last().error, c.error);
        } else {
            EXPECT_EQ(reports.count(), 0u) << c.from << ".." << c.to;
        }
    }
    ReportCatcher reports;
    EXPECT_TRUE(bytes_of(vcall_on(Variant(PoolVector<uint8_t>()), "subarray", {0, 0})).empty());
    EXPECT_EQ(reports.last().error, "Index p_from = 0 is out of bounds (size() = 0).");

    // The copy is the caller's own.
    Variant copy = vcall_on(five, "subarray", {0, -1});
    orvik::test::vcall(copy, "set", {0, 99});
    EXPECT_EQ(bytes_of(five)[0], 10);
}

TEST_F(PoolByteArrayMethodsTest, TextAndHex) {
    EXPECT_EQ(vcall_on(byte_array(std::vector<uint8_t>{72, 105, 0, 33}), "get_string_from_ascii"), Variant("Hi"));
    const String high = vcall_on(byte_array(std::vector<uint8_t>{0xE9}), "get_string_from_ascii");
    ASSERT_EQ(high.length(), 1);
    EXPECT_EQ(int(high[0]), -23);
    EXPECT_EQ(vcall_on(byte_array(std::vector<uint8_t>{0xEF, 0xBB, 0xBF, 0x61}), "get_string_from_utf8"), Variant("a"));
    const String e = vcall_on(byte_array(std::vector<uint8_t>{0xC3, 0xA9}), "get_string_from_utf8");
    ASSERT_EQ(e.length(), 1);
    EXPECT_EQ(int(e[0]), 0xE9);
    EXPECT_EQ(vcall_on(byte_array(std::vector<uint8_t>{'a', '\r', '\n'}), "get_string_from_utf8").operator String().length(), 3);
    EXPECT_EQ(vcall_on(byte_array(std::vector<uint8_t>{0xC3, 0x28}), "get_string_from_utf8"), Variant(""));
    EXPECT_EQ(vcall_on(byte_array(std::vector<uint8_t>{0, 15, 16, 255}), "hex_encode"), Variant("000f10ff"));

    ReportCatcher reports;
    const Variant empty = PoolVector<uint8_t>();
    EXPECT_EQ(vcall_on(empty, "hex_encode"), Variant(""));
    EXPECT_EQ(vcall_on(empty, "get_string_from_ascii"), Variant(""));
    EXPECT_EQ(vcall_on(empty, "get_string_from_utf8"), Variant(""));
    EXPECT_TRUE(bytes_of(vcall_on(empty, "compress")).empty());
    EXPECT_TRUE(bytes_of(vcall_on(empty, "compress", {9})).empty());
    EXPECT_EQ(reports.count(), 0u);
}

TEST_F(PoolByteArrayMethodsTest, CompressThenDecompressGivesTheBytesBackInEveryMode) {
    for (size_t size : {size_t(1), size_t(15), size_t(16), size_t(5000)}) {
        const std::string text = sample_text(size);
        const Variant plain = byte_array(text);
        for (int mode = 0; mode <= 3; mode++) {
            const Variant packed = vcall_on(plain, "compress", {mode});
            ASSERT_FALSE(bytes_of(packed).empty()) << mode;
            const Variant back = vcall_on(packed, "decompress", {int(size), mode});
            EXPECT_EQ(bytes_of(back), bytes_of(plain)) << "mode " << mode << " size " << size;
        }
        const Variant deflated = vcall_on(plain, "compress", {1});
        EXPECT_EQ(bytes_of(vcall_on(deflated, "decompress_dynamic", {-1, 1})), bytes_of(plain));
        const Variant gzipped = vcall_on(plain, "compress", {3});
        EXPECT_EQ(bytes_of(vcall_on(gzipped, "decompress_dynamic", {int(size), 3})), bytes_of(plain));
    }
}

TEST_F(PoolByteArrayMethodsTest, DecompressFailuresGiveAnEmptyArray) {
    const Variant plain = byte_array(sample_text(3000));
    const Variant gzipped = vcall_on(plain, "compress", {3});
    struct {
        Variant self;
        const char* method;
        std::initializer_list<Variant> args;
        const char* message; // null: none of the method's own
    } cases[] = {
        {gzipped, "decompress", {0, 3}, "Decompression buffer size must be greater than zero."},
        {Variant(PoolVector<uint8_t>()), "decompress", {-5}, "Decompression buffer size must be greater than zero."},
        {Variant(PoolVector<uint8_t>()), "decompress", {10}, "Compressed buffer size must be greater than zero."},
        {gzipped, "decompress", {2999, 3}, nullptr},
        {gzipped, "decompress", {3000, 1}, nullptr},
        {gzipped, "decompress_dynamic", {-1}, "Decompression failed."},
        {gzipped, "decompress_dynamic", {2999, 3}, "Decompression failed."},
        {gzipped, "decompress_dynamic", {-1, 2}, "Decompression failed."},
        {Variant(PoolVector<uint8_t>()), "decompress_dynamic", {-1, 1}, "Decompression failed."},
        {vcall_on(gzipped, "subarray", {0, 40}), "decompress_dynamic", {-1, 3}, "Decompression failed."},
    };
    for (const auto& c : cases) {
        ReportCatcher reports;
        EXPECT_TRUE(bytes_of(vcall_on(c.self, c.method, c.args)).empty()) << c.method;
        if (c.message) {
            EXPECT_TRUE(reports.has_message_containing(c.message)) << c.method << " " << c.message;
            EXPECT_EQ(reports.last().message, c.message);
            EXPECT_EQ(reports.last().error, "Method failed.");
            EXPECT_EQ(reports.last().function, std::string("_call_PoolByteArray_") + c.method);
        }
    }
    // A mode the service does not know: its own reports, an empty result.
    ReportCatcher reports;
    EXPECT_TRUE(bytes_of(vcall_on(plain, "compress", {9})).empty());
    EXPECT_TRUE(reports.has_message_containing("Size of PoolVector cannot be negative."));
    EXPECT_GE(reports.count(), 2u);
}

TEST_F(PoolByteArrayMethodsTest, ReadsAndWritesWhatTheStandardToolsDo) {
    orvik::test::TempDir dir;
    const std::string text = sample_text(70000);
    const std::string plain = dir.write("plain", text).string();
    ASSERT_EQ(orvik::test::run_command("gzip -9 -c " + plain + " > " + plain + ".gz"), 0);
    ASSERT_EQ(orvik::test::run_command("zstd -q -19 -c " + plain + " > " + plain + ".zst"), 0);
    const Variant gz = byte_array(orvik::test::read_file(plain + ".gz"));
    const Variant zst = byte_array(orvik::test::read_file(plain + ".zst"));
    const std::vector<uint8_t> want(text.begin(), text.end());
    EXPECT_EQ(bytes_of(vcall_on(gz, "decompress", {int(text.size()), 3})), want);
    EXPECT_EQ(bytes_of(vcall_on(gz, "decompress_dynamic", {-1, 3})), want);
    EXPECT_EQ(bytes_of(vcall_on(zst, "decompress", {int(text.size()), 2})), want);

    const std::vector<uint8_t> ours = bytes_of(vcall_on(byte_array(text), "compress", {3}));
    dir.write("ours.gz", std::string(ours.begin(), ours.end()));
    ASSERT_EQ(orvik::test::run_command("gzip -dc " + (dir / "ours.gz").string() + " > " + plain + ".back"), 0);
    EXPECT_EQ(orvik::test::read_file(plain + ".back"), text);
}

TEST_F(PoolByteArrayMethodsTest, JoinPutsTheDelimiterBetweenElements) {
    auto strings = [](std::initializer_list<const char*> p_items) {
        PoolVector<String> v;
        for (const char* s : p_items) v.push_back(s);
        return Variant(v);
    };
    EXPECT_EQ(vcall_on(strings({"a", "b", "c"}), "join", {", "}), Variant("a, b, c"));
    EXPECT_EQ(vcall_on(strings({}), "join", {", "}), Variant(""));
    EXPECT_EQ(vcall_on(strings({"x"}), "join", {", "}), Variant("x"));
    EXPECT_EQ(vcall_on(strings({"a", "", "b"}), "join", {","}), Variant("a,,b"));
    EXPECT_EQ(vcall_on(strings({"a", "b"}), "join", {""}), Variant("ab"));
}
