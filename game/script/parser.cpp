#include "game/script/parser.h"

#include <string_view>
#include <unordered_map>

#include "game/script/text.h"
#include "game/vk/opcodes.h"
#include "game/vk/text.h"

namespace script {
namespace {

using vk::Token;
using vk::TokenKind;

// Raised inside the parser only; Parse turns it into an error value.
struct ParseFailure {
    vk::Error err;
};

struct OperatorInfo {
    int level;
    BinaryOp op;
};

// The binary operators by text, lowest level first: or, and, comparisons,
// concatenation, addition, multiplication. All are left-associative.
const std::unordered_map<std::string_view, OperatorInfo>& Precedence() {
    static const std::unordered_map<std::string_view, OperatorInfo> table = {
        {"|", {1, BinaryOp::Or}},  {"&", {2, BinaryOp::And}}, {"=", {3, BinaryOp::Eq}},
        {"!=", {3, BinaryOp::Ne}}, {">", {3, BinaryOp::Gt}},  {"<", {3, BinaryOp::Lt}},
        {">=", {3, BinaryOp::Ge}}, {"<=", {3, BinaryOp::Le}}, {"@", {4, BinaryOp::Concat}},
        {"+", {5, BinaryOp::Add}}, {"-", {5, BinaryOp::Sub}}, {"*", {6, BinaryOp::Mul}},
        {"/", {6, BinaryOp::Div}},
    };
    return table;
}

class Parser {
public:
    explicit Parser(const std::vector<Token>& input) {
        tokens_.reserve(input.size());
        for (const Token& t : input)
            if (!(t.Kind == TokenKind::Word && t.Opcode == vk::kOpBlank)) tokens_.push_back(&t);
    }

    std::shared_ptr<Script> ParseScript();

private:
    // Keeps the nesting count right on every way out, failures included.
    class Nest {
    public:
        Nest(Parser& p, const char* reason) : p_(p) {
            if (++p_.nesting_ > kMaxNesting) {
                --p_.nesting_;
                p_.Fail(reason);
            }
        }
        ~Nest() { --p_.nesting_; }

    private:
        Parser& p_;
    };

    // A run of left-associative operators builds its tree by a loop, one
    // level deeper per operator; each level counts as nesting, so the walks
    // over the tree (evaluating, visiting, freeing) stay within the limit.
    class ChainNest {
    public:
        explicit ChainNest(Parser& p) : p_(p) {}
        ~ChainNest() { p_.nesting_ -= added_; }
        void Add(const char* reason) {
            Nest check(p_, reason);
            ++p_.nesting_; // kept until the chain ends; the check's own level goes
            ++added_;
        }

    private:
        Parser& p_;
        int added_ = 0;
    };

    [[noreturn]] void Fail(std::string_view reason) const {
        throw ParseFailure{vk::Errorf("script token %d: %s", pos_, reason)};
    }

    const Token& Cur() const { return pos_ < tokens_.size() ? *tokens_[pos_] : kNone; }
    const Token& Peek(size_t ahead) const {
        return pos_ + ahead < tokens_.size() ? *tokens_[pos_ + ahead] : kNone;
    }
    bool AtEnd() const { return pos_ >= tokens_.size(); }
    static bool IsWord(const Token& t, std::string_view w) {
        return t.Kind == TokenKind::Word && t.Text == w;
    }
    bool CurIs(std::string_view w) const { return IsWord(Cur(), w); }
    void SkipSeparators() {
        while (Cur().Kind == TokenKind::Separator) ++pos_;
    }

    const Token& Next();
    void Expect(std::string_view word);
    std::string Name();
    bool Boundary() const;
    void Closer(std::string_view word);

    void ParseHandler(Script& script);
    StmtList Block(std::initializer_list<std::string_view> terminators);
    Stmt Statement();
    std::unique_ptr<Expr> ParseExpr(int min_level);
    std::unique_ptr<Expr> Unary();
    std::unique_ptr<Expr> ParseCall(const Token& head);

    static const Token kNone;
    std::vector<const Token*> tokens_;
    size_t pos_ = 0;
    int nesting_ = 0;
};

const Token Parser::kNone{};

const Token& Parser::Next() {
    if (AtEnd()) Fail("unexpected end");
    return *tokens_[pos_++];
}

void Parser::Expect(std::string_view word) {
    if (!CurIs(word)) Fail(std::string("expected ") + std::string(word));
    ++pos_;
}

std::string Parser::Name() {
    const Token& t = Next();
    if (t.Kind != TokenKind::Name) Fail("expected variable name");
    return t.Text;
}

bool Parser::Boundary() const {
    return CurIs("code") || CurIs("endcode") || CurIs("case") || CurIs("endswitch");
}

// A tolerant closing word: a block cut short by the end of the script or
// of its handler (and an `if` cut short by the end of a switch case) needs
// no closing word.
void Parser::Closer(std::string_view word) {
    if (AtEnd() || CurIs("code") || CurIs("endcode")) return;
    if (word == "endif" && (CurIs("case") || CurIs("endswitch"))) return;
    Expect(word);
}

std::shared_ptr<Script> Parser::ParseScript() {
    bool has_handlers = false;
    for (const Token* t : tokens_) has_handlers |= IsWord(*t, "code");
    auto script = std::make_shared<Script>();
    SkipSeparators();
    while (!AtEnd()) {
        if (CurIs("code")) {
            ParseHandler(*script);
        } else {
            const size_t mark = pos_;
            try {
                Stmt s = Statement();
                script->TopLevel.push_back(std::move(s));
            } catch (const ParseFailure&) {
                if (!has_handlers) throw;
                // Drop the broken statement and everything up to the next
                // handler.
                pos_ = mark;
                while (!AtEnd() && !CurIs("code")) ++pos_;
            }
        }
        SkipSeparators();
    }
    return script;
}

void Parser::ParseHandler(Script& script) {
    ++pos_; // "code"
    Handler h;
    h.Name = Name();
    Expect("(");
    while (!CurIs(")")) {
        h.Params.push_back(Name());
        h.ParamKeys.push_back(vk::ToLower(h.Params.back()));
        if (CurIs(",")) ++pos_;
    }
    ++pos_; // ")"
    h.Body = Block({"endcode", "code"});
    if (CurIs("endcode")) ++pos_;
    std::string key = vk::ToLower(h.Name);
    auto it = script.Handlers.find(key);
    if (it == script.Handlers.end()) {
        script.Order.push_back(key);
        script.Handlers.emplace(std::move(key), std::move(h));
    } else {
        it->second = std::move(h);
    }
}

StmtList Parser::Block(std::initializer_list<std::string_view> terminators) {
    Nest nest(*this, "nesting exceeds limit");
    StmtList out;
    SkipSeparators();
    for (;;) {
        if (AtEnd() || Boundary()) break;
        bool stop = false;
        for (std::string_view t : terminators) stop |= CurIs(t);
        if (stop) break;
        out.push_back(Statement());
        SkipSeparators();
    }
    return out;
}

Stmt Parser::Statement() {
    const Token& t = Cur();
    Stmt s;
    if (t.Kind == TokenKind::Word) {
        const std::string& w = t.Text;
        if (w == "/") {
            // A comment runs to the end of the line.
            while (!AtEnd() && Cur().Kind != TokenKind::Separator) ++pos_;
            s.Kind = StmtKind::Noop;
        } else if (w == "if") {
            ++pos_;
            s.Kind = StmtKind::If;
            s.Condition = ParseExpr(1);
            s.Body = Block({"else", "endif"});
            if (CurIs("else")) {
                ++pos_;
                s.Else = Block({"endif"});
            }
            Closer("endif");
        } else if (w == "for") {
            ++pos_;
            s.Kind = StmtKind::For;
            s.Name = Name();
            s.Key = vk::ToLower(s.Name);
            Expect("=");
            s.From = ParseExpr(1);
            Expect("to");
            s.To = ParseExpr(1);
            if (CurIs("step")) {
                ++pos_;
                s.Step = ParseExpr(1);
            }
            s.Body = Block({"endfor"});
            Expect("endfor");
        } else if (w == "while") {
            ++pos_;
            s.Kind = StmtKind::While;
            s.Condition = ParseExpr(1);
            s.Body = Block({"endwhile"});
            Expect("endwhile");
        } else if (w == "switch") {
            ++pos_;
            s.Kind = StmtKind::Switch;
            s.Value = ParseExpr(1);
            Block({"case", "endswitch"}); // must parse, never runs
            while (CurIs("case")) {
                ++pos_;
                Case c;
                c.Match = ParseExpr(1);
                c.Body = Block({"case", "endswitch"});
                s.Cases.push_back(std::move(c));
            }
            Closer("endswitch");
        } else if (w == "return") {
            ++pos_;
            s.Kind = StmtKind::Return;
            if (!AtEnd() && Cur().Kind != TokenKind::Separator) s.Value = ParseExpr(1);
        } else if (w == "exitcode" || w == "passcode") {
            ++pos_;
            s.Kind = w == "exitcode" ? StmtKind::ExitCode : StmtKind::PassCode;
            if (IsWord(Peek(0), "(") && IsWord(Peek(1), ")")) pos_ += 2;
        } else if (w == "local" || w == "global" || w == "dumplocal" || w == "dumpglobal") {
            ++pos_;
            s.Kind = w == "local"       ? StmtKind::Local
                     : w == "global"    ? StmtKind::Global
                     : w == "dumplocal" ? StmtKind::DumpLocal
                                        : StmtKind::DumpGlobal;
            s.Names.push_back(Name());
            while (CurIs(",")) {
                ++pos_;
                s.Names.push_back(Name());
            }
            for (const std::string& n : s.Names) s.Keys.push_back(vk::ToLower(n));
        } else {
            auto e = ParseExpr(1);
            if (e->Kind != ExprKind::Call) Fail("expected command");
            s.Kind = StmtKind::Call;
            s.Value = std::move(e);
        }
        return s;
    }
    if (t.Kind == TokenKind::Name) {
        const Token& after = Peek(1);
        if (IsWord(after, "=")) {
            pos_ += 2;
            s.Kind = StmtKind::Assign;
            s.Name = t.Text;
            s.Key = vk::ToLower(t.Text);
            s.Value = ParseExpr(1);
        } else if (after.Text == "(") {
            auto e = ParseExpr(1);
            if (e->Kind != ExprKind::Call) Fail("expected call");
            s.Kind = StmtKind::Call;
            s.Value = std::move(e);
        } else {
            // A name alone: the rest of its line is ignored.
            while (!AtEnd() && Cur().Kind != TokenKind::Separator) ++pos_;
            s.Kind = StmtKind::Noop;
        }
        return s;
    }
    Fail("unexpected statement");
}

std::unique_ptr<Expr> Parser::ParseExpr(int min_level) {
    Nest nest(*this, "expression nesting exceeds limit");
    auto left = Unary();
    const auto& table = Precedence();
    ChainNest chain(*this);
    for (;;) {
        const Token& t = Cur();
        if (t.Kind != TokenKind::Word) break;
        auto it = table.find(t.Text);
        if (it == table.end() || it->second.level < min_level) break;
        chain.Add("expression nesting exceeds limit");
        ++pos_;
        auto bin = std::make_unique<Expr>();
        bin->Kind = ExprKind::Binary;
        bin->Text = t.Text;
        bin->Op = it->second.op;
        bin->Left = std::move(left);
        bin->Right = ParseExpr(it->second.level + 1);
        left = std::move(bin);
    }
    return left;
}

std::unique_ptr<Expr> Parser::Unary() {
    if (CurIs("not") || CurIs("-")) {
        const Token& op = *tokens_[pos_++];
        Nest nest(*this, "unary nesting exceeds limit");
        auto e = std::make_unique<Expr>();
        e->Kind = ExprKind::Unary;
        e->Text = op.Text;
        e->Left = Unary();
        return e;
    }
    const Token& t = Next();
    auto e = std::make_unique<Expr>();
    switch (t.Kind) {
    case TokenKind::String:
        e->Kind = ExprKind::String;
        e->Text = t.Text;
        return e;
    case TokenKind::Number:
        e->Kind = ExprKind::Number;
        e->Number = t.Number;
        return e;
    case TokenKind::Name:
        if (CurIs("(")) return ParseCall(t);
        e->Kind = ExprKind::Variable;
        e->Text = t.Text;
        e->Key = vk::ToLower(t.Text);
        return e;
    case TokenKind::Word:
        if (t.Text == "(") {
            auto inner = ParseExpr(1);
            Expect(")");
            return inner;
        }
        if (t.Text == "me" || t.Text == "target") {
            e->Kind = t.Text == "me" ? ExprKind::Me : ExprKind::Target;
            return e;
        }
        if (t.Text == "true" || t.Text == "false") {
            e->Kind = ExprKind::Bool;
            e->Bool = t.Text == "true";
            return e;
        }
        if (!vk::IsOperatorOpcode(t.Opcode)) {
            if (CurIs("(")) return ParseCall(t);
            // A built-in word used without parentheses.
            e->Kind = ExprKind::Call;
            e->Text = t.Text;
            e->Key = vk::ToLower(t.Text);
            e->Opcode = t.Opcode;
            return e;
        }
        break;
    default:
        break;
    }
    Fail("unexpected expression");
}

std::unique_ptr<Expr> Parser::ParseCall(const Token& head) {
    Expect("(");
    auto e = std::make_unique<Expr>();
    e->Kind = ExprKind::Call;
    e->Text = head.Text;
    e->Key = vk::ToLower(head.Text);
    e->Opcode = head.Kind == TokenKind::Word ? head.Opcode : 0;
    while (!CurIs(")")) {
        if (AtEnd()) Fail("unexpected end");
        e->Args.push_back(ParseExpr(1));
        if (CurIs(",")) ++pos_;
    }
    ++pos_; // ")"
    return e;
}

} // namespace

ParseResult Parse(const std::vector<vk::Token>& tokens) {
    Parser p(tokens);
    try {
        return ParseResult{p.ParseScript(), vk::Error()};
    } catch (ParseFailure& f) {
        return ParseResult{nullptr, std::move(f.err)};
    }
}

const char* StmtKindName(StmtKind kind) {
    switch (kind) {
    case StmtKind::If:
        return "if";
    case StmtKind::For:
        return "for";
    case StmtKind::While:
        return "while";
    case StmtKind::Switch:
        return "switch";
    case StmtKind::Return:
        return "return";
    case StmtKind::ExitCode:
        return "exitcode";
    case StmtKind::PassCode:
        return "passcode";
    case StmtKind::Local:
        return "local";
    case StmtKind::Global:
        return "global";
    case StmtKind::DumpLocal:
        return "dumplocal";
    case StmtKind::DumpGlobal:
        return "dumpglobal";
    case StmtKind::Assign:
        return "assign";
    case StmtKind::Call:
        return "call";
    case StmtKind::Noop:
        return "noop";
    }
    return "?";
}

const char* ExprKindName(ExprKind kind) {
    switch (kind) {
    case ExprKind::Number:
        return "number";
    case ExprKind::String:
        return "string";
    case ExprKind::Variable:
        return "variable";
    case ExprKind::Bool:
        return "bool";
    case ExprKind::Me:
        return "me";
    case ExprKind::Target:
        return "target";
    case ExprKind::Unary:
        return "unary";
    case ExprKind::Binary:
        return "binary";
    case ExprKind::Call:
        return "call";
    }
    return "?";
}

} // namespace script
