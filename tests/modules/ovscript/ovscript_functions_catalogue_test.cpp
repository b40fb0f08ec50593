// The catalogue: names, the deterministic set, signatures, the public lists
// of the language and the search for a function's line.

#include <cmath>
#include <set>

#include "tests/core/report_catcher.h"
#include "tests/modules/ovscript/ovscript_functions_test_support.h"

namespace orvik::test::ovscript {
namespace {

using F = OVScriptFunctions;

class OVScriptFunctionsCatalogueTest : public OVScriptTest {};

TEST_F(OVScriptFunctionsCatalogueTest, NamesAreUniqueAndOutOfRangeIsReported) {
    EXPECT_STREQ(F::get_func_name(F::MATH_SIN), "sin");
    EXPECT_STREQ(F::get_func_name(F::DEEP_EQUAL), "deep_equal");
    std::set<std::string> names;
    for (int i = 0; i < F::FUNC_MAX; i++) names.insert(F::get_func_name(F::Function(i)));
    EXPECT_EQ(names.size(), size_t(F::FUNC_MAX));

    ReportCatcher catcher;
    EXPECT_STREQ(F::get_func_name(F::FUNC_MAX), "");
    EXPECT_STREQ(F::get_func_name(F::Function(-1)), "");
    ASSERT_EQ(catcher.count(), 2u);
    EXPECT_EQ(catcher.reports()[0].function, "get_func_name");
    EXPECT_NE(catcher.reports()[0].error.find("p_func"), std::string::npos);
    EXPECT_NE(catcher.reports()[0].error.find("91"), std::string::npos);
}

TEST_F(OVScriptFunctionsCatalogueTest, DeterministicSetIsExactlyTheListedNumbers) {
    std::set<int> expected;
    auto add = [&](int from, int to) {
        for (int i = from; i <= to; i++) expected.insert(i);
    };
    add(0, 23);
    add(26, 30);
    add(32, 36);
    add(43, 54);
    add(57, 62);
    expected.insert(83);
    expected.insert(88);
    ASSERT_EQ(expected.size(), 54u);
    ReportCatcher catcher;
    for (int i = -3; i < F::FUNC_MAX + 5; i++)
        EXPECT_EQ(F::is_deterministic(F::Function(i)), expected.count(i) == 1) << i;
    EXPECT_EQ(catcher.count(), 0u);
}

std::string describe_property(const PropertyInfo& p_info) {
    std::string out = to_std(Variant::get_type_name(p_info.type));
    if (p_info.type == Variant::NIL) {
        if (p_info.usage == (PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ANY_TYPE))
            out = "any";
        else if (p_info.usage == PROPERTY_USAGE_DEFAULT)
            out = "Nil";
        else
            out = "Nil?usage=" + std::to_string(p_info.usage);
    } else if (p_info.usage != PROPERTY_USAGE_DEFAULT) {
        out += "?usage=" + std::to_string(p_info.usage);
    }
    if (p_info.class_name != StringName()) out += "<" + to_std(String(p_info.class_name)) + ">";
    if (!p_info.name.empty()) out += " " + to_std(p_info.name);
    if (p_info.hint != PROPERTY_HINT_NONE) out += " hint=" + std::to_string(int(p_info.hint)) + ":" + to_std(p_info.hint_string);
    return out;
}

// "name(args) -> ret [flags] =defaults".
std::string describe_signature(const MethodInfo& p_info) {
    std::string out = to_std(p_info.name) + "(";
    bool first = true;
    for (const List<PropertyInfo>::Element* e = p_info.arguments.front(); e; e = e->next()) {
        if (!first) out += ", ";
        first = false;
        out += describe_property(e->get());
    }
    out += ") -> " + describe_property(p_info.return_value);
    if (p_info.flags != METHOD_FLAG_NORMAL) out += " flags=" + std::to_string(p_info.flags);
    if (p_info.id != 0) out += " id=" + std::to_string(p_info.id);
    for (int i = 0; i < p_info.default_arguments.size(); i++)
        out += " =" + describe_value(p_info.default_arguments[i]);
    return out;
}

TEST_F(OVScriptFunctionsCatalogueTest, SignaturesAsToolsSeeThem) {
    const struct {
        F::Function func;
        const char* signature;
    } rows[] = {
        {F::MATH_SIN, "sin(float) -> float"},
        {F::MATH_POSMOD, "posmod(int, int) -> int"},
        {F::MATH_ISEQUALAPPROX, "is_equal_approx(float, float) -> bool"},
        {F::MATH_DECIMALS, "decimals(float) -> int"},
        {F::MATH_LERP, "lerp(Nil, Nil, float) -> any"},
        {F::MATH_RANGE_LERP, "range_lerp(float, float, float, float, float) -> float"},
        {F::MATH_RANDOMIZE, "randomize() -> Nil"},
        {F::MATH_SEED, "seed(int) -> Nil"},
        {F::MATH_RANDSEED, "rand_seed(int) -> Array"},
        {F::MATH_POLAR2CARTESIAN, "polar2cartesian(float, float) -> Vector2"},
        {F::MATH_WRAP, "wrapi(int, int, int) -> int"},
        {F::OBJ_WEAKREF, "weakref(Object) -> Object<WeakRef>"},
        {F::FUNC_FUNCREF, "funcref(Object, String) -> Object<FuncRef>"},
        {F::TYPE_CONVERT, "convert(any, int) -> any"},
        {F::TYPE_OF, "typeof(any) -> int"},
        {F::TEXT_STR, "str() -> String flags=129"},
        {F::TEXT_PRINT, "print() -> Nil flags=129"},
        {F::GEN_RANGE, "range() -> Array flags=129"},
        {F::PUSH_WARNING, "push_warning(String) -> Nil"},
        {F::STR_TO_VAR, "str2var(String) -> any"},
        {F::VAR_TO_BYTES, "var2bytes(any, bool) -> PoolByteArray =false"},
        {F::BYTES_TO_VAR, "bytes2var(PoolByteArray, bool) -> any =false"},
        {F::RESOURCE_LOAD, "load(String) -> Object<Resource>"},
        {F::INST2DICT, "inst2dict(Object) -> Dictionary"},
        {F::DICT2INST, "dict2inst(Dictionary) -> Object"},
        {F::TO_JSON, "to_json(any) -> String"},
        {F::COLOR8, "Color8(int, int, int, int) -> Color =int:255"},
        {F::COLORN, "ColorN(String, float) -> Color =float:1"},
        {F::GET_STACK, "get_stack() -> Array"},
        {F::LEN, "len(any) -> int"},
        {F::DEEP_EQUAL, "deep_equal(Nil, Nil) -> bool"},
    };
    for (const auto& row : rows) EXPECT_EQ(describe_signature(F::get_info(row.func)), row.signature);

    // No name anywhere, and only the eight vararg functions declare nothing with flags 129.
    int vararg = 0;
    for (int i = 0; i < F::FUNC_MAX; i++) {
        const MethodInfo mi = F::get_info(F::Function(i));
        EXPECT_EQ(to_std(mi.name), F::get_func_name(F::Function(i)));
        EXPECT_TRUE(mi.return_value.name.empty());
        for (const List<PropertyInfo>::Element* e = mi.arguments.front(); e; e = e->next()) {
            EXPECT_TRUE(e->get().name.empty()) << i;
            EXPECT_EQ(e->get().hint, PROPERTY_HINT_NONE);
        }
        if (mi.flags & METHOD_FLAG_VARARG) {
            vararg++;
            EXPECT_EQ(mi.arguments.size(), 0) << i;
        }
    }
    EXPECT_EQ(vararg, 8);
}

TEST_F(OVScriptFunctionsCatalogueTest, InfoOfAnInvalidNumberIsAnEmptyAnyRecord) {
    ReportCatcher catcher;
    const MethodInfo mi = F::get_info(F::FUNC_MAX);
    EXPECT_EQ(describe_signature(mi), "() -> any");
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().function, "get_info");
    EXPECT_EQ(catcher.last().error, "Method failed. Returning: mi");
    EXPECT_EQ(catcher.last().message, "Trying to get info of invalid builtin method.");
}

TEST_F(OVScriptFunctionsCatalogueTest, PublicFunctionsFollowWhatTheListHolds) {
    List<MethodInfo> list;
    list.push_back(MethodInfo("kept"));
    F::get_public_functions(&list);
    ASSERT_EQ(list.size(), 95);
    std::vector<std::string> described;
    for (const List<MethodInfo>::Element* e = list.front(); e; e = e->next())
        described.push_back(describe_signature(e->get()));
    EXPECT_EQ(described[0], "kept() -> Nil");
    EXPECT_EQ(described[1], "sin(float) -> float");
    EXPECT_EQ(described[91], "deep_equal(Nil, Nil) -> bool");
    EXPECT_EQ(described[92], "preload(String path) -> Object<Resource> hint=19:Resource");
    EXPECT_EQ(described[93], "yield(Object object, String signal) -> Object<OVScriptFunctionState> "
                             "hint=19:OVScriptFunctionState =null =String:\"\"");
    EXPECT_EQ(described[94], "assert(bool condition, String message) -> Nil =String:\"\"");
}

TEST_F(OVScriptFunctionsCatalogueTest, PublicConstants) {
    List<Pair<String, Variant>> list;
    F::get_public_constants(&list);
    ASSERT_EQ(list.size(), 4);
    std::vector<Pair<String, Variant>> c;
    for (const List<Pair<String, Variant>>::Element* e = list.front(); e; e = e->next()) c.push_back(e->get());
    EXPECT_EQ(to_std(c[0].first), "PI");
    EXPECT_EQ(double(c[0].second), 3.141592653589793);
    EXPECT_EQ(to_std(c[1].first), "TAU");
    EXPECT_EQ(double(c[1].second), 6.283185307179586);
    EXPECT_EQ(to_std(c[2].first), "INF");
    EXPECT_TRUE(std::isinf(double(c[2].second)) && double(c[2].second) > 0);
    EXPECT_EQ(to_std(c[3].first), "NAN");
    for (const auto& pair : c) EXPECT_EQ(pair.second.get_type(), Variant::REAL);
    const double nan = c[3].second;
    EXPECT_TRUE(nan != nan);
    uint64_t bits;
    memcpy(&bits, &nan, sizeof(bits));
    EXPECT_EQ(bits, 0x7ff8000000000000ull); // quiet, positive, no payload
}

TEST_F(OVScriptFunctionsCatalogueTest, FindFunctionLine) {
    const struct {
        const char* name;
        const char* code;
        int line;
    } rows[] = {
        {"f", "func f():\n\tpass\n", 1},
        {"g", "extends Node\n\nstatic func g():\n\tpass\n", 3},
        {"g", "func g():\n\tpass\nfunc g():\n\tpass\n", 1},
        {"h", "var a = 1\nfunc h(x):\n\treturn x\n", 2},
        {"inner", "class C:\n\tfunc inner():\n\t\tpass\n", -1},
        {"F", "func f():\n\tpass\n", -1},
        {"print", "func print():\n\tpass\n", -1},
        {"f", "", -1},
        {"f", "var s = \"unterminated\nfunc f():\n\tpass\n", -1},
    };
    for (const auto& row : rows) EXPECT_EQ(F::find_function(row.name, row.code), row.line) << row.code;
}

} // namespace
} // namespace orvik::test::ovscript
