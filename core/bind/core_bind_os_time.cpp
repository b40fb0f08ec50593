// The date and time dictionaries of the script OS singleton and the two
// conversions between Unix time and a date-time dictionary. The conversions
// are closed-form civil arithmetic, so any 64-bit time takes the same few
// steps and no step can overflow.

#include "core/bind/core_bind_os.h"

#include "core/os/time.h"

namespace {

constexpr int64_t DATETIME_SECONDS_PER_DAY = 86400;

const uint16_t DAYS_PAST_THIS_YEAR_TABLE[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// A key's value as an unsigned 32-bit number, or its default when missing.
uint32_t datetime_field(const Dictionary& p_dict, const char* p_key, uint32_t p_default) {
    const Variant key = p_key;
    if (!p_dict.has(key)) return p_default;
    return uint32_t(int64_t(p_dict[key]));
}

} // namespace

Dictionary _OS::get_date(bool p_utc) const {
    const OS::DateRecord date = OS::get_singleton()->get_date(p_utc);
    Dictionary dated;
    dated["year"] = int64_t(date.year);
    dated["month"] = int64_t(date.month);
    dated["day"] = int64_t(date.day);
    dated["weekday"] = int64_t(date.weekday);
    dated["dst"] = bool(date.dst);
    return dated;
}

Dictionary _OS::get_time(bool p_utc) const {
    const OS::TimeRecord time = OS::get_singleton()->get_time(p_utc);
    Dictionary timed;
    timed["hour"] = int64_t(time.hour);
    timed["minute"] = int64_t(time.minute);
    timed["second"] = int64_t(time.second);
    return timed;
}

Dictionary _OS::get_datetime(bool p_utc) const {
    Dictionary dated = get_date(p_utc);
    const Dictionary timed = get_time(p_utc);
    const Array keys = timed.keys();
    for (int i = 0; i < keys.size(); i++) dated[keys[i]] = timed[keys[i]];
    return dated;
}

Dictionary _OS::get_time_zone_info() const {
    const OS::ZoneRecord zone = OS::get_singleton()->get_time_zone_info();
    Dictionary infod;
    infod["bias"] = int64_t(zone.bias);
    infod["name"] = zone.name;
    return infod;
}

Dictionary _OS::get_datetime_from_unix_time(int64_t p_unix_time_val) const {
    // Floor division: the seconds of the day stay within 0..86399 also
    // before 1970.
    int64_t days = p_unix_time_val / DATETIME_SECONDS_PER_DAY;
    int64_t secs = p_unix_time_val % DATETIME_SECONDS_PER_DAY;
    if (secs < 0) {
        secs += DATETIME_SECONDS_PER_DAY;
        days -= 1;
    }
    const Time::DateTime date = Time::date_from_day_number(days);

    Dictionary timed;
    timed["hour"] = secs / 3600;
    timed["minute"] = secs % 3600 / 60;
    timed["second"] = secs % 60;
    timed["year"] = date.year;
    timed["month"] = int64_t(date.month);
    timed["day"] = int64_t(date.day);
    timed["weekday"] = int64_t(date.weekday);
    return timed;
}

int64_t _OS::get_unix_time_from_datetime(Dictionary p_datetime) const {
    ERR_FAIL_COND_V_MSG(p_datetime.empty(), 0, "Invalid datetime Dictionary: Dictionary is empty");

    const uint32_t second = datetime_field(p_datetime, "second", 0);
    const uint32_t minute = datetime_field(p_datetime, "minute", 0);
    const uint32_t hour = datetime_field(p_datetime, "hour", 0);
    const uint32_t day = datetime_field(p_datetime, "day", 1);
    const uint32_t month = datetime_field(p_datetime, "month", 1);
    const uint32_t year = datetime_field(p_datetime, "year", 1970);

    ERR_FAIL_COND_V_MSG(second > 59, 0, "Invalid second value of: " + itos(second) + ".");
    ERR_FAIL_COND_V_MSG(minute > 59, 0, "Invalid minute value of: " + itos(minute) + ".");
    ERR_FAIL_COND_V_MSG(hour > 23, 0, "Invalid hour value of: " + itos(hour) + ".");
    ERR_FAIL_COND_V_MSG(year == 0, 0,
                        "Years before 1 AD are not supported. Value passed: " + itos(year) + ".");
    ERR_FAIL_COND_V_MSG(month > 12 || month == 0, 0, "Invalid month value of: " + itos(month) + ".");
    const uint32_t month_days = uint32_t(Time::days_in_month(year, int32_t(month)));
    ERR_FAIL_COND_V_MSG(day > month_days || day == 0, 0,
                        "Invalid day value of: " + itos(day) + ". It should be comprised between 1 and " +
                            itos(month_days) + " for month " + itos(month) + ".");

    const int leap = Time::is_leap_year(year) ? 1 : 0;
    const int64_t seconds_in_year =
        int64_t(second) + 60 * int64_t(minute) + 3600 * int64_t(hour) +
        DATETIME_SECONDS_PER_DAY * (int64_t(day) - 1 + DAYS_PAST_THIS_YEAR_TABLE[leap][month - 1]);

    // The days of the whole years before it; any 32-bit year fits, the
    // checks keep it so if the year type ever widens.
    int64_t year_days = 0;
    int64_t result = 0;
    ERR_FAIL_COND_V(!Time::day_number_from_date(year, 1, 1, year_days), 0);
    ERR_FAIL_COND_V(__builtin_mul_overflow(year_days, DATETIME_SECONDS_PER_DAY, &result), 0);
    ERR_FAIL_COND_V(__builtin_add_overflow(result, seconds_in_year, &result), 0);
    return result;
}
