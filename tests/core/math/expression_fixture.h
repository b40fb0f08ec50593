#pragma once

// Shared set-up of the expression tests: the value method tables, the
// classes that built-ins create (WeakRef, FuncRef) and Expression itself,
// plus short forms that parse and run one text.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/class_db.h"
#include "core/core_string_names.h"
#include "core/func_ref.h"
#include "core/math/expression.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_methods_setup.h"

namespace orvik::test {

inline void ensure_expression_classes() {
    ensure_variant_methods();
    static bool done = [] {
        ClassDB::register_class<Reference>();
        ClassDB::register_class<WeakRef>();
        ClassDB::register_class<FuncRef>();
        ClassDB::register_class<Expression>();
        return true;
    }();
    (void)done;
}

// One text and the value it must give.
struct ValueCase {
    const char* text;
    Variant expected;
};

inline Vector<String> names(std::initializer_list<const char*> p_names) {
    Vector<String> out;
    for (const char* n : p_names) out.push_back(String(n));
    return out;
}

inline Array inputs(std::initializer_list<Variant> p_values) {
    Array out;
    for (const Variant& v : p_values) out.push_back(v);
    return out;
}

// Same type and value; floats compare by their bits, so 0.0 and -0.0 differ
// and NaN equals NaN.
inline ::testing::AssertionResult same_value(const Variant& p_actual, const Variant& p_expected) {
    if (p_actual.get_type() != p_expected.get_type()) {
        return ::testing::AssertionFailure() << "type " << u8(Variant::get_type_name(p_actual.get_type()))
                                             << " (" << u8(String(p_actual)) << "), expected "
                                             << u8(Variant::get_type_name(p_expected.get_type())) << " ("
                                             << u8(String(p_expected)) << ")";
    }
    if (p_actual.get_type() == Variant::REAL) {
        double a = p_actual;
        double b = p_expected;
        if (std::memcmp(&a, &b, sizeof(double)) == 0 || (std::isnan(a) && std::isnan(b))) {
            return ::testing::AssertionSuccess();
        }
    } else if (p_actual == p_expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << u8(String(p_actual)) << ", expected " << u8(String(p_expected));
}

class ExpressionTestBase : public ::testing::Test {
protected:
    Ref<Expression> expr;

    void SetUp() override {
        ensure_expression_classes();
        // Named members of values (Vector2.x) are looked up through the core names.
        if (!CoreStringNames::get_singleton()) CoreStringNames::create();
        expr.instance();
    }

    // Parses (which must succeed) and runs without error display; the
    // result of a failed run is still returned.
    Variant run(const char* p_text, const Array& p_inputs = Array(), Object* p_base = nullptr,
                const Vector<String>& p_names = Vector<String>()) {
        EXPECT_EQ(expr->parse(s8(p_text), p_names), OK) << p_text << ": " << u8(expr->get_error_text());
        return expr->execute(p_inputs, p_base, false);
    }

    // The message of a parse that must fail.
    std::string parse_error(const char* p_text, const Vector<String>& p_names = Vector<String>()) {
        ReportCatcher quiet;
        EXPECT_EQ(expr->parse(s8(p_text), p_names), ERR_INVALID_PARAMETER) << p_text;
        return u8(expr->get_error_text());
    }

    // The message of a run that must fail (parsing must succeed).
    std::string run_error(const char* p_text, const Array& p_inputs = Array(), Object* p_base = nullptr,
                          const Vector<String>& p_names = Vector<String>()) {
        run(p_text, p_inputs, p_base, p_names);
        EXPECT_TRUE(expr->has_execute_failed()) << p_text;
        return u8(expr->get_error_text());
    }
};

} // namespace orvik::test
