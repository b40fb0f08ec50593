#pragma once

#include <cstdint>

// An object's instance id: a 64-bit number handed out once per object and
// never reused within a run; 0 names no object.
typedef uint64_t ObjectID;
