// The built-ins for text and binary forms of values, JSON and loading.

#include <sstream>

#include "core/io/json.h"
#include "core/io/marshalls.h"
#include "core/math/vector2.h"
#include "tests/core/report_catcher.h"
#include "tests/modules/ovscript/ovscript_functions_test_support.h"
#include "tests/support/temp_dir.h"

namespace orvik::test::ovscript {
namespace {

using F = OVScriptFunctions;

class OVScriptFunctionsSerializeTest : public OVScriptTest {};

PoolVector<uint8_t> bytes_of(const std::vector<uint8_t>& p_bytes) {
    PoolVector<uint8_t> out;
    for (uint8_t b : p_bytes) out.push_back(b);
    return out;
}

std::vector<Variant> sample_values() {
    Array array;
    array.push_back(1);
    array.push_back("two");
    array.push_back(Vector2(3, 4));
    Dictionary dict;
    dict[5] = 2.5;
    dict["k"] = array;
    return {Variant(7), Variant(-1.25), Variant("text \"quoted\"\n"), Variant(Vector2(1.5, -2)), Variant(array),
            Variant(dict), Variant(true), Variant()};
}

TEST_F(OVScriptFunctionsSerializeTest, TextAndBytesRoundTrip) {
    for (const Variant& value : sample_values()) {
        const BuiltinOutcome text = call_builtin(F::VAR_TO_STR, {value});
        ASSERT_EQ(text.result.get_type(), Variant::STRING);
        const BuiltinOutcome back = call_builtin(F::STR_TO_VAR, {text.result});
        EXPECT_TRUE(back.result.deep_equal(value)) << describe_value(value) << " " << describe_value(back.result);

        const BuiltinOutcome bytes = call_builtin(F::VAR_TO_BYTES, {value});
        ASSERT_EQ(bytes.result.get_type(), Variant::POOL_BYTE_ARRAY);
        const BuiltinOutcome decoded = call_builtin(F::BYTES_TO_VAR, {bytes.result, false});
        EXPECT_EQ(decoded.error.error, Variant::CallError::CALL_OK);
        EXPECT_TRUE(decoded.result.deep_equal(value)) << describe_value(value);
    }
}

TEST_F(OVScriptFunctionsSerializeTest, ChecksAndFailures) {
    const std::string decode_failure =
        "String:\"Not enough bytes for decoding bytes, or invalid format.\" => invalid argument 0 PoolByteArray";
    const struct {
        F::Function func;
        std::initializer_list<Variant> args;
        std::string outcome;
    } rows[] = {
        {F::STR_TO_VAR, {""}, "String:\"\" => ok"},
        {F::STR_TO_VAR, {"   "}, "String:\"   \" => ok"},
        {F::STR_TO_VAR, {"Vector2(1, 2)"}, "Vector2:(1, 2) => ok"},
        {F::STR_TO_VAR, {5}, "null => invalid argument 0 String"},
        {F::VAR_TO_BYTES, {5}, "PoolByteArray:[2, 0, 0, 0, 5, 0, 0, 0] => ok"},
        {F::VAR_TO_BYTES, {5, 1}, "null => invalid argument 1 bool"},
        {F::VAR_TO_BYTES, {5, false, 3}, "null => too many 2"},
        {F::BYTES_TO_VAR, {"abc"}, "null => invalid argument 0 PoolByteArray"},
        {F::BYTES_TO_VAR, {PoolVector<uint8_t>()}, decode_failure},
        {F::BYTES_TO_VAR, {bytes_of({2, 0, 0, 0, 5})}, decode_failure},
        {F::BYTES_TO_VAR, {bytes_of({2, 0, 0, 0, 5, 0, 0, 0}), 1}, "null => invalid argument 1 bool"},
        {F::BYTES_TO_VAR, {bytes_of({2, 0, 0, 0, 5, 0, 0, 0}), true}, "int:5 => ok"},
        {F::RESOURCE_LOAD, {5}, "null => invalid argument 0 String"},
        {F::VALIDATE_JSON, {"{\"a\": [1, 2]}"}, "String:\"\" => ok"},
        {F::VALIDATE_JSON, {7}, "null => invalid argument 0 String"},
        {F::PARSE_JSON, {7}, "null => invalid argument 0 String"},
        {F::TO_JSON, {Variant()}, "String:\"null\" => ok"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(describe_call(row.func, row.args), row.outcome) << F::get_func_name(row.func);

    // An array that holds itself nests past the encoder's depth limit.
    Array looped;
    looped.push_back(looped);
    ReportCatcher encode_reports;
    EXPECT_EQ(describe_call(F::VAR_TO_BYTES, {looped}),
              "String:\"Unexpected error encoding variable to bytes, likely unserializable type found (Object or "
              "RID).\" => invalid argument 0 Nil");
    looped.clear(); // break the cycle so the array can be freed

    ReportCatcher catcher;
    EXPECT_EQ(describe_call(F::RESOURCE_LOAD, {"res://no/such/file.tres"}), "Object:[Object:null] => ok");
}

TEST_F(OVScriptFunctionsSerializeTest, JsonErrors) {
    const std::string broken = "{\n\"a\": [1,\n}";
    const String validated = call_builtin(F::VALIDATE_JSON, {broken.c_str()}).result;
    String error_text;
    int error_line = -1;
    Variant unused;
    ASSERT_NE(JSON::parse(broken.c_str(), unused, error_text, error_line), OK);
    EXPECT_EQ(to_std(validated), std::to_string(error_line) + ":" + to_std(error_text));

    ReportCatcher catcher;
    BuiltinOutcome parsed = call_builtin(F::PARSE_JSON, {broken.c_str()});
    EXPECT_EQ(describe_outcome(parsed), "null => ok");
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().function, "call");
    EXPECT_EQ(catcher.last().error,
              "Error parsing JSON at line " + std::to_string(error_line) + ": " + to_std(error_text));
}

TEST_F(OVScriptFunctionsSerializeTest, JsonAgreesWithPython) {
    Dictionary dict;
    dict["b"] = 1;
    Array inner;
    inner.push_back(true);
    inner.push_back(Variant());
    inner.push_back("x");
    dict["a"] = inner;
    EXPECT_EQ(describe_call(F::TO_JSON, {dict}), "String:\"{\"a\":[true,null,\"x\"],\"b\":1}\" => ok");

    const std::vector<std::string> texts = {
        "{\"zeta\": 1, \"alpha\": {\"y\": [1, 2.5, -3e2], \"x\": null}, \"mid\": \"t\\u00e9xt \\\"q\\\"\\n\"}",
        "[true, false, null, 0.1, 12345678, \"\\ud83d\\ude00\"]",
        "\"plain\"",
        "{\"\": {\"nested\": {\"deep\": [[[]]]}}, \"n\": -0.5}",
    };
    TempDir dir;
    std::string args = "json";
    for (size_t i = 0; i < texts.size(); i++) {
        const std::string in = "in" + std::to_string(i) + ".json";
        const std::string out = "out" + std::to_string(i) + ".json";
        dir.write(in, texts[i]);
        const BuiltinOutcome parsed = call_builtin(F::PARSE_JSON, {String::utf8(texts[i].c_str())});
        ASSERT_EQ(parsed.error.error, Variant::CallError::CALL_OK);
        const String printed = call_builtin(F::TO_JSON, {parsed.result}).result;
        dir.write(out, printed.utf8().get_data());
        args += " '" + (dir / in).string() + "' '" + (dir / out).string() + "'";
    }
    const std::string canonical = run_python("ovscript_functions_reference.py", args);
    std::istringstream lines(canonical);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), texts.size() * 2) << canonical;
    for (size_t i = 0; i < texts.size(); i++) EXPECT_EQ(rows[2 * i], rows[2 * i + 1]) << texts[i];
}

} // namespace
} // namespace orvik::test::ovscript
