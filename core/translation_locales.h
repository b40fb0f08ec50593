#pragma once

// The table of locales the translation server accepts: each code with its
// English name (UTF-8), in table order.

struct LocaleRow {
    const char* code;
    const char* name;
};

inline constexpr int LOCALE_COUNT = 373;
extern const LocaleRow LOCALE_TABLE[LOCALE_COUNT];
