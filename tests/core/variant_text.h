#pragma once

// Values to and from their text form, with the parser's error kept for
// checking.

#include <string>

#include <gtest/gtest.h>

#include "core/variant.h"
#include "core/variant_parser.h"
#include "core/variant_writer.h"
#include "tests/core/string_text.h"

namespace orvik::test {

struct Parsed {
    Error err;
    Variant value;
    std::string message;
};

inline Parsed parse(const String& p_text) {
    VariantParser::StreamString s(p_text);
    Parsed p{OK, Variant("untouched"), ""};
    String err;
    int line = 1;
    p.err = VariantParser::parse(&s, p.value, err, line);
    p.message = u8(err);
    return p;
}

inline Parsed parse(const std::string& p_text) {
    return parse(s8(p_text));
}

inline Parsed parse(const char* p_text) {
    return parse(s8(p_text));
}

inline std::string written(const Variant& p_value) {
    String out;
    EXPECT_EQ(VariantWriter::write_to_string(p_value, out), OK);
    return u8(out);
}

} // namespace orvik::test
