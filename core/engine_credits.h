#pragma once

// The static tables behind the engine's credit and licence dictionaries.
// Author and donor lists end with a null entry; the lists inside a
// component part are counted instead.

struct ComponentCopyrightPart {
    const char* license;
    const char* const* files;
    const char* const* copyright_statements;
    int file_count;
    int copyright_count;
};

struct ComponentCopyright {
    const char* name;
    const ComponentCopyrightPart* parts;
    int part_count;
};

extern const char* const AUTHORS_LEAD_DEVELOPERS[];
extern const char* const AUTHORS_PROJECT_MANAGERS[];
extern const char* const AUTHORS_FOUNDERS[];
extern const char* const AUTHORS_DEVELOPERS[];

extern const char* const DONORS_SPONSOR_PLATINUM[];
extern const char* const DONORS_SPONSOR_GOLD[];
extern const char* const DONORS_SPONSOR_SILVER[];
extern const char* const DONORS_SPONSOR_BRONZE[];
extern const char* const DONORS_SPONSOR_MINI[];
extern const char* const DONORS_GOLD[];
extern const char* const DONORS_SILVER[];
extern const char* const DONORS_BRONZE[];

extern const ComponentCopyright COPYRIGHT_INFO[];
extern const int COPYRIGHT_INFO_COUNT;

// Parallel lists: a licence's name and its text.
extern const char* const LICENSE_NAMES[];
extern const char* const LICENSE_BODIES[];
extern const int LICENSE_COUNT;

// The engine's own licence notice.
extern const char* const ORVIK_LICENSE_TEXT;
