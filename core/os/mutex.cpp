#include "core/os/mutex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Statically initialised, so it is part of the program image and usable
// before any constructor of the engine has run; never destroyed.
static pthread_mutex_t global_mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

void _mutex_system_failure(const char* p_what, int p_code) {
    fprintf(stderr, "FATAL: mutex %s failed: %s\n", p_what, strerror(p_code));
    fflush(stderr);
    abort();
}

void _global_lock() {
    int err = pthread_mutex_lock(&global_mutex);
    if (err != 0) _mutex_system_failure("global lock", err);
}

void _global_unlock() { pthread_mutex_unlock(&global_mutex); }
