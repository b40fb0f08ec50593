// Date-time texts from outside: parsing never crashes or overflows, and a
// text that converts to a Unix time converts back to the same instant.

#include <cstddef>
#include <cstdint>

#include "core/os/time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    String text = String::utf8(reinterpret_cast<const char*>(data), int(size));
    Time* time = Time::get_singleton();
    bool has_error = false;
    Time::DateTime dt = time->datetime_from_string(text, &has_error);
    if (dt.weekday < 0 || dt.weekday > 6) __builtin_trap();

    int64_t t = time->get_unix_time_from_datetime_string(text);
    if (t > 0) {
        Time::DateTime back = time->datetime_from_unix_time(t);
        if (time->unix_time_from_datetime(back) != t) __builtin_trap();
    }
    return 0;
}
