// Match statements: branch and pattern parsing, and the rewrite of each
// branch into one condition over "#match_value" plus its bindings.

#include "tests/modules/ovscript/parse_tree_printer.h"

namespace {

using namespace orvik::test::ovscript;
using P = OVScriptParser;

class ParserMatchTest : public OVScriptTest {};

const P::ControlFlowNode* first_match(const P& p_parser) {
    const P::BlockNode* body = parsed_body(p_parser);
    for (int i = 0; i < body->statements.size(); i++) {
        const P::Node* n = body->statements[i];
        if (n->type == P::Node::TYPE_CONTROL_FLOW &&
            static_cast<const P::ControlFlowNode*>(n)->cf_type == P::ControlFlowNode::CF_MATCH)
            return static_cast<const P::ControlFlowNode*>(n);
    }
    return nullptr;
}

// The compiled condition of every branch, then each branch body.
std::string compiled(const std::string& p_source) {
    P parser;
    if (parser.parse_function_body(from_std(p_source)) != OK) return "error: " + to_std(parser.get_error());
    const P::ControlFlowNode* cf = first_match(parser);
    if (!cf) return "no match";
    std::string out;
    for (int i = 0; i < cf->match->compiled_pattern_branches.size(); i++) {
        const auto& b = cf->match->compiled_pattern_branches[i];
        out += (i ? " | " : "") + print_node(b.compiled_pattern) + " => " + print_block(b.body);
    }
    return out;
}

TEST_F(ParserMatchTest, BranchesBecomeConditions) {
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"match 5:\n\t1: pass", "(== int:1 #match_value) => {}"},
        {"match x:\n\t1: pass",
         "(and (== (call @typeof #match_value) (call @typeof int:1)) (== int:1 #match_value)) => {}"},
        {"match 5:\n\t1, 2, 3: pass",
         "(or (or (== int:1 #match_value) (== int:2 #match_value)) (== int:3 #match_value)) => {}"},
        {"match x:\n\t_: pass\n\tvar a: return a",
         "true => {} | true => {var a; (= a #match_value); (return a)}"},
        {"match x:\n\t[1, _, var y]: pass",
         "(and (and (and (and (== (call @typeof #match_value) TYPE_ARRAY) (== (call #match_value size) int:3)) "
         "(and (== (call @typeof (index #match_value int:0)) (call @typeof int:1)) (== int:1 (index #match_value "
         "int:0)))) true) true) => {var y; (= y (index #match_value int:2))}"},
        {"match x:\n\t[1, ..]: pass",
         "(and (and (and (== (call @typeof #match_value) TYPE_ARRAY) (>= (call #match_value size) int:1)) (and "
         "(== (call @typeof (index #match_value int:0)) (call @typeof int:1)) (== int:1 (index #match_value "
         "int:0)))) true) => {}"},
        {"match x:\n\t[..]: pass",
         "(and (and (== (call @typeof #match_value) TYPE_ARRAY) (>= (call #match_value size) int:0)) true) "
         "=> {}"},
        {"match x:\n\t{1: _, ..}: pass",
         "(and (and (== (call @typeof #match_value) TYPE_DICTIONARY) (>= (call #match_value size) int:1)) (and "
         "(call #match_value has int:1) true)) => {}"},
        {"match x:\n\t{\"k\"}: pass",
         "(and (and (== (call @typeof #match_value) TYPE_DICTIONARY) (== (call #match_value size) int:1)) "
         "(call #match_value has String:\"k\")) => {}"},
        {"match x:\n\tvar a, 1: pass",
         "(or true (and (== (call @typeof #match_value) (call @typeof int:1)) (== int:1 #match_value))) => "
         "{var a; (= a #match_value)}"},
        {"match x:\n\ty.z: pass",
         "(and (== (call @typeof #match_value) (call @typeof (named y z))) (== (named y z) #match_value)) => {}"},
        {"for i in x:\n\tmatch i:\n\t\t1: continue", "no match"},
        {"match x:\n\t1: continue", "(and (== (call @typeof #match_value) (call @typeof int:1)) (== int:1 "
                                    "#match_value)) => {(continue)}"},
    };
    for (const auto& c : cases) EXPECT_EQ(compiled(c.source), c.expected) << c.source;
}

TEST_F(ParserMatchTest, ReturnsOnEveryPathOnlyWithACatchAll) {
    const struct {
        const char* source;
        bool returns;
    } cases[] = {
        {"match x:\n\t1: return 1\n\t2: return 2", false},
        {"match x:\n\t1: return 1\n\t_: return 2", true},
        {"match x:\n\tvar a: return a", true},
        {"match x:\n\t1, _: return 1", true},
        {"match x:\n\t_: pass\n\t1: return 1", false},
    };
    for (const auto& c : cases) {
        P parser;
        ASSERT_EQ(parser.parse_function_body(c.source), OK) << c.source << to_std(parser.get_error());
        EXPECT_EQ(first_match(parser)->body->has_return, c.returns) << c.source;
        EXPECT_EQ(parsed_body(parser)->has_return, c.returns) << c.source;
    }
}

TEST_F(ParserMatchTest, Errors) {
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"match x:\n\tvar a, var b: pass", "Cannot use bindings with multipattern."},
        {"match x:\n\t[var a], [var b]: pass", "Multipatterns can't contain bindings"},
        {"match x:\n\t1 pass", "':' expected at end of line."},
        {"match x:\n\t{.., 1}: pass", "'..' pattern only allowed at the end of a dictionary pattern"},
        {"match x:\n\t[.., 1]: pass", "'..' pattern only allowed at the end of an array pattern"},
        {"match x:\n\t{)}: pass", "Error parsing expression, misplaced: ')'"},
        {"match x:\n\t{y: 1}: pass", "Not a constant expression as key"},
        {"match x:\n\t{1: )}: pass", "Error parsing expression, misplaced: ')'"},
        {"match x:\n\t[1 2]: pass", "Not a valid pattern"},
        {"match x:\n\t{1 2}: pass", "Not a valid pattern"},
        {"match x:\n\tvar 5: pass", "Expected identifier for binding variable name."},
        {"var a\nmatch x:\n\tvar a: pass", "Binding name of 'a' is already declared in this scope."},
        {"match x:\n\t[var a, var a]: pass", "Binding name of 'a' is already declared in this scope."},
        {"match x:\n\t): pass", "Error parsing expression, misplaced: ')'"},
        {"match x:\n\tx + 1: pass", "Invalid operator in pattern. Only index (`A.B`) is allowed"},
        {"match x:\n\tf(): pass", "Invalid operator in pattern. Only index (`A.B`) is allowed"},
        {"match x:\n\tself: pass", "Only constant expressions or variables allowed in a pattern"},
        {"match x:\n\tself.y: pass", "Only constant expression or variables allowed in a pattern"},
        {"match \"s\":\n\t1: pass",
         "The pattern type (int) isn't compatible with the type of the value to match (String)."},
        {"match {}:\n\t[1]: pass", "Cannot match an array pattern with a non-array expression."},
        {"match []:\n\t{1: 2}: pass", "Cannot match an dictionary pattern with a non-dictionary expression."},
        {"match x:\n\t1: break", "Unexpected keyword \"break\" outside a loop."},
        {"match x\n\t1: pass", "':' expected at end of line."},
    };
    for (const auto& c : cases) {
        P parser;
        EXPECT_EQ(parser.parse_function_body(c.source), ERR_PARSE_ERROR) << c.source;
        EXPECT_EQ(to_std(parser.get_error()), c.error) << c.source;
    }
}

TEST_F(ParserMatchTest, MatchInsideAClassMethod) {
    P parser;
    ASSERT_EQ(parser.parse("func f(x):\n\tmatch x:\n\t\t[var a, ..]:\n\t\t\treturn a\n\t\t_:\n\t\t\treturn 0\n"), OK)
        << to_std(parser.get_error());
    const P::ClassNode* main = static_cast<const P::ClassNode*>(parser.get_parse_tree());
    const P::Node* statement = main->functions[0]->body->statements[0];
    ASSERT_EQ(statement->type, P::Node::TYPE_CONTROL_FLOW);
    const P::MatchNode* match = static_cast<const P::ControlFlowNode*>(statement)->match;
    ASSERT_EQ(match->compiled_pattern_branches.size(), 2);
    EXPECT_EQ(print_block(match->compiled_pattern_branches[0].body),
              "{var a; (= a (index #match_value int:0)); (return a)}");
    EXPECT_TRUE(main->functions[0]->body->has_return);
}

} // namespace
