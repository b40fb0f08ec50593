#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/smaz.h"
#include "tests/support/source_paths.h"

namespace {

using SmazBytes = std::vector<uint8_t>;

SmazBytes smaz_unhex(const std::string& p_hex) {
    SmazBytes out;
    for (size_t i = 0; i + 1 < p_hex.size(); i += 2) out.push_back(uint8_t(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
    return out;
}

struct SmazVector {
    SmazBytes plain;
    SmazBytes packed;
};

// Vectors made by the npm package tsmaz (tests/core/smaz_fixtures.js).
std::vector<SmazVector> smaz_vectors() {
    std::ifstream in(orvik::test::test_data_dir() + "/core/smaz_vectors.txt");
    std::vector<SmazVector> list;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        list.push_back({smaz_unhex(line.substr(0, tab)), smaz_unhex(line.substr(tab + 1))});
    }
    return list;
}

SmazBytes smaz_run(const SmazBytes& p_in, int p_capacity, int& r_result) {
    // Guard bytes on both sides of the capacity catch any write past it.
    SmazBytes out(size_t(p_capacity) + 8, 0xAA);
    r_result = smaz_decompress(p_in.data(), int(p_in.size()), out.data(), p_capacity);
    for (size_t i = size_t(p_capacity); i < out.size(); i++) EXPECT_EQ(out[i], 0xAA) << "written past the capacity";
    out.resize(size_t(p_capacity));
    return out;
}

} // namespace

TEST(Smaz, DecodesEveryRecordedVector) {
    std::vector<SmazVector> vectors = smaz_vectors();
    ASSERT_GT(vectors.size(), 254u);
    bool seen[256] = {};
    for (const SmazVector& v : vectors) {
        int result = 0;
        SmazBytes out = smaz_run(v.packed, int(v.plain.size()), result);
        EXPECT_EQ(result, int(v.plain.size()));
        EXPECT_EQ(out, v.plain) << std::string(v.plain.begin(), v.plain.end());
        for (uint8_t b : v.packed) seen[b] = true;
    }
    // Every codebook code, including the first and last entries, was met.
    for (int code = 0; code < 254; code++) EXPECT_TRUE(seen[code]) << code;
}

TEST(Smaz, OutputThatDoesNotFitStopsAtTheLastWholeRecord) {
    // "the" (code 1) then " end"... : "the end" is 01 ab 3d.
    const SmazBytes packed = {0x01, 0xab, 0x3d};
    struct Case {
        int capacity;
        int result;
        const char* written;
    } cases[] = {
        {7, 7, "the end"}, {8, 7, "the end"}, {6, 7, "the e"}, {3, 4, "the"}, {2, 3, ""}, {0, 1, ""},
    };
    for (const Case& c : cases) {
        int result = 0;
        SmazBytes out = smaz_run(packed, c.capacity, result);
        EXPECT_EQ(result, c.result) << c.capacity;
        std::string text(c.written);
        EXPECT_EQ(std::string(out.begin(), out.begin() + long(text.size())), text) << c.capacity;
        for (size_t i = text.size(); i < out.size(); i++) EXPECT_EQ(out[i], 0xAA) << c.capacity;
    }
}

TEST(Smaz, LiteralRecordsAtTheirLimits) {
    // A run's count byte is one less than its length: 255 means 256 bytes.
    SmazBytes longest = {0xff, 0xff};
    for (int i = 0; i < 256; i++) longest.push_back(uint8_t(i));
    int result = 0;
    SmazBytes out = smaz_run(longest, 256, result);
    EXPECT_EQ(result, 256);
    EXPECT_EQ(SmazBytes(longest.begin() + 2, longest.end()), out);

    out = smaz_run({0xff, 0x00, 'q', 0xfe, 0x00}, 2, result);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(out, (SmazBytes{'q', 0x00}));

    out = smaz_run({}, 0, result);
    EXPECT_EQ(result, 0);
}

TEST(Smaz, RecordsCutShortByTheInputAreRefused) {
    const SmazBytes cases[] = {
        {0xfe},
        {0x01, 0xfe},
        {0xff},
        {0xff, 0x02, 'a', 'b'},
        {0x01, 0xff, 0xff},
    };
    for (const SmazBytes& in : cases) {
        int result = 0;
        smaz_run(in, 300, result);
        EXPECT_EQ(result, SMAZ_TRUNCATED) << in.size();
    }
}
