// The dictionary forms of the calendar service, as scripts see them.

#include "core/error_macros.h"
#include "core/os/time.h"
#include "core/variant.h"

namespace {

enum Parts {
    DATE = 1,
    WEEKDAY = 2,
    DST = 4,
    CLOCK = 8,
};

Dictionary to_dict(const Time::DateTime& p_dt, int p_parts) {
    Dictionary d;
    if (p_parts & DATE) {
        d["year"] = int64_t(p_dt.year);
        d["month"] = int64_t(p_dt.month);
        d["day"] = int64_t(p_dt.day);
    }
    if (p_parts & WEEKDAY) d["weekday"] = int64_t(p_dt.weekday);
    if (p_parts & DST) d["dst"] = p_dt.dst;
    if (p_parts & CLOCK) {
        d["hour"] = int64_t(p_dt.hour);
        d["minute"] = int64_t(p_dt.minute);
        d["second"] = int64_t(p_dt.second);
    }
    return d;
}

// Reads the keys present; the others keep the defaults 1970-01-01 00:00:00.
Time::DateTime from_dict(const Dictionary& p_dict) {
    Time::DateTime dt;
    if (p_dict.has("year")) dt.year = int64_t(p_dict["year"]);
    if (p_dict.has("month")) dt.month = int32_t(int64_t(p_dict["month"]));
    if (p_dict.has("day")) dt.day = int32_t(int64_t(p_dict["day"]));
    if (p_dict.has("hour")) dt.hour = int32_t(int64_t(p_dict["hour"]));
    if (p_dict.has("minute")) dt.minute = int32_t(int64_t(p_dict["minute"]));
    if (p_dict.has("second")) dt.second = int32_t(int64_t(p_dict["second"]));
    return dt;
}

} // namespace

Dictionary Time::get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const {
    return to_dict(datetime_from_unix_time(p_unix_time_val), DATE | WEEKDAY | CLOCK);
}

Dictionary Time::get_date_dict_from_unix_time(int64_t p_unix_time_val) const {
    return to_dict(date_from_unix_time(p_unix_time_val), DATE | WEEKDAY);
}

Dictionary Time::get_time_dict_from_unix_time(int64_t p_unix_time_val) const {
    return to_dict(time_from_unix_time(p_unix_time_val), CLOCK);
}

Dictionary Time::get_datetime_dict_from_datetime_string(const String& p_datetime, bool p_weekday) const {
    bool has_error = false;
    DateTime dt = datetime_from_string(p_datetime, &has_error);
    if (has_error) return Dictionary();
    return to_dict(dt, DATE | (p_weekday ? WEEKDAY : 0) | CLOCK);
}

String Time::get_datetime_string_from_datetime_dict(const Dictionary& p_datetime, bool p_use_space) const {
    ERR_FAIL_COND_V_MSG(p_datetime.empty(), "", "Invalid datetime Dictionary: Dictionary is empty.");
    return string_from_datetime(from_dict(p_datetime), p_use_space);
}

int64_t Time::get_unix_time_from_datetime_dict(const Dictionary& p_datetime) const {
    ERR_FAIL_COND_V_MSG(p_datetime.empty(), 0, "Invalid datetime Dictionary: Dictionary is empty");
    return unix_time_from_datetime(from_dict(p_datetime));
}

Dictionary Time::get_datetime_dict_from_system(bool p_utc) const {
    return to_dict(datetime_from_system(p_utc), DATE | WEEKDAY | DST | CLOCK);
}

Dictionary Time::get_date_dict_from_system(bool p_utc) const {
    return to_dict(date_from_system(p_utc), DATE | WEEKDAY | DST);
}

Dictionary Time::get_time_dict_from_system(bool p_utc) const {
    return to_dict(time_from_system(p_utc), CLOCK);
}

Dictionary Time::get_time_zone_from_system() const {
    TimeZone tz = time_zone_from_system();
    Dictionary d;
    d["bias"] = tz.bias;
    d["name"] = tz.name;
    return d;
}
