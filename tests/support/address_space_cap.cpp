#include "tests/support/address_space_cap.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace orvik::test {

namespace {
rlimit address_space_before_cap{RLIM_INFINITY, RLIM_INFINITY};
} // namespace

bool cap_address_space() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return false;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    if (!read) return false;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
    address_space_before_cap = limit;
    // A little headroom for the small mappings that printing a report may make.
    limit.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 10);
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

void lift_address_space_cap() {
    setrlimit(RLIMIT_AS, &address_space_before_cap);
}

void exit_uncapped(int p_code) {
    lift_address_space_cap();
    std::exit(p_code);
}

} // namespace orvik::test
