#include "core/version.h"

#include "core/version_hash.gen.h"

#define ORVIK_STR2(x) #x
#define ORVIK_STR(x) ORVIK_STR2(x)

const char* orvik_version_string() {
    return "Orvik " ORVIK_STR(ORVIK_VERSION_MAJOR) "." ORVIK_STR(ORVIK_VERSION_MINOR) "." ORVIK_STR(
        ORVIK_VERSION_PATCH);
}

const char* orvik_version_hash() {
    return ORVIK_VERSION_HASH;
}
