// The containers' fatal contract checks: indexing out of range and reading a
// missing key stop the process with the report instead of reading memory.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/hash_map.h"
#include "core/list.h"
#include "core/local_vector.h"
#include "core/map.h"
#include "core/ordered_hash_map.h"
#include "core/vmap.h"

namespace {

TEST(ContainerContracts, ViolationsAreFatal) {
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* report;
    } cases[] = {
            {"List index",
             [] {
                 List<int> l;
                 l.push_back(1);
                 (void)l[1];
             },
             "FATAL: Index p_index = 1 is out of bounds \\(size\\(\\) = 1\\)\\."},
            {"Map missing key",
             [] {
                 Map<int, int> m;
                 m.insert(1, 1);
                 const Map<int, int>& cm = m;
                 (void)cm[2];
             },
             "FATAL: Condition \"!e\" is true\\."},
            {"Map without root",
             [] {
                 const Map<int, int> m;
                 (void)m[2];
             },
             "FATAL: Condition \"!_data._root\" is true\\."},
            {"HashMap get", [] { HashMap<int, int>().get(3); }, "Map key not found\\."},
            {"LocalVector index",
             [] {
                 LocalVector<int> v;
                 v.push_back(1);
                 (void)v[1];
             },
             "FATAL: Index p_index = 1 is out of bounds \\(count = 1\\)\\."},
            {"VMap missing key",
             [] {
                 const VMap<int, int> m;
                 (void)m[4];
             },
             "FATAL: Condition \"pos < 0\" is true\\."},
            {"OrderedHashMap invalid handle",
             [] {
                 OrderedHashMap<int, int> m;
                 (void)m.find(1).value();
             },
             "FATAL: Condition \"!list_element\" is true\\."},
    };
    for (const Case& c : cases) EXPECT_DEATH(c.run(), c.report) << c.name;
}

} // namespace
