#include "game/engine/signature.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

engine::DrawSignature fresh() {
    engine::DrawSignature s;
    s.Reset();
    return s;
}

TEST(DrawSignature, WordMixesBothHalves) {
    engine::DrawSignature s = fresh();
    s.word(1);
    // Lo = (0x811c9dc5 ^ 1) · 16777619; Hi from (0x9e3779b9 + 1) · 0x85ebca6b.
    EXPECT_EQ(s.Lo, static_cast<uint32_t>((0x811c9dc5u ^ 1u) * 16777619u));
    uint32_t h = (0x9e3779b9u + 1u) * 0x85ebca6bu;
    EXPECT_EQ(s.Hi, h ^ (h >> 15));
}

TEST(DrawSignature, NumbersBoolsAndIds) {
    EXPECT_EQ(fresh().Num(-0.0), fresh().Num(0));
    EXPECT_EQ(fresh().Bool(true), fresh().Num(1));
    EXPECT_EQ(fresh().Bool(false), fresh().Num(2));
    EXPECT_EQ(fresh().ID(7), fresh().Num(7));

    engine::DrawSignature neg = fresh();
    neg.word(static_cast<uint32_t>(-5));
    EXPECT_EQ(fresh().Num(-5), neg);

    auto two_words = [](double x) {
        uint64_t bits;
        std::memcpy(&bits, &x, 8);
        engine::DrawSignature s = fresh();
        s.word(static_cast<uint32_t>(bits));
        s.word(static_cast<uint32_t>(bits >> 32));
        return s;
    };
    EXPECT_EQ(fresh().Num(0.5), two_words(0.5));
    EXPECT_EQ(fresh().Num(4294967296.0), two_words(4294967296.0));  // not wrapped to 0
    EXPECT_NE(fresh().Num(4294967296.0), fresh().Num(0));
    EXPECT_EQ(fresh().Num(NAN), two_words(NAN));
}

TEST(DrawSignature, TextsCountUtf16Units) {
    engine::DrawSignature manual = fresh();
    manual.word(3 ^ 0x5bf03fd7u);
    manual.word('a');
    manual.word('b');
    manual.word('c');
    EXPECT_EQ(fresh().Str("abc"), manual);
    EXPECT_NE(fresh().Str("abc"), fresh().Num(97).Num(98).Num(99));
    EXPECT_NE(fresh().Str(""), fresh());

    // U+1F600 counts two units and mixes its surrogate pair.
    engine::DrawSignature astral = fresh();
    astral.word(2 ^ 0x5bf03fd7u);
    astral.word(0xD83D);
    astral.word(0xDE00);
    EXPECT_EQ(fresh().Str("\xF0\x9F\x98\x80"), astral);

    // An undecodable byte counts one unit, as U+FFFD.
    engine::DrawSignature bad = fresh();
    bad.word(1 ^ 0x5bf03fd7u);
    bad.word(0xFFFD);
    EXPECT_EQ(fresh().Str("\xff"), bad);
}

} // namespace
