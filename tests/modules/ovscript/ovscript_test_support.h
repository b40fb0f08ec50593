#pragma once

// Shared by the language's tests: value set-up, a rendering of token
// sequences as one line of text (so a table row states a whole sequence),
// and running the Python helpers beside these tests.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ustring.h"
#include "core/variant.h"
#include "modules/ovscript/ovscript_tokenizer.h"
#include "core/core_string_names.h"
#include "tests/core/variant_methods_setup.h"
#include "tests/support/source_paths.h"

namespace orvik::test::ovscript {

inline std::string to_std(const String& p_text) { return std::string(p_text.utf8().get_data()); }

inline String from_std(const std::string& p_text) {
    String s;
    s.parse_utf8(p_text.c_str(), int(p_text.size()));
    return s;
}

// A value with its type: int:5, float:0.5, String:"a", NodePath:a/b, null.
inline std::string describe_value(const Variant& p_value) {
    switch (p_value.get_type()) {
        case Variant::NIL:
            return "null";
        case Variant::BOOL:
            return bool(p_value) ? "true" : "false";
        case Variant::INT:
            return "int:" + std::to_string(int64_t(p_value));
        case Variant::REAL:
            return "float:" + to_std(String(p_value));
        case Variant::STRING:
            return "String:\"" + to_std(String(p_value)) + "\"";
        default:
            return to_std(Variant::get_type_name(p_value.get_type())) + ":" + to_std(String(p_value));
    }
}

// The current token as "Name[:value]@line:column".
inline std::string describe_token(const OVScriptTokenizer& p_tk, int p_offset = 0) {
    const OVScriptTokenizer::Token kind = p_tk.get_token(p_offset);
    std::string out = OVScriptTokenizer::get_token_name(kind);
    switch (kind) {
        case OVScriptTokenizer::TK_IDENTIFIER:
            out += ":" + to_std(String(p_tk.get_token_identifier(p_offset)));
            break;
        case OVScriptTokenizer::TK_CONSTANT:
            out += ":" + describe_value(p_tk.get_token_constant(p_offset));
            break;
        case OVScriptTokenizer::TK_BUILT_IN_TYPE:
            out += ":" + to_std(Variant::get_type_name(p_tk.get_token_type(p_offset)));
            break;
        case OVScriptTokenizer::TK_BUILT_IN_FUNC:
            out += ":" + std::string(OVScriptFunctions::get_func_name(p_tk.get_token_built_in_func(p_offset)));
            break;
        case OVScriptTokenizer::TK_NEWLINE:
            out += ":" + std::to_string(p_tk.get_token_line_indent(p_offset)) + "/" +
                   std::to_string(p_tk.get_token_line_tab_indent(p_offset));
            break;
        case OVScriptTokenizer::TK_ERROR:
            out += ":" + to_std(p_tk.get_token_error(p_offset));
            break;
        default:
            break;
    }
    return out + "@" + std::to_string(p_tk.get_token_line(p_offset)) + ":" +
           std::to_string(p_tk.get_token_column(p_offset));
}

// Every token up to and including the first end or error, space-separated.
inline std::string describe_all(OVScriptTokenizer& p_tk, int p_limit = 100000) {
    std::string out;
    for (int i = 0; i < p_limit; i++) {
        if (i) out += " ";
        out += describe_token(p_tk);
        const OVScriptTokenizer::Token kind = p_tk.get_token();
        if (kind == OVScriptTokenizer::TK_EOF || kind == OVScriptTokenizer::TK_ERROR) break;
        p_tk.advance(1);
    }
    return out;
}

inline std::string lex_text(const String& p_code) {
    OVScriptTokenizerText tk;
    tk.set_code(p_code);
    return describe_all(tk);
}

// Runs a Python helper of this folder and returns what it printed.
inline std::string run_python(const std::string& p_script, const std::string& p_args = "") {
    const std::string cmd =
        "python3 '" + orvik::test::source_dir() + "/tests/modules/ovscript/" + p_script + "' " + p_args;
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) out.append(buf, n);
    pclose(f);
    return out;
}

inline std::vector<uint8_t> from_hex(const std::string& p_hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < p_hex.size(); i += 2) out.push_back(uint8_t(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline Vector<uint8_t> to_vector(const std::vector<uint8_t>& p_bytes) {
    Vector<uint8_t> v;
    v.resize(int(p_bytes.size()));
    for (size_t i = 0; i < p_bytes.size(); i++) v.writer[int(i)] = p_bytes[i];
    return v;
}

class OVScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_variant_methods();
        // Member access by name compares against the core names.
        if (!CoreStringNames::get_singleton()) CoreStringNames::create();
    }
};

} // namespace orvik::test::ovscript
