#pragma once

// The engine's version, held once: the program's version line and the
// version dictionary that scripts read are both built from these.

#define ORVIK_VERSION_MAJOR 3
#define ORVIK_VERSION_MINOR 5
#define ORVIK_VERSION_PATCH 2
#define ORVIK_VERSION_STATUS "stable"
#define ORVIK_VERSION_BUILD "custom_build"
#define ORVIK_VERSION_YEAR 2023
// One byte each, major highest.
#define ORVIK_VERSION_HEX (ORVIK_VERSION_MAJOR << 16 | ORVIK_VERSION_MINOR << 8 | ORVIK_VERSION_PATCH)

// "Orvik 3.5.2": the name and version as the program prints them.
const char* orvik_version_string();
// The source revision the program was built from; empty when the build
// could not tell (not a git checkout).
const char* orvik_version_hash();
