#pragma once

// Print and error outputs that drop everything, for targets whose inputs
// make the engine report on almost every run.

#include "core/error_macros.h"
#include "core/print_output.h"

inline void silent(const char*) {}

inline void silent_error(const char*, const char*, int, const char*, const char*, ErrorHandlerType) {}
