// The corpus of function bodies under tests/data/ovscript/parse: each file
// states on its first line "# ok" or "# error: message @line:column". Every
// file parses to that result from text, and its token stream carries the
// same tokens and parses to the same tree or the same message and line.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/modules/ovscript/parse_tree_printer.h"
#include "core/reference.h"
#include "tests/support/source_paths.h"

namespace {

using namespace orvik::test::ovscript;

class ParseCorpusTest : public OVScriptTest {
protected:
    // Annotations naming an engine class need the class registered.
    void SetUp() override {
        OVScriptTest::SetUp();
        Reference::initialize_class();
    }
    struct Entry {
        std::string name;
        std::string text;
        std::string expected;
    };
    static std::vector<Entry> corpus() {
        std::vector<Entry> out;
        const std::filesystem::path dir = std::filesystem::path(orvik::test::test_data_dir()) / "ovscript" / "parse";
        for (const auto& f : std::filesystem::directory_iterator(dir)) {
            if (f.path().extension() != ".ov") continue;
            std::ifstream in(f.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            const std::string text = ss.str();
            const std::string first = text.substr(0, text.find('\n'));
            out.push_back({f.path().filename().string(), text, first.substr(2)});
        }
        return out;
    }
};

std::string corpus_result(OVScriptParser& p_parser, Error p_err, bool p_with_column) {
    if (p_err != OK) {
        std::string out = "error: " + to_std(p_parser.get_error()) + " @" + std::to_string(p_parser.get_error_line());
        if (p_with_column) out += ":" + std::to_string(p_parser.get_error_column());
        return out;
    }
    return "ok";
}

TEST_F(ParseCorpusTest, EveryFileParsesAsItsHeaderSays) {
    const std::vector<Entry> entries = corpus();
    ASSERT_GE(entries.size(), 30u);
    for (const Entry& e : entries) {
        OVScriptParser parser;
        const Error err = parser.parse_function_body(from_std(e.text));
        EXPECT_EQ(corpus_result(parser, err, true), e.expected) << e.name;
    }
}

TEST_F(ParseCorpusTest, TokenStreamsCarryTheSameTokensAndTrees) {
    for (const Entry& e : corpus()) {
        const String code = from_std(e.text);
        const Vector<uint8_t> stream = OVScriptTokenizerBuffer::parse_code_string(code);
        const bool lexes = e.expected.rfind("error: Parse error:", 0) != 0;
        ASSERT_EQ(stream.size() > 0, lexes) << e.name;
        if (!lexes) continue;

        OVScriptTokenizerText text;
        text.set_code(code);
        OVScriptTokenizerBuffer buffer;
        ASSERT_EQ(buffer.set_code_buffer(stream), OK) << e.name;
        while (true) {
            // Same kind, value and line; a stream keeps no columns and no
            // tab counts.
            std::string a = describe_token(text);
            std::string b = describe_token(buffer);
            if (text.get_token() == OVScriptTokenizer::TK_NEWLINE) {
                a.erase(a.find('/'), a.find('@') - a.find('/'));
                b.erase(b.find('/'), b.find('@') - b.find('/'));
            }
            ASSERT_EQ(b.substr(0, b.rfind(':')), a.substr(0, a.rfind(':'))) << e.name;
            if (text.get_token() == OVScriptTokenizer::TK_EOF) break;
            text.advance(1);
            buffer.advance(1);
        }

        // A stream keeps no tab counts, so a mix of tabs and spaces is found
        // only in text.
        if (e.expected.find("Mixed tabs and spaces") != std::string::npos) continue;
        OVScriptParser from_text;
        const Error text_err = from_text.parse_function_body(code);
        OVScriptParser from_stream;
        const Error stream_err = from_stream.parse_function_body_bytecode(stream);
        EXPECT_EQ(corpus_result(from_stream, stream_err, false), corpus_result(from_text, text_err, false)) << e.name;
        if (text_err == OK && stream_err == OK) {
            EXPECT_EQ(print_block(parsed_body(from_stream), true), print_block(parsed_body(from_text), true)) << e.name;
        }
    }
}

} // namespace
