#include "core/os/time.h"

#include <cinttypes>
#include <cstdio>

#include "core/error_macros.h"
#include "core/os/os.h"

Time* Time::singleton = nullptr;

static constexpr int64_t SECONDS_PER_DAY = 86400;
static constexpr int64_t SECONDS_PER_HOUR = 3600;
static constexpr int64_t SECONDS_PER_MINUTE = 60;
static constexpr int64_t UNIX_EPOCH_WEEKDAY = 4; // 1970-01-01 was a Thursday

static const uint8_t MONTH_DAYS_TABLE[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

Time* Time::get_singleton() {
    if (!singleton) memnew(Time);
    return singleton;
}

Time::Time() {
    ERR_FAIL_COND_MSG(singleton, "Singleton for Time already exists.");
    singleton = this;
}

Time::~Time() {
    if (singleton == this) singleton = nullptr;
}

// --- Calendar arithmetic -------------------------------------------------------
//
// Days are counted with the era-based civil-date formulas: constant time for
// any year, no walking year by year. Intermediate values are 128-bit so that
// any 64-bit year or day count is handled without overflow; the results are
// checked to fit back in 64 bits.

static __int128 floor_div(__int128 a, __int128 b) {
    __int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
    return q;
}

bool Time::is_leap_year(int64_t p_year) {
    return (p_year % 4 == 0 && p_year % 100 != 0) || p_year % 400 == 0;
}

int Time::days_in_month(int64_t p_year, int32_t p_month) {
    if (p_month < 1 || p_month > 12) return 0;
    return MONTH_DAYS_TABLE[is_leap_year(p_year) ? 1 : 0][p_month - 1];
}

bool Time::day_number_from_date(int64_t p_year, int64_t p_month, int64_t p_day, int64_t& r_days) {
    // Months outside 1..12 carry into the year rather than index anything.
    __int128 month0 = __int128(p_month) - 1;
    __int128 y = __int128(p_year) + floor_div(month0, 12);
    __int128 m = month0 - floor_div(month0, 12) * 12 + 1;

    y -= m <= 2 ? 1 : 0;
    __int128 era = floor_div(y, 400);
    __int128 yoe = y - era * 400;                                      // [0, 399]
    __int128 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + p_day - 1; // day of the March-based year
    __int128 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    __int128 days = era * 146097 + doe - 719468;
    if (days > INT64_MAX || days < INT64_MIN) return false;
    r_days = int64_t(days);
    return true;
}

Time::DateTime Time::date_from_day_number(int64_t p_days) {
    __int128 z = __int128(p_days) + 719468;
    __int128 era = floor_div(z, 146097);
    __int128 doe = z - era * 146097;                                      // [0, 146096]
    __int128 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365; // [0, 399]
    __int128 y = yoe + era * 400;
    __int128 doy = doe - (365 * yoe + yoe / 4 - yoe / 100); // [0, 365]
    __int128 mp = (5 * doy + 2) / 153;                      // [0, 11]
    DateTime dt;
    dt.day = int32_t(doy - (153 * mp + 2) / 5 + 1);
    dt.month = int32_t(mp < 10 ? mp + 3 : mp - 9);
    dt.year = int64_t(y + (dt.month <= 2 ? 1 : 0));
    const __int128 shifted = __int128(p_days) + UNIX_EPOCH_WEEKDAY;
    dt.weekday = int32_t(shifted - floor_div(shifted, 7) * 7);
    return dt;
}

static void time_of_day(int64_t p_unix_time, Time::DateTime& r_dt) {
    int64_t c = p_unix_time % SECONDS_PER_DAY;
    if (c < 0) c += SECONDS_PER_DAY;
    r_dt.hour = int32_t(c / SECONDS_PER_HOUR);
    r_dt.minute = int32_t((c / SECONDS_PER_MINUTE) % 60);
    r_dt.second = int32_t(c % 60);
}

static int64_t day_of_unix_time(int64_t p_unix_time) {
    int64_t d = p_unix_time / SECONDS_PER_DAY;
    if (p_unix_time % SECONDS_PER_DAY < 0) d--;
    return d;
}

// --- Text forms -----------------------------------------------------------------

static String format_date(const Time::DateTime& p_dt) {
    char buf[64];
    snprintf(buf, sizeof(buf), "%04" PRId64 "-%02d-%02d", p_dt.year, p_dt.month, p_dt.day);
    return String(buf);
}

static String format_time(const Time::DateTime& p_dt) {
    char buf[48];
    snprintf(buf, sizeof(buf), "%02d:%02d:%02d", p_dt.hour, p_dt.minute, p_dt.second);
    return String(buf);
}

static String format_datetime(const Time::DateTime& p_dt, bool p_use_space) {
    return format_date(p_dt) + (p_use_space ? " " : "T") + format_time(p_dt);
}

// --- Validation -------------------------------------------------------------------

// Reports the first value out of range, in the order month, hour, minute,
// second, day; true when all are valid.
static bool validate_datetime(const Time::DateTime& p_dt) {
    const int64_t month = p_dt.month;
    ERR_FAIL_COND_V_MSG(
        month == 0, false,
        "Invalid month value of: " + itos(month) +
            ", months are 1-indexed and cannot be 0. See the Time.Month enum for valid values.");
    ERR_FAIL_COND_V_MSG(month < 0, false, "Invalid month value of: " + itos(month) + ".");
    ERR_FAIL_COND_V_MSG(month > 12, false,
                        "Invalid month value of: " + itos(month) +
                            ". See the Time.Month enum for valid values.");
    ERR_FAIL_COND_V_MSG(p_dt.hour > 23, false, "Invalid hour value of: " + itos(p_dt.hour) + ".");
    ERR_FAIL_COND_V_MSG(p_dt.hour < 0, false, "Invalid hour value of: " + itos(p_dt.hour) + ".");
    ERR_FAIL_COND_V_MSG(p_dt.minute > 59, false, "Invalid minute value of: " + itos(p_dt.minute) + ".");
    ERR_FAIL_COND_V_MSG(p_dt.minute < 0, false, "Invalid minute value of: " + itos(p_dt.minute) + ".");
    ERR_FAIL_COND_V_MSG(p_dt.second > 59, false,
                        "Invalid second value of: " + itos(p_dt.second) +
                            " (leap seconds are not supported).");
    ERR_FAIL_COND_V_MSG(p_dt.second < 0, false, "Invalid second value of: " + itos(p_dt.second) + ".");
    ERR_FAIL_COND_V_MSG(p_dt.day == 0, false,
                        "Invalid day value of: " + itos(p_dt.day) + ", days are 1-indexed and cannot be 0.");
    ERR_FAIL_COND_V_MSG(p_dt.day < 0, false, "Invalid day value of: " + itos(p_dt.day) + ".");
    const int days_in_this_month = Time::days_in_month(p_dt.year, p_dt.month);
    ERR_FAIL_COND_V_MSG(p_dt.day > days_in_this_month, false,
                        "Invalid day value of: " + itos(p_dt.day) +
                            " which is larger than the maximum for this month, " + itos(days_in_this_month) +
                            ".");
    return true;
}

// Unix time of a validated record; false when it does not fit in 64 bits.
static bool unix_time_of(const Time::DateTime& p_dt, int64_t& r_time) {
    int64_t days;
    if (!Time::day_number_from_date(p_dt.year, p_dt.month, p_dt.day, days)) return false;
    int64_t t;
    if (__builtin_mul_overflow(days, SECONDS_PER_DAY, &t)) return false;
    const int64_t clock =
        int64_t(p_dt.hour) * SECONDS_PER_HOUR + int64_t(p_dt.minute) * SECONDS_PER_MINUTE + p_dt.second;
    if (__builtin_add_overflow(t, clock, &t)) return false;
    r_time = t;
    return true;
}

// --- Unix time to date-time -----------------------------------------------------------

Time::DateTime Time::datetime_from_unix_time(int64_t p_unix_time_val) const {
    DateTime dt = date_from_day_number(day_of_unix_time(p_unix_time_val));
    time_of_day(p_unix_time_val, dt);
    return dt;
}

Time::DateTime Time::date_from_unix_time(int64_t p_unix_time_val) const {
    return date_from_day_number(day_of_unix_time(p_unix_time_val));
}

Time::DateTime Time::time_from_unix_time(int64_t p_unix_time_val) const {
    DateTime dt;
    time_of_day(p_unix_time_val, dt);
    return dt;
}

String Time::get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space) const {
    return format_datetime(datetime_from_unix_time(p_unix_time_val), p_use_space);
}

String Time::get_date_string_from_unix_time(int64_t p_unix_time_val) const {
    return format_date(date_from_unix_time(p_unix_time_val));
}

String Time::get_time_string_from_unix_time(int64_t p_unix_time_val) const {
    return format_time(time_from_unix_time(p_unix_time_val));
}

// --- Parsing -------------------------------------------------------------------------------

static bool parse_datetime(const String& p_datetime, Time::DateTime& r_dt) {
    String date_part;
    String time_part;
    if (p_datetime.find_char('T') > 0) {
        Vector<String> array = p_datetime.split("T");
        ERR_FAIL_COND_V_MSG(array.size() < 2, false, "Invalid ISO 8601 date/time string.");
        date_part = array.get(0);
        time_part = array.get(1);
    } else if (p_datetime.find_char(' ') > 0) {
        Vector<String> array = p_datetime.split(" ");
        ERR_FAIL_COND_V_MSG(array.size() < 2, false, "Invalid ISO 8601 date/time string.");
        date_part = array.get(0);
        time_part = array.get(1);
    } else if (p_datetime.find_char('-', 1) != -1) {
        date_part = p_datetime;
    } else if (p_datetime.find_char(':') > 0) {
        time_part = p_datetime;
    }

    if (!date_part.empty()) {
        Vector<int> array = date_part.split_ints("-", false);
        ERR_FAIL_COND_V_MSG(array.size() < 3, false, "Invalid ISO 8601 date string.");
        r_dt.year = array.get(0);
        r_dt.month = array.get(1);
        r_dt.day = array.get(2);
        if (p_datetime.begins_with("-")) r_dt.year = -r_dt.year;
    }
    if (!time_part.empty()) {
        Vector<int> array = time_part.split_ints(":", false);
        ERR_FAIL_COND_V_MSG(array.size() < 3, false, "Invalid ISO 8601 time string.");
        r_dt.hour = array.get(0);
        r_dt.minute = array.get(1);
        r_dt.second = array.get(2);
    }
    return true;
}

Time::DateTime Time::datetime_from_string(const String& p_datetime, bool* r_has_error) const {
    DateTime dt;
    if (r_has_error) *r_has_error = false;
    if (!parse_datetime(p_datetime, dt)) {
        if (r_has_error) *r_has_error = true;
        return DateTime();
    }
    // The month is kept as one byte, as the record's text form stores it.
    dt.month = uint8_t(dt.month);
    int64_t days;
    if (day_number_from_date(dt.year, dt.month, dt.day, days))
        dt.weekday = date_from_day_number(days).weekday;
    return dt;
}

String Time::string_from_datetime(const DateTime& p_datetime, bool p_use_space) const {
    if (!validate_datetime(p_datetime)) return String();
    return format_datetime(p_datetime, p_use_space);
}

int64_t Time::unix_time_from_datetime(const DateTime& p_datetime) const {
    if (!validate_datetime(p_datetime)) return 0;
    int64_t t = 0;
    ERR_FAIL_COND_V_MSG(!unix_time_of(p_datetime, t), 0,
                        "Date-time lies outside the 64-bit Unix time range.");
    return t;
}

int64_t Time::get_unix_time_from_datetime_string(const String& p_datetime) const {
    DateTime dt;
    if (!parse_datetime(p_datetime, dt)) return -1;
    return unix_time_from_datetime(dt);
}

String Time::get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const {
    const char* sign = p_offset_minutes < 0 ? "-" : "+";
    // The magnitude in unsigned arithmetic, so the most negative value has one.
    const uint64_t magnitude =
        p_offset_minutes < 0 ? 0 - uint64_t(p_offset_minutes) : uint64_t(p_offset_minutes);
    char buf[64];
    snprintf(buf, sizeof(buf), "%s%02" PRIu64 ":%02" PRIu64, sign, magnitude / 60, magnitude % 60);
    return String(buf);
}

// --- The system's clock -------------------------------------------------------------------

static Time::DateTime system_date(bool p_utc) {
    Time::DateTime dt;
    OS* os = OS::get_singleton();
    ERR_FAIL_NULL_V(os, dt);
    OS::DateRecord date = os->get_date(p_utc);
    dt.year = date.year;
    dt.month = date.month;
    dt.day = date.day;
    dt.weekday = date.weekday;
    dt.dst = date.dst;
    return dt;
}

static void system_time(bool p_utc, Time::DateTime& r_dt) {
    OS* os = OS::get_singleton();
    ERR_FAIL_NULL(os);
    OS::TimeRecord time = os->get_time(p_utc);
    r_dt.hour = time.hour;
    r_dt.minute = time.minute;
    r_dt.second = time.second;
}

Time::DateTime Time::datetime_from_system(bool p_utc) const {
    DateTime dt = system_date(p_utc);
    system_time(p_utc, dt);
    return dt;
}

Time::DateTime Time::date_from_system(bool p_utc) const {
    return system_date(p_utc);
}

Time::DateTime Time::time_from_system(bool p_utc) const {
    DateTime dt;
    system_time(p_utc, dt);
    return dt;
}

String Time::get_datetime_string_from_system(bool p_utc, bool p_use_space) const {
    return format_datetime(datetime_from_system(p_utc), p_use_space);
}

String Time::get_date_string_from_system(bool p_utc) const {
    return format_date(system_date(p_utc));
}

String Time::get_time_string_from_system(bool p_utc) const {
    return format_time(time_from_system(p_utc));
}

Time::TimeZone Time::time_zone_from_system() const {
    TimeZone tz;
    OS* os = OS::get_singleton();
    ERR_FAIL_NULL_V(os, tz);
    OS::ZoneRecord info = os->get_time_zone_info();
    tz.bias = info.bias;
    tz.name = info.name;
    return tz;
}

double Time::get_unix_time_from_system() const {
    OS* os = OS::get_singleton();
    return os ? os->get_subsecond_unix_time() : 0.0;
}

uint64_t Time::get_ticks_msec() const {
    OS* os = OS::get_singleton();
    return os ? uint64_t(os->get_ticks_msec()) : 0;
}

uint64_t Time::get_ticks_usec() const {
    OS* os = OS::get_singleton();
    return os ? os->get_ticks_usec() : 0;
}
