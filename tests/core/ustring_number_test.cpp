#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "core/translation.h"
#include "core/ustring.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_names_setup.h"
#include "tests/core/string_printer.h"
#include "tests/support/temp_dir.h"

using orvik::test::items;
using orvik::test::ReportCatcher;

namespace {

TEST(StringNumberParse, DecimalIntegers) {
    struct Case {
        const char* text;
        int64_t want;
    };
    const Case cases[] = {
        {"123", 123}, {"12.9", 12}, {".5", 0},   {"1,000", 1000},          {"0x1F", 1},
        {"a-5", -5},  {"--5", 5},   {"5-3", 53}, {"", 0},                   {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
    };
    ReportCatcher catcher;
    for (const Case& c : cases) {
        EXPECT_EQ(String(c.text).to_int(), c.want) << c.text;
        EXPECT_EQ(String(c.text).to_int64(), c.want) << c.text;
    }
    EXPECT_EQ(catcher.count(), 0u);
    EXPECT_EQ(String("9223372036854775807").to_int64(), INT64_MAX);
    EXPECT_EQ(String("-9223372036854775808").to_int64(), INT64_MIN);
    EXPECT_EQ(catcher.count(), 0u);
}

TEST(StringNumberParse, DecimalOverflowSaturatesWithAReport) {
    ReportCatcher catcher;
    EXPECT_EQ(String("2147483648").to_int(), INT32_MAX);
    EXPECT_EQ(catcher.last().error, "Condition \"overflow\" is true. Returned: sign == 1 ? (2147483647) : (-2147483647-1)");
    EXPECT_EQ(catcher.last().message,
              "Cannot represent 2147483648 as a 32-bit signed integer, since the value is too large.");
    EXPECT_EQ(catcher.last().function, "to_int");
    EXPECT_EQ(String("-2147483649").to_int(), INT32_MIN);
    EXPECT_EQ(catcher.last().message,
              "Cannot represent -2147483649 as a 32-bit signed integer, since the value is too small.");
    EXPECT_EQ(String("9223372036854775808").to_int64(), INT64_MAX);
    EXPECT_EQ(catcher.last().error,
              "Condition \"overflow\" is true. Returned: sign == 1 ? (9223372036854775807L) : (-9223372036854775807L-1)");
    EXPECT_EQ(catcher.last().function, "to_int64");
    EXPECT_EQ(String("-99999999999999999999").to_int64(), INT64_MIN);
    EXPECT_EQ(catcher.count(), 4u);
}

TEST(StringNumberParse, StaticDecimalForms) {
    EXPECT_EQ(String::to_int("12 34"), 1234);
    EXPECT_EQ(String::to_int("12a3"), 12);
    EXPECT_EQ(String::to_int("42.7", -1), 42);
    EXPECT_EQ(String::to_int("-7-", 3), -7);
    EXPECT_EQ(String::to_int(".5"), 0);
    EXPECT_EQ(String::to_int("123456", 2), 12);
    EXPECT_EQ(String::to_int("-2147483648"), INT32_MIN);

    EXPECT_EQ(String::to_int(L"  -12abc"), -12);
    EXPECT_EQ(String::to_int(L"abc12"), 12);
    EXPECT_EQ(String::to_int(L"-x5"), 0);
    EXPECT_EQ(String::to_int(L"+7"), 7);
    EXPECT_EQ(String::to_int(L"12345", 2), 12);
    EXPECT_EQ(String::to_int(L"12345", 0), 0);
    EXPECT_EQ(String::to_int(L"-"), 0);
    EXPECT_EQ(String::to_int(L"-9223372036854775808"), INT64_MIN);

    ReportCatcher catcher;
    EXPECT_EQ(String::to_int(L"9223372036854775808"), INT64_MAX);
    EXPECT_EQ(catcher.last().error,
              "Method failed. Returning: sign == 1 ? (9223372036854775807L) : (-9223372036854775807L-1)");
    EXPECT_EQ(catcher.last().message,
              "Cannot represent 9223372036854775808 as a 64-bit signed integer, since the value is too large.");
    EXPECT_EQ(String::to_int("99999999999x", 5), 99999);
    EXPECT_EQ(String::to_int("99999999999x"), INT32_MAX);
    EXPECT_EQ(catcher.last().message,
              "Cannot represent 99999999999x as a 32-bit signed integer, since the value is too large.");
}

TEST(StringNumberParse, HexadecimalAndBinary) {
    ReportCatcher catcher;
    EXPECT_EQ(String("ff").hex_to_int64(false), 255);
    EXPECT_EQ(String("0xFF").hex_to_int64(true), 255);
    EXPECT_EQ(String("0XFF").hex_to_int64(true), 255);
    EXPECT_EQ(String("-0x10").hex_to_int64(true), -16);
    EXPECT_EQ(String("-0x").hex_to_int64(true), 0);
    EXPECT_EQ(String("-").hex_to_int64(false), 0);
    EXPECT_EQ(String("0x7FFFFFFF").hex_to_int(true), INT32_MAX);
    EXPECT_EQ(String("-0x80000000").hex_to_int(true), INT32_MIN);
    EXPECT_EQ(String("-0x8000000000000000").hex_to_int64(true), INT64_MIN);
    EXPECT_EQ(String("0b101").bin_to_int64(true), 5);
    EXPECT_EQ(String("101").bin_to_int64(false), 5);
    EXPECT_EQ(String("-0b1" + String("0").pad_zeros(63)).bin_to_int64(true), INT64_MIN);
    EXPECT_EQ(catcher.count(), 0u);

    struct Failure {
        int64_t got;
        int64_t want;
        const char* function;
        const char* error;
        const char* message;
    };
    const Failure failures[] = {
        {String("0x").hex_to_int64(true), 0, "hex_to_int64", "Condition \"p_with_prefix ? len < 3 : len == 0\" is true. Returned: 0",
         "Invalid hexadecimal notation length in string with prefix \"0x\"."},
        {String("").hex_to_int64(false), 0, "hex_to_int64", "Condition \"p_with_prefix ? len < 3 : len == 0\" is true. Returned: 0",
         "Invalid hexadecimal notation length in string without prefix \"\"."},
        {String("12F").hex_to_int64(true), 0, "hex_to_int64",
         "Condition \"s[0] != '0' || (((s[1]) >= 'A' && (s[1]) <= 'Z') ? ((s[1]) + ('a' - 'A')) : (s[1])) != 'x'\" is true. Returned: 0",
         "Invalid hexadecimal notation prefix in string \"12F\"."},
        {String("+0x1").hex_to_int(true), 0, "hex_to_int", nullptr, "Invalid hexadecimal notation prefix in string \"+0x1\"."},
        {String("0xG1").hex_to_int64(true), 0, "hex_to_int64", "Method failed. Returning: 0",
         "Invalid hexadecimal notation character \"G\" in string \"0xG1\"."},
        {String("+1").hex_to_int64(false), 0, "hex_to_int64", nullptr,
         "Invalid hexadecimal notation character \"+\" in string \"+1\"."},
        {String("0x80000000").hex_to_int(true), INT32_MAX, "hex_to_int",
         "Condition \"overflow\" is true. Returned: sign == 1 ? (2147483647) : (-2147483647-1)",
         "Cannot represent 0x80000000 as a 32-bit signed integer, since the value is too large."},
        {String("-0x80000001").hex_to_int(true), INT32_MIN, "hex_to_int", nullptr,
         "Cannot represent -0x80000001 as a 32-bit signed integer, since the value is too small."},
        {String("0b102").bin_to_int64(true), 0, "bin_to_int64", nullptr,
         "Invalid binary notation character \"2\" in string \"0b102\"."},
        {String("0x1").bin_to_int64(true), 0, "bin_to_int64", nullptr, "Invalid binary notation prefix in string \"0x1\"."},
        {String("1" + String("0").pad_zeros(63)).bin_to_int64(false), INT64_MAX, "bin_to_int64",
         "Condition \"overflow\" is true. Returned: sign == 1 ? (9223372036854775807L) : (-9223372036854775807L-1)", nullptr},
    };
    ASSERT_EQ(catcher.count(), ARRAY_SIZE(failures));
    for (size_t i = 0; i < ARRAY_SIZE(failures); i++) {
        const Failure& f = failures[i];
        const orvik::test::Report& r = catcher.reports()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(f.got, f.want);
        EXPECT_EQ(r.function, f.function);
        if (f.error) {
            EXPECT_EQ(r.error, f.error);
        }
        if (f.message) {
            EXPECT_EQ(r.message, f.message);
        }
    }
}

TEST(StringNumberParse, DecimalScanner) {
    struct Case {
        const wchar_t* text;
        double want;
        int end;
    };
    const Case cases[] = {
        {L"  3.25xyz", 3.25, 6}, {L"1e3", 1000, 3},  {L"1E3", 1000, 3}, {L"1.5e", 1.5, 3}, {L"1.5e+", 1.5, 3},
        {L"1.5e-x", 1.5, 3},     {L".", 0, 0},       {L"\n7", 7, 2},    {L"\r7", 0, 0},    {L"+.5", 0.5, 3},
        {L"0.000000000000000000001234", 1.234e-21, 26}, {L"12345678901234567890", 12345678901234567000.0, 20},
        {L"2.5E-3", 0.0025, 6},
    };
    for (const Case& c : cases) {
        const CharType* end = nullptr;
        EXPECT_EQ(built_in_strtod(c.text, &end), c.want) << String(c.text);
        EXPECT_EQ(end - c.text, c.end) << String(c.text);
    }
    const CharType* end = nullptr;
    double neg_zero = built_in_strtod(L"-", &end);
    EXPECT_EQ(neg_zero, 0.0);
    EXPECT_TRUE(std::signbit(neg_zero));
    EXPECT_EQ(*end, '-');
    EXPECT_EQ(String::to_double("0.25"), 0.25);
    EXPECT_EQ(String("-1.5").to_double(), -1.5);
    EXPECT_EQ(String("0.1").to_float(), 0.1f);
    EXPECT_EQ(String().to_double(), 0.0);
}

TEST(StringNumberParse, HugeExponentsSaturateWithAWarning) {
    ReportCatcher catcher;
    EXPECT_EQ(built_in_strtod(L"1e600"), INFINITY);
    EXPECT_EQ(built_in_strtod(L"1e-600"), 0.0);
    // More digits than any 32-bit accumulator holds: saturated, never wrapped.
    EXPECT_EQ(built_in_strtod(L"1e99999999999999999999"), INFINITY);
    EXPECT_EQ(built_in_strtod(L"1e-4294967296"), 0.0);
    EXPECT_EQ(built_in_strtod("1e4294967297"), INFINITY);
    ASSERT_EQ(catcher.count(), 5u);
    EXPECT_EQ(catcher.last().error, "Exponent too high");
    EXPECT_EQ(catcher.last().type, ERR_HANDLER_WARNING);
    EXPECT_EQ(catcher.last().function, "built_in_strtod");
}

TEST(StringNumberParse, Checks) {
    struct Case {
        const char* text;
        bool numeric, integer, flt, hex_prefixed, hex_plain;
    };
    const Case cases[] = {
        {"-12", true, true, true, false, true},   {"-", true, false, false, false, false},
        {"1.5", false, false, true, false, false}, {"+1", false, true, true, false, true},
        {"+", false, false, false, false, false},  {"5", true, true, true, false, true},
        {"0x1f", false, false, false, true, false}, {"0X1f", false, false, false, false, false},
        {"-0x", false, false, false, true, false}, {"abc", false, false, false, false, true},
        {"1e", false, false, true, false, true},   {"1e-5", false, false, true, false, false},
        {"1E5", false, false, false, false, true}, {".", false, false, false, false, false},
        {"-.5", false, false, true, false, false}, {"1e5.0", false, false, false, false, false},
        {"1.2.3", false, false, false, false, false}, {"e5", false, false, false, false, true},
        {"", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        String s = c.text;
        EXPECT_EQ(s.is_numeric(), c.numeric) << c.text;
        EXPECT_EQ(s.is_valid_integer(), c.integer) << c.text;
        EXPECT_EQ(s.is_valid_float(), c.flt) << c.text;
        EXPECT_EQ(s.is_valid_hex_number(true), c.hex_prefixed) << c.text;
        EXPECT_EQ(s.is_valid_hex_number(false), c.hex_plain) << c.text;
    }
}

TEST(StringNumberParse, SplittingIntoNumbers) {
    EXPECT_EQ(items(String("1,2,,3").split_ints(",", false)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(items(String("1,2,,3").split_ints(",", true)), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(items(String("7").split_ints("", true)), (std::vector<int>{7}));
    EXPECT_EQ(items(String("4294967297").split_ints(",", true)), (std::vector<int>{1})); // low 32 bits
    EXPECT_EQ(items(String("1--2").split_floats("-", true)), (std::vector<float>{1, -2, 2}));
    EXPECT_EQ(items(String("1,,2").split_floats(",", true)), (std::vector<float>{1, 0, 2}));
    EXPECT_EQ(items(String("0.5;1.5 2").split_floats_mk({";", " "}, true)), (std::vector<float>{0.5f, 1.5f, 2}));
    EXPECT_EQ(items(String("1;2 3").split_ints_mk({" ", ";"}, true)), (std::vector<int>{1, 2, 3}));
}

TEST(StringNumberParse, EmptyKeysOfTheSeveralKeyFormsAreIgnored) {
    EXPECT_EQ(items(String("1;2").split_ints_mk({"", ";"}, true)), (std::vector<int>{1, 2}));
    EXPECT_EQ(items(String("1;2").split_floats_mk({";", ""}, true)), (std::vector<float>{1, 2}));
    EXPECT_EQ(items(String("12").split_ints_mk({""}, true)), (std::vector<int>{12}));
}

// --- Formatting -------------------------------------------------------------------

std::string printf_form(const char* p_format, double p_value) {
    char buf[512];
    snprintf(buf, sizeof(buf), p_format, p_value);
    return buf;
}

std::string trimmed(std::string p_text) {
    if (p_text.find('.') == std::string::npos) return p_text;
    while (p_text.size() > 1 && p_text.back() == '0') p_text.pop_back();
    if (p_text.size() > 1 && p_text.back() == '.') p_text.pop_back();
    return p_text;
}

TEST(StringNumberFormat, Num) {
    EXPECT_EQ(String::num(3.14159, 2), "3.14");
    EXPECT_EQ(String::num(2.0, 2), "2");
    EXPECT_EQ(String::num(1.5, 3), "1.5");
    EXPECT_EQ(String::num(100.0, 0), "100");
    EXPECT_EQ(String::num(100.0), "100");
    EXPECT_EQ(String::num(0.1), "0.1");
    EXPECT_EQ(String::num(1e-7), "0");
    EXPECT_EQ(String::num(-1e-7), "-0");
    EXPECT_EQ(String::num(1.23456789, 20), String(printf_form("%.16lf", 1.23456789).c_str()));
    EXPECT_EQ(String::num(NAN), "nan");
    EXPECT_EQ(String::num(-NAN), "nan");
    EXPECT_EQ(String::num(INFINITY), "inf");
    EXPECT_EQ(String::num(-INFINITY), "-inf");
    EXPECT_EQ(String::num(1e300).length(), 255); // cut at the buffer
    EXPECT_EQ(rtos(2.5), "2.5");
    // Ties on the exact binary value go to the even neighbour, as in the C library.
    EXPECT_EQ(String::num(0.5, 0), "0");
    EXPECT_EQ(String::num(1.5, 0), "2");
    EXPECT_EQ(String::num(2.5, 0), "2");
    EXPECT_EQ(String::num(0.125, 2), "0.12");
    EXPECT_EQ(String::num(0.375, 2), "0.38");
    EXPECT_EQ(String::num(1e19, 0), "10000000000000000000");
    EXPECT_EQ(String::num(-0.0), "-0");
    EXPECT_EQ(String::num(1e-320, 16), "0");
    EXPECT_EQ(String::num(123456789.123456789, 16), String(printf_form("%.16lf", 123456789.123456789).c_str()));

    // The C library is the reference for every other value.
    std::mt19937_64 rng(99);
    for (int i = 0; i < 20000; i++) {
        double v = (i % 3 == 0) ? double(int64_t(rng() % 4000001) - 2000000) / 1024.0 // exact ties are common
                                : std::ldexp(double(int64_t(rng() >> 11)) - double(1ll << 52), int(rng() % 120) - 90);
        int decimals = int(rng() % 18) - 1;
        std::string want = decimals < 0 ? printf_form("%lf", v) : printf_form(("%." + std::to_string(std::min(decimals, 16)) + "lf").c_str(), v);
        ASSERT_EQ(String::num(v, decimals), String(trimmed(want).c_str())) << v << " " << decimals;
    }
}

TEST(StringNumberFormat, Scientific) {
    EXPECT_EQ(String::num_scientific(100000.0), "100000");
    EXPECT_EQ(String::num_scientific(1000000.0), "1e+06");
    EXPECT_EQ(String::num_scientific(1234567.0), "1.23457e+06");
    EXPECT_EQ(String::num_scientific(0.0001), "0.0001");
    EXPECT_EQ(String::num_scientific(-NAN), "nan");
    EXPECT_EQ(rtoss(INFINITY), "inf");
}

TEST(StringNumberFormat, Real) {
    EXPECT_EQ(String::num_real(3.14159265), "3.141593");
    EXPECT_EQ(String::num_real(2.5), "2.5");
    EXPECT_EQ(String::num_real(0.9999999), "1.000000");
    EXPECT_EQ(String::num_real(7.0), "7.0");
    EXPECT_EQ(String::num_real(-0.0), "0.0");
    EXPECT_EQ(String::num_real(-1.25), "-1.25");
    EXPECT_EQ(String::num_real(0.0), "0.0");
}

TEST(StringNumberFormat, IntegersInABase) {
    EXPECT_EQ(String::num_int64(255, 16, true), "FF");
    EXPECT_EQ(String::num_int64(255, 16, false), "ff");
    EXPECT_EQ(String::num_int64(-255, 16, false), "-ff");
    EXPECT_EQ(String::num_int64(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(String::num_int64(INT64_MIN, 2), "-1" + String("0").pad_zeros(63));
    EXPECT_EQ(String::num_int64(0), "0");
    EXPECT_EQ(String::num_int64(35, 36), "z");
    EXPECT_EQ(String::num_uint64(UINT64_MAX, 16), "ffffffffffffffff");
    EXPECT_EQ(itos(-42), "-42");
    EXPECT_EQ(uitos(UINT64_MAX), "18446744073709551615");
    char buf[32];
    std::mt19937_64 rng(1);
    for (int i = 0; i < 1000; i++) {
        int64_t v = int64_t(rng()) >> (rng() % 64);
        snprintf(buf, sizeof(buf), "%lld", static_cast<long long>(v));
        ASSERT_EQ(itos(v), buf);
    }
}

TEST(StringNumberFormat, BasesOutsideTwoToThirtySixAreRefused) {
    ReportCatcher catcher;
    EXPECT_EQ(String::num_int64(10, 0), "");
    EXPECT_EQ(String::num_int64(10, 1), "");
    EXPECT_EQ(String::num_uint64(10, 37), "");
    EXPECT_EQ(String::num_int64(10, -16), "");
    EXPECT_EQ(catcher.count(), 4u);
}

TEST(StringNumberFormat, PaddingAndSizes) {
    EXPECT_EQ(String("1.5").pad_decimals(3), "1.500");
    EXPECT_EQ(String("1.5678").pad_decimals(2), "1.56");
    EXPECT_EQ(String("7").pad_decimals(2), "7.00");
    EXPECT_EQ(String("7.9").pad_decimals(0), "7");
    EXPECT_EQ(String("7").pad_decimals(0), "7");
    EXPECT_EQ(String("5").pad_zeros(3), "005");
    EXPECT_EQ(String("-5.25").pad_zeros(3), "-005.25");
    EXPECT_EQ(String("1234").pad_zeros(2), "1234");
    EXPECT_EQ(String(".5").pad_zeros(3), ".5");
    EXPECT_EQ(String("abc").pad_zeros(3), "abc");

    ReportCatcher catcher;
    EXPECT_EQ(String("1").pad_decimals(0x7FFFFFFF), "1"); // refused in one step, not looped
    EXPECT_EQ(String("1").pad_zeros(0x7FFFFFFF), "1");
    EXPECT_EQ(catcher.count(), 2u);

    struct Case {
        uint64_t size;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 B"},           {1023, "1023 B"},         {1024, "1024 B"},       {1025, "1.00 KiB"},
        {1536, "1.50 KiB"},   {150000, "146.4 KiB"},    {1048576, "1024 KiB"},  {1048577, "1.00 MiB"},
        {UINT64_MAX, "16.00 EiB"},
    };
    for (const Case& c : cases) EXPECT_EQ(String::humanize_size(c.size), c.text);
}

TEST(StringNumberFormat, HumanizedUnitsFollowTheTranslationServer) {
    orvik::test::ensure_string_names();
    TranslationServer ts;
    Ref<Translation> tool;
    tool = Ref<ContextTranslation>(memnew(ContextTranslation));
    tool->add_context_message("KiB", "Kio", "");
    ts.set_tool_translation(tool);
    EXPECT_EQ(String::humanize_size(1536), "1.50 Kio");
    EXPECT_EQ(String::humanize_size(10), "10 B");
    ts.set_tool_translation(Ref<Translation>());
}

} // namespace
