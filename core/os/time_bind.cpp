// The calendar service as scripts see it: its methods and its month and
// weekday constants.

#include "core/class_db.h"
#include "core/os/time.h"

void Time::_bind_methods() {
    ClassDB::bind_method("get_datetime_dict_from_unix_time", &Time::get_datetime_dict_from_unix_time);
    ClassDB::bind_method("get_date_dict_from_unix_time", &Time::get_date_dict_from_unix_time);
    ClassDB::bind_method("get_time_dict_from_unix_time", &Time::get_time_dict_from_unix_time);
    ClassDB::bind_method("get_datetime_string_from_unix_time", &Time::get_datetime_string_from_unix_time, false);
    ClassDB::bind_method("get_date_string_from_unix_time", &Time::get_date_string_from_unix_time);
    ClassDB::bind_method("get_time_string_from_unix_time", &Time::get_time_string_from_unix_time);
    ClassDB::bind_method("get_datetime_dict_from_datetime_string", &Time::get_datetime_dict_from_datetime_string);
    ClassDB::bind_method("get_datetime_string_from_datetime_dict", &Time::get_datetime_string_from_datetime_dict);
    ClassDB::bind_method("get_unix_time_from_datetime_dict", &Time::get_unix_time_from_datetime_dict);
    ClassDB::bind_method("get_unix_time_from_datetime_string", &Time::get_unix_time_from_datetime_string);
    ClassDB::bind_method("get_offset_string_from_offset_minutes", &Time::get_offset_string_from_offset_minutes);

    ClassDB::bind_method("get_datetime_dict_from_system", &Time::get_datetime_dict_from_system, false);
    ClassDB::bind_method("get_date_dict_from_system", &Time::get_date_dict_from_system, false);
    ClassDB::bind_method("get_time_dict_from_system", &Time::get_time_dict_from_system, false);
    ClassDB::bind_method("get_datetime_string_from_system", &Time::get_datetime_string_from_system, false, false);
    ClassDB::bind_method("get_date_string_from_system", &Time::get_date_string_from_system, false);
    ClassDB::bind_method("get_time_string_from_system", &Time::get_time_string_from_system, false);
    ClassDB::bind_method("get_time_zone_from_system", &Time::get_time_zone_from_system);
    ClassDB::bind_method("get_unix_time_from_system", &Time::get_unix_time_from_system);
    ClassDB::bind_method("get_ticks_msec", &Time::get_ticks_msec);
    ClassDB::bind_method("get_ticks_usec", &Time::get_ticks_usec);

    // Registered without an enum name, as plain constants of the class.
    BIND_CONSTANT(MONTH_JANUARY);
    BIND_CONSTANT(MONTH_FEBRUARY);
    BIND_CONSTANT(MONTH_MARCH);
    BIND_CONSTANT(MONTH_APRIL);
    BIND_CONSTANT(MONTH_MAY);
    BIND_CONSTANT(MONTH_JUNE);
    BIND_CONSTANT(MONTH_JULY);
    BIND_CONSTANT(MONTH_AUGUST);
    BIND_CONSTANT(MONTH_SEPTEMBER);
    BIND_CONSTANT(MONTH_OCTOBER);
    BIND_CONSTANT(MONTH_NOVEMBER);
    BIND_CONSTANT(MONTH_DECEMBER);
    BIND_CONSTANT(WEEKDAY_SUNDAY);
    BIND_CONSTANT(WEEKDAY_MONDAY);
    BIND_CONSTANT(WEEKDAY_TUESDAY);
    BIND_CONSTANT(WEEKDAY_WEDNESDAY);
    BIND_CONSTANT(WEEKDAY_THURSDAY);
    BIND_CONSTANT(WEEKDAY_FRIDAY);
    BIND_CONSTANT(WEEKDAY_SATURDAY);
}
