#pragma once

// Lets test failures show String and CharString values as text.

#include <ostream>
#include <string>
#include <vector>

#include "core/ustring.h"

inline void PrintTo(const String& p_s, std::ostream* p_os) { *p_os << '\'' << p_s.utf8().get_data() << '\''; }
inline std::ostream& operator<<(std::ostream& p_os, const String& p_s) { return p_os << p_s.utf8().get_data(); }
inline void PrintTo(const CharString& p_s, std::ostream* p_os) { *p_os << '\'' << p_s.get_data() << '\''; }

namespace orvik::test {

// The pieces of a Vector<String> as UTF-8, for comparing with a list literal.
inline std::vector<std::string> pieces(const Vector<String>& p_v) {
    std::vector<std::string> out;
    for (int i = 0; i < p_v.size(); i++) out.push_back(p_v[i].utf8().get_data());
    return out;
}

template <class T>
std::vector<T> items(const Vector<T>& p_v) {
    return std::vector<T>(p_v.ptr(), p_v.ptr() + p_v.size());
}

} // namespace orvik::test
