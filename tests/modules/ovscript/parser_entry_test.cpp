// The parser object: its state before and after a parse, the node list, the
// node data types, token streams as input, preload's paths and errors.

#include "tests/core/report_catcher.h"
#include "tests/modules/ovscript/parse_tree_printer.h"

namespace {

using namespace orvik::test::ovscript;
using P = OVScriptParser;

class ParserEntryTest : public OVScriptTest {};

TEST_F(ParserEntryTest, StateBeforeAndAfterAParse) {
    P parser;
    EXPECT_EQ(parser.get_parse_tree(), nullptr);
    EXPECT_FALSE(parser.is_tool_script());
    EXPECT_TRUE(parser.get_error().empty());
    EXPECT_EQ(parser.get_error_line(), 0);
    EXPECT_EQ(parser.get_error_column(), 0);
    EXPECT_FALSE(parser.has_error());

    ASSERT_EQ(parser.parse_function_body("x = preload(\"missing.png\")", "res://dir"), ERR_PARSE_ERROR);
    EXPECT_EQ(to_std(parser.get_error()), "Can't preload resource at path: res://dir/missing.png");
    ASSERT_EQ(parser.get_dependencies().size(), 1);
    EXPECT_EQ(to_std(parser.get_dependencies().front()->get()), "res://dir/missing.png");
    EXPECT_NE(parser.get_parse_tree(), nullptr); // a failed parse keeps its partial tree

    parser.clear();
    EXPECT_EQ(parser.get_parse_tree(), nullptr);
    EXPECT_EQ(parser.get_node_list(), nullptr);
    EXPECT_EQ(parser.get_dependencies().size(), 0);
    EXPECT_FALSE(parser.has_error());

    // The parser is reusable: a second parse starts from a clean state.
    ASSERT_EQ(parser.parse_function_body("x = 1"), OK);
    EXPECT_TRUE(parser.get_error().empty());
    EXPECT_EQ(parser.get_parse_tree()->type, P::Node::TYPE_CLASS);
}

TEST_F(ParserEntryTest, NodeListHoldsEveryNodeNewestFirst) {
    P parser;
    ASSERT_EQ(parser.parse_function_body("x = f(1, 2,)"), ERR_PARSE_ERROR);
    int count = 0;
    const P::Node* last = nullptr;
    for (const P::Node* n = parser.get_node_list(); n; n = n->next) {
        count++;
        last = n;
    }
    // The root comes first and lives last on the list; the abandoned call
    // and its arguments stay on it until the next clear.
    EXPECT_EQ(last, parser.get_parse_tree());
    EXPECT_GE(count, 8);
}

TEST_F(ParserEntryTest, PreloadPathsAndTheirErrors) {
    const struct {
        const char* base;
        const char* self;
        const char* source;
        const char* error;
        const char* dependency;
    } cases[] = {
        {"res://a/b", "", "x = preload(\"../c.png\")", "Can't preload resource at path: res://a/c.png", "res://a/c.png"},
        {"res://a", "", "x = preload(\"res:///c.png\")", "Can't preload resource at path: res://c.png", "res://c.png"},
        {"res://a", "res://a/me.ov", "x = preload(\"me.ov\")", "Can't preload itself (use 'get_script()').", ""},
        {"", "", "x = preload(\"/abs/p.png\")", "Can't preload resource at path: /abs/p.png", "/abs/p.png"},
        {"", "", "x = preload(x)", "expected string constant as 'preload' argument.", ""},
    };
    for (const auto& c : cases) {
        P parser;
        EXPECT_EQ(parser.parse_function_body(c.source, c.base, c.self), ERR_PARSE_ERROR) << c.source;
        EXPECT_EQ(to_std(parser.get_error()), c.error) << c.source;
        if (*c.dependency) {
            ASSERT_EQ(parser.get_dependencies().size(), 1) << c.source;
            EXPECT_EQ(to_std(parser.get_dependencies().front()->get()), c.dependency);
        } else {
            EXPECT_EQ(parser.get_dependencies().size(), 0) << c.source;
        }
    }
}

TEST_F(ParserEntryTest, TokenStreamsParseLikeText) {
    const char* sources[] = {
        "var s = 0\nfor i in range(10):\n\tif i % 2 == 0:\n\t\ts += i\n\telse:\n\t\tcontinue\nreturn s",
        "x = {a = [1, 2.5, \"t\"], \"k\": $Node/Path}\nyield(x, \"done\")",
        "while true:\n    var v: Vector2 = Vector2(1, 2) * 2\n    break",
    };
    for (const char* src : sources) {
        P text;
        ASSERT_EQ(text.parse_function_body(src), OK) << src;
        P stream;
        ASSERT_EQ(stream.parse_function_body_bytecode(OVScriptTokenizerBuffer::parse_code_string(src)), OK) << src;
        EXPECT_EQ(print_block(parsed_body(stream), true), print_block(parsed_body(text), true)) << src;
    }

    P bad;
    orvik::test::ReportCatcher catcher;
    Vector<uint8_t> junk;
    junk.push_back('O');
    EXPECT_EQ(bad.parse_bytecode(junk), ERR_INVALID_DATA);
    EXPECT_EQ(bad.parse_function_body_bytecode(junk), ERR_INVALID_DATA);
    EXPECT_EQ(bad.get_parse_tree(), nullptr);
    EXPECT_FALSE(bad.has_error());
}

TEST_F(ParserEntryTest, CompletionParseStillFailsOnASyntaxError) {
    P parser;
    EXPECT_EQ(parser.parse_function_body("x = )", "", "", true), ERR_PARSE_ERROR);
    EXPECT_TRUE(parser.has_error());

    // At a cursor the statement is skipped to its line end and parsing goes on.
    const std::string cursor = to_std(String() + CharType(0xFFFF));
    P completing;
    EXPECT_EQ(completing.parse_function_body(from_std("x = a." + cursor + " +\ny = 2"), "", "", true), OK);
    EXPECT_EQ(completing.get_completion_type(), P::COMPLETION_INDEX);
    EXPECT_EQ(print_block(parsed_body(completing)), "{(= y int:2)}");
}

TEST_F(ParserEntryTest, NodeDataTypes) {
    P::DataType typed;
    typed.has_type = true;
    typed.kind = P::DataType::BUILTIN;
    typed.builtin_type = Variant::INT;

    P::BlockNode block;
    block.set_datatype(typed);
    EXPECT_EQ(block.get_datatype().kind, P::DataType::UNRESOLVED);
    EXPECT_FALSE(block.get_datatype().has_type);
    P::ControlFlowNode cf;
    EXPECT_EQ(cf.cf_type, P::ControlFlowNode::CF_IF);
    cf.set_datatype(typed);
    EXPECT_FALSE(cf.get_datatype().has_type);

    P::CastNode cast;
    cast.cast_type = typed;
    EXPECT_FALSE(cast.get_datatype().has_type); // the result type, not the written one
    cast.set_datatype(typed);
    EXPECT_EQ(cast.return_type.builtin_type, Variant::INT);

    P::ArrayNode array;
    EXPECT_EQ(array.get_datatype().kind, P::DataType::BUILTIN);
    EXPECT_EQ(array.get_datatype().builtin_type, Variant::ARRAY);
    EXPECT_TRUE(array.get_datatype().has_type);
    P::DictionaryNode dict;
    EXPECT_EQ(dict.get_datatype().builtin_type, Variant::DICTIONARY);
    P::ConstantNode constant;
    EXPECT_EQ(constant.value.get_type(), Variant::NIL);
    EXPECT_EQ(constant.get_datatype().kind, P::DataType::UNRESOLVED);
    EXPECT_EQ(P::ClassNode().end_line, -1);
    EXPECT_EQ(P::BlockNode().end_line, -1);

    P parser;
    ASSERT_EQ(parser.parse_function_body("x = 1.5"), OK);
    const P::OperatorNode* assign = static_cast<const P::OperatorNode*>(parsed_body(parser)->statements[0]);
    const P::DataType t = assign->arguments[1]->get_datatype();
    EXPECT_TRUE(t.has_type);
    EXPECT_TRUE(t.is_constant);
    EXPECT_EQ(t.builtin_type, Variant::REAL);
}

} // namespace
