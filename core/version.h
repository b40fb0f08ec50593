#pragma once

#define ORVIK_VERSION_MAJOR 0
#define ORVIK_VERSION_MINOR 1
#define ORVIK_VERSION_PATCH 0

// "Orvik 0.1.0": the name and version as the program prints them.
const char* orvik_version_string();
