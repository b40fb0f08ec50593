#pragma once

// Calendar and clock service: conversions between Unix time (seconds since
// 1970-01-01 00:00:00 UTC) and dates and times of day in the proleptic
// Gregorian calendar, ISO 8601 style texts, time-zone offsets, and the
// system's date, time and ticks through the OS object. Years are signed
// 64-bit numbers; there are no leap seconds and no time zones in the
// conversions. Date-time values travel as DateTime records whose fields
// stand for the keys "year", "month", "day", "weekday", "hour", "minute",
// "second" (and "dst" from the system).

#include <cstdint>

#include "core/dictionary.h"
#include "core/object.h"
#include "core/ustring.h"

class Time : public Object {
    ORVCLASS(Time, Object);

    static Time* singleton;

protected:
    static void _bind_methods();

public:
    enum Month {
        MONTH_JANUARY = 1,
        MONTH_FEBRUARY,
        MONTH_MARCH,
        MONTH_APRIL,
        MONTH_MAY,
        MONTH_JUNE,
        MONTH_JULY,
        MONTH_AUGUST,
        MONTH_SEPTEMBER,
        MONTH_OCTOBER,
        MONTH_NOVEMBER,
        MONTH_DECEMBER,
    };

    enum Weekday {
        WEEKDAY_SUNDAY,
        WEEKDAY_MONDAY,
        WEEKDAY_TUESDAY,
        WEEKDAY_WEDNESDAY,
        WEEKDAY_THURSDAY,
        WEEKDAY_FRIDAY,
        WEEKDAY_SATURDAY,
    };

    // One date-time. A record read as input uses the defaults for the keys
    // it does not have: 1970-01-01 00:00:00.
    struct DateTime {
        int64_t year = 1970;
        int32_t month = 1;
        int32_t day = 1;
        int32_t weekday = 4;
        int32_t hour = 0;
        int32_t minute = 0;
        int32_t second = 0;
        bool dst = false;
    };

    struct TimeZone {
        int64_t bias = 0;
        String name;
    };

    static Time* get_singleton();

    // --- Pure calendar helpers ---------------------------------------------

    static bool is_leap_year(int64_t p_year);
    static int days_in_month(int64_t p_year, int32_t p_month); // 0 for a month outside 1..12
    // Days from 1970-01-01 to a date; the month may lie outside 1..12 and is
    // then carried into the year. False when the result does not fit.
    static bool day_number_from_date(int64_t p_year, int64_t p_month, int64_t p_day, int64_t& r_days);
    static DateTime date_from_day_number(int64_t p_days);

    // --- Unix time to date-time ----------------------------------------------

    DateTime datetime_from_unix_time(int64_t p_unix_time_val) const;
    DateTime date_from_unix_time(int64_t p_unix_time_val) const;
    DateTime time_from_unix_time(int64_t p_unix_time_val) const;
    String get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space = false) const;
    String get_date_string_from_unix_time(int64_t p_unix_time_val) const;
    String get_time_string_from_unix_time(int64_t p_unix_time_val) const;

    // --- Texts and records to Unix time ---------------------------------------

    // Parses a date-time text; r_has_error is set (and the record left at the
    // defaults) when the text is malformed. No range check.
    DateTime datetime_from_string(const String& p_datetime, bool* r_has_error = nullptr) const;
    // Validates the record; an empty String on a bad value.
    String string_from_datetime(const DateTime& p_datetime, bool p_use_space) const;
    // 0 for a bad value or a time that does not fit in 64 bits.
    int64_t unix_time_from_datetime(const DateTime& p_datetime) const;
    // -1 for a malformed text, 0 for a bad value.
    int64_t get_unix_time_from_datetime_string(const String& p_datetime) const;
    String get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const;

    // --- The system's clock -------------------------------------------------

    DateTime datetime_from_system(bool p_utc = false) const;
    DateTime date_from_system(bool p_utc = false) const;
    DateTime time_from_system(bool p_utc = false) const;
    String get_datetime_string_from_system(bool p_utc = false, bool p_use_space = false) const;
    String get_date_string_from_system(bool p_utc = false) const;
    String get_time_string_from_system(bool p_utc = false) const;
    TimeZone time_zone_from_system() const;
    double get_unix_time_from_system() const;
    uint64_t get_ticks_msec() const;
    uint64_t get_ticks_usec() const;

    // --- Script forms: date-time dictionaries ----------------------------------
    //
    // Keys in the order "year", "month", "day", "weekday", "dst", "hour",
    // "minute", "second", each form writing those it has.

    Dictionary get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const;
    Dictionary get_date_dict_from_unix_time(int64_t p_unix_time_val) const;
    Dictionary get_time_dict_from_unix_time(int64_t p_unix_time_val) const;
    Dictionary get_datetime_dict_from_datetime_string(const String& p_datetime, bool p_weekday) const;
    String get_datetime_string_from_datetime_dict(const Dictionary& p_datetime, bool p_use_space) const;
    int64_t get_unix_time_from_datetime_dict(const Dictionary& p_datetime) const;
    Dictionary get_datetime_dict_from_system(bool p_utc = false) const;
    Dictionary get_date_dict_from_system(bool p_utc = false) const;
    Dictionary get_time_dict_from_system(bool p_utc = false) const;
    Dictionary get_time_zone_from_system() const;

    Time();
    ~Time() override;
    Time(const Time&) = delete;
    Time& operator=(const Time&) = delete;
};
