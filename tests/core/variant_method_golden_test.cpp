// The live method tables against the golden description of every method
// (argument types, defaults, result, const flag), one test per type. The
// golden file is made by scripts/method_table_golden.py.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/variant_parser.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_methods_setup.h"
#include "tests/support/temp_dir.h"
#include "tests/support/source_paths.h"

namespace {

using orvik::test::u8;

class VariantMethodGoldenTest : public orvik::test::VariantMethodsTestBase {
protected:
    static Dictionary golden() {
        static Dictionary table = [] {
            const std::string text = orvik::test::read_file(orvik::test::test_data_dir() + "/core/variant_methods.json");
            VariantParser::StreamString stream(String::utf8(text.c_str()));
            Variant value;
            String err;
            int line = 0;
            EXPECT_EQ(VariantParser::parse(&stream, value, err, line), OK) << u8(err);
            return value.operator Dictionary();
        }();
        return table;
    }

    // A default value as the reference tables write it.
    static std::string default_text(const Variant& p_value) {
        switch (p_value.get_type()) {
            case Variant::NIL: return "null";
            case Variant::BOOL: return p_value.operator bool() ? "true" : "false";
            case Variant::INT: return u8(itos(p_value.operator int64_t()));
            case Variant::REAL: {
                const double d = p_value;
                return d == double(int64_t(d)) ? u8(itos(int64_t(d))) + ".0" : u8(String::num(d));
            }
            case Variant::STRING: return "\"" + u8(p_value.operator String()) + "\"";
            default: return "<" + u8(Variant::get_type_name(p_value.get_type())) + ">";
        }
    }

    static void compare(Variant::Type p_type) {
        const std::string type_name = u8(Variant::get_type_name(p_type));
        const Dictionary expected = golden()[Variant::get_type_name(p_type)];
        ASSERT_FALSE(expected.empty()) << type_name;

        std::set<std::string> live_names;
        List<MethodInfo> live;
        Variant sample;
        CE err;
        sample = Variant::construct(p_type, nullptr, 0, err);
        sample.get_method_list(&live);
        for (const List<MethodInfo>::Element* e = live.front(); e; e = e->next()) live_names.insert(u8(e->get().name));
        std::set<std::string> golden_names;
        const Array keys = expected.keys();
        for (int i = 0; i < keys.size(); i++) golden_names.insert(u8(keys[i]));
        EXPECT_EQ(live_names, golden_names) << type_name;

        for (int i = 0; i < keys.size(); i++) {
            const StringName name = keys[i].operator String();
            const std::string where = type_name + "." + u8(keys[i]);
            const Dictionary row = expected[keys[i]];
            if (!sample.has_method(name)) continue;

            const Array types = row["args"];
            const Vector<Variant::Type> live_types = Variant::get_method_argument_types(p_type, name);
            ASSERT_EQ(live_types.size(), types.size()) << where;
            for (int a = 0; a < types.size(); a++) {
                EXPECT_EQ(u8(Variant::get_type_name(live_types[a])), u8(types[a])) << where << " argument " << a;
            }

            const Array defaults = row["defaults"];
            const Vector<Variant> live_defaults = Variant::get_method_default_arguments(p_type, name);
            ASSERT_EQ(live_defaults.size(), defaults.size()) << where;
            for (int d = 0; d < defaults.size(); d++) {
                if (live_defaults[d].get_type() == Variant::REAL) {
                    // The tables write a float default either way ("1.0", "1e-05").
                    EXPECT_EQ(live_defaults[d].operator double(), String(defaults[d]).to_double())
                        << where << " default " << d;
                    continue;
                }
                EXPECT_EQ(default_text(live_defaults[d]), u8(defaults[d])) << where << " default " << d;
            }

            bool has_result = false;
            const Variant::Type result = Variant::get_method_return_type(p_type, name, &has_result);
            const std::string live_return =
                !has_result ? "nothing" : result == Variant::NIL ? "Variant" : u8(Variant::get_type_name(result));
            EXPECT_EQ(live_return, u8(row["return"])) << where;
            EXPECT_EQ(Variant::is_method_const(p_type, name), bool(row["const"])) << where;
        }
    }

    using CE = Variant::CallError;
};

} // namespace

TEST_F(VariantMethodGoldenTest, String) { compare(Variant::STRING); }
TEST_F(VariantMethodGoldenTest, Color) { compare(Variant::COLOR); }
TEST_F(VariantMethodGoldenTest, Dictionary) { compare(Variant::DICTIONARY); }
TEST_F(VariantMethodGoldenTest, Array) { compare(Variant::ARRAY); }
TEST_F(VariantMethodGoldenTest, NodePath) { compare(Variant::NODE_PATH); }
TEST_F(VariantMethodGoldenTest, RID) { compare(Variant::RID); }
TEST_F(VariantMethodGoldenTest, Vector2) { compare(Variant::VECTOR2); }
TEST_F(VariantMethodGoldenTest, Rect2) { compare(Variant::RECT2); }
TEST_F(VariantMethodGoldenTest, Vector3) { compare(Variant::VECTOR3); }
TEST_F(VariantMethodGoldenTest, Plane) { compare(Variant::PLANE); }
TEST_F(VariantMethodGoldenTest, Quat) { compare(Variant::QUAT); }
TEST_F(VariantMethodGoldenTest, AABB) { compare(Variant::AABB); }
TEST_F(VariantMethodGoldenTest, Transform2D) { compare(Variant::TRANSFORM2D); }
TEST_F(VariantMethodGoldenTest, Basis) { compare(Variant::BASIS); }
TEST_F(VariantMethodGoldenTest, Transform) { compare(Variant::TRANSFORM); }
TEST_F(VariantMethodGoldenTest, PoolArrays) {
    for (Variant::Type type : {Variant::POOL_BYTE_ARRAY, Variant::POOL_INT_ARRAY, Variant::POOL_REAL_ARRAY,
                               Variant::POOL_STRING_ARRAY, Variant::POOL_VECTOR2_ARRAY, Variant::POOL_VECTOR3_ARRAY,
                               Variant::POOL_COLOR_ARRAY}) {
        compare(type);
    }
}
