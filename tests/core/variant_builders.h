#pragma once

// Lists of values written inline in tests: list({1, "a"}) and pool({1, 2}).

#include <initializer_list>

#include "core/array.h"
#include "core/pool_vector.h"
#include "core/variant.h"

namespace orvik::test {

inline Array list(std::initializer_list<Variant> p_values) {
    Array a;
    for (const Variant& v : p_values) a.push_back(v);
    return a;
}

template <class T>
PoolVector<T> pool(std::initializer_list<T> p_values) {
    PoolVector<T> p;
    for (const T& v : p_values) p.push_back(v);
    return p;
}

} // namespace orvik::test
