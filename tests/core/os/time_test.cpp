#include <gtest/gtest.h>

#include <cinttypes>
#include <string>

#include "core/array.h"
#include "core/os/time.h"
#include "core/variant.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

using orvik::test::U;

// The singleton registers its class on creation, which needs the name table.
Time& T() {
    ensure_variant_setup();
    return *Time::get_singleton();
}

int64_t unix_of(int64_t y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    Time::DateTime dt;
    dt.year = y;
    dt.month = m;
    dt.day = d;
    dt.hour = hh;
    dt.minute = mm;
    dt.second = ss;
    return T().unix_time_from_datetime(dt);
}

} // namespace

TEST(Time, UnixTimeToDateAndBack) {
    struct Case {
        int64_t t;
        int64_t year;
        int month, day, weekday, hour, minute, second;
    } cases[] = {
        {0, 1970, 1, 1, 4, 0, 0, 0},
        {-1, 1969, 12, 31, 3, 23, 59, 59},
        {86400, 1970, 1, 2, 5, 0, 0, 0},
        {1700000000, 2023, 11, 14, 2, 22, 13, 20},
        {951782400, 2000, 2, 29, 2, 0, 0, 0},
        {-62135596800, 1, 1, 1, 1, 0, 0, 0},
        {-62135596801, 0, 12, 31, 0, 23, 59, 59},
        {253402300799, 9999, 12, 31, 5, 23, 59, 59},
    };
    for (const Case& c : cases) {
        Time::DateTime dt = T().datetime_from_unix_time(c.t);
        EXPECT_EQ(dt.year, c.year) << c.t;
        EXPECT_EQ(dt.month, c.month) << c.t;
        EXPECT_EQ(dt.day, c.day) << c.t;
        EXPECT_EQ(dt.weekday, c.weekday) << c.t;
        EXPECT_EQ(dt.hour, c.hour) << c.t;
        EXPECT_EQ(dt.minute, c.minute) << c.t;
        EXPECT_EQ(dt.second, c.second) << c.t;
        EXPECT_EQ(unix_of(dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second), c.t);
    }
    EXPECT_EQ(unix_of(1900, 3, 1) - unix_of(1900, 2, 28), 86400);
    EXPECT_EQ(unix_of(1, 1, 1) - unix_of(0, 1, 1), 366 * 86400);
}

TEST(Time, AgreesWithPythonAcrossYearsOneToNineThousand) {
    TempDir dir;
    // Python's datetime names the date, weekday and ISO text of one instant
    // per step over the whole range it supports.
    dir.write("gen.py", "import datetime, sys\n"
                        "epoch = datetime.datetime(1970, 1, 1)\n"
                        "lo = int((datetime.datetime(1, 1, 1) - epoch).total_seconds())\n"
                        "hi = int((datetime.datetime(9999, 12, 31, 23, 59, 59) - epoch).total_seconds())\n"
                        "out = open(sys.argv[1], 'w')\n"
                        "step = (hi - lo) // 4000 + 7919\n"
                        "for t in list(range(lo, hi, step)) + [hi]:\n"
                        "    d = epoch + datetime.timedelta(seconds=t)\n"
                        "    out.write('%d %s %d\\n' % (t, d.isoformat(), d.isoweekday() % 7))\n");
    auto table = dir / "table.txt";
    ASSERT_EQ(run_command("/usr/bin/python3 " + (dir / "gen.py").string() + " " + table.string()), 0);
    std::string text = read_file(table);
    size_t pos = 0;
    int rows = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        long long t;
        char iso[64];
        int weekday;
        ASSERT_EQ(sscanf(line.c_str(), "%lld %63s %d", &t, iso, &weekday), 3);
        ASSERT_EQ(U(T().get_datetime_string_from_unix_time(t)), iso) << t;
        ASSERT_EQ(T().date_from_unix_time(t).weekday, weekday) << t;
        ASSERT_EQ(T().get_unix_time_from_datetime_string(String(iso)), t) << iso;
        rows++;
    }
    EXPECT_GT(rows, 3000);
}

TEST(Time, AgreesWithDateForASample) {
    TempDir dir;
    for (long long t : {-12219292800LL, 0LL, 1234567890LL, 4102444800LL}) {
        ASSERT_EQ(
            run_command("date -u -d @" + std::to_string(t) + " +%Y-%m-%dT%H:%M:%S > " + (dir / "d").string()),
            0);
        std::string expected = read_file(dir / "d");
        expected.pop_back();
        EXPECT_EQ(U(T().get_datetime_string_from_unix_time(t)), expected);
    }
}

TEST(Time, HugeValuesNeitherHangNorOverflow) {
    ReportCatcher catcher;
    Time::DateTime far = T().datetime_from_unix_time(INT64_MAX);
    EXPECT_EQ(far.year, 292277026596);
    EXPECT_EQ(T().datetime_from_unix_time(INT64_MIN).year, -292277022657);
    EXPECT_EQ(unix_of(far.year, far.month, far.day, far.hour, far.minute, far.second), INT64_MAX);
    EXPECT_EQ(unix_of(INT64_MAX, 12, 31), 0) << "a year whose time does not fit is an error";
    EXPECT_TRUE(catcher.has_message_containing("outside the 64-bit"));
    EXPECT_EQ(U(T().get_datetime_string_from_unix_time(-62167219201)), "-001-12-31T23:59:59");
    EXPECT_EQ(U(T().get_date_string_from_unix_time(253402300800)), "10000-01-01");
}

TEST(Time, TextForms) {
    EXPECT_EQ(U(T().get_datetime_string_from_unix_time(0)), "1970-01-01T00:00:00");
    EXPECT_EQ(U(T().get_datetime_string_from_unix_time(0, true)), "1970-01-01 00:00:00");
    EXPECT_EQ(U(T().get_date_string_from_unix_time(-1)), "1969-12-31");
    EXPECT_EQ(U(T().get_time_string_from_unix_time(-1)), "23:59:59");
    EXPECT_EQ(U(T().get_offset_string_from_offset_minutes(0)), "+00:00");
    EXPECT_EQ(U(T().get_offset_string_from_offset_minutes(-330)), "-05:30");
    EXPECT_EQ(U(T().get_offset_string_from_offset_minutes(90)), "+01:30");
    EXPECT_EQ(U(T().get_offset_string_from_offset_minutes(6000)), "+100:00");
}

TEST(Time, ParsingDateTimeTexts) {
    const int64_t leap_day = 951782400;
    struct Case {
        const char* text;
        int64_t expected;
    } cases[] = {
        {"2000-02-29T00:00:00", leap_day},
        {"2000-02-29 00:00:00", leap_day},
        {"2000-02-29", leap_day},
        {"12:00:00", 43200},
        {"hello", 0},
        {"T12:00:00", 43200},
        {"2000-02", -1},
        {"2000-13-01", 0},
    };
    for (const Case& c : cases) {
        ReportCatcher catcher;
        EXPECT_EQ(T().get_unix_time_from_datetime_string(c.text), c.expected) << c.text;
    }

    bool err = true;
    Time::DateTime dt = T().datetime_from_string("-0001-12-31", &err);
    EXPECT_FALSE(err);
    EXPECT_EQ(dt.year, -1);
    EXPECT_EQ(dt.month, 12);
    EXPECT_EQ(dt.day, 31);
    EXPECT_EQ(dt.weekday, 5);

    // An unchecked month never indexes past the month table.
    dt = T().datetime_from_string("2000-77-40", &err);
    EXPECT_FALSE(err);
    EXPECT_GE(dt.weekday, 0);
    EXPECT_LE(dt.weekday, 6);
}

TEST(Time, RecordValidationReportsTheFirstBadValue) {
    struct Case {
        int month, day, hour, minute, second;
        const char* message;
    } cases[] = {
        {0, 1, 0, 0, 0, "months are 1-indexed"},
        {-1, 1, 0, 0, 0, "Invalid month value of: -1."},
        {13, 1, 0, 0, 0, "See the Time.Month enum"},
        {1, 1, 24, 0, 0, "Invalid hour value of: 24."},
        {1, 1, 0, 60, 0, "Invalid minute value of: 60."},
        {1, 1, 0, 0, 60, "leap seconds are not supported"},
        {1, 0, 0, 0, 0, "days are 1-indexed"},
        {2, 29, 0, 0, 0, "larger than the maximum for this month, 28."},
    };
    for (const Case& c : cases) {
        ReportCatcher catcher;
        Time::DateTime dt;
        dt.year = 2001;
        dt.month = c.month;
        dt.day = c.day;
        dt.hour = c.hour;
        dt.minute = c.minute;
        dt.second = c.second;
        EXPECT_EQ(T().unix_time_from_datetime(dt), 0);
        EXPECT_EQ(U(T().string_from_datetime(dt, false)), "");
        EXPECT_TRUE(catcher.has_message_containing(c.message)) << c.message;
    }
    Time::DateTime one_hour;
    one_hour.hour = 1;
    EXPECT_EQ(T().unix_time_from_datetime(one_hour), 3600);
}

TEST(Time, DictionaryForms) {
    Dictionary d = T().get_datetime_dict_from_unix_time(1700000000);
    Array keys = d.keys();
    const char* order[] = {"year", "month", "day", "weekday", "hour", "minute", "second"};
    ASSERT_EQ(keys.size(), 7);
    for (int i = 0; i < 7; i++) EXPECT_EQ(U(String(keys[i])), order[i]);
    EXPECT_EQ(int64_t(d["year"]), 2023);
    EXPECT_EQ(int64_t(d["weekday"]), 2);

    Dictionary leap;
    leap["year"] = 2000;
    leap["month"] = 2;
    leap["day"] = 29;
    EXPECT_EQ(T().get_unix_time_from_datetime_dict(leap), 951782400);
    EXPECT_EQ(U(T().get_datetime_string_from_datetime_dict(leap, true)), "2000-02-29 00:00:00");

    ReportCatcher catcher;
    EXPECT_EQ(T().get_unix_time_from_datetime_dict(Dictionary()), 0);
    EXPECT_TRUE(catcher.has_message_containing("Dictionary is empty"));

    Dictionary parsed = T().get_datetime_dict_from_datetime_string("-0001-12-31", false);
    EXPECT_FALSE(parsed.has("weekday"));
    EXPECT_EQ(int64_t(parsed["year"]), -1);
    Array with_weekday = T().get_datetime_dict_from_datetime_string("2000-02-29", true).keys();
    EXPECT_EQ(U(String(with_weekday[3])), "weekday");
    EXPECT_TRUE(T().get_datetime_dict_from_datetime_string("2000-02", true).empty());
}
