#pragma once
// The parsed form of a script: named handlers (code blocks) and top-level
// statements. The tree is never changed after parsing, except for the
// interpreter's lookup caches, which only remember where a name was found
// and are checked before every reuse. A script is run by one interpreter
// at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace script {

enum class ExprKind : uint8_t { Number, String, Variable, Bool, Me, Target, Unary, Binary, Call };

enum class BinaryOp : uint8_t { None, Or, And, Eq, Ne, Gt, Lt, Ge, Le, Concat, Add, Sub, Mul, Div };

// Where a variable was last found: its index in the frame's locals (or
// that it was absent) under the locals' shape, and likewise in the globals.
struct VarCache {
    uint64_t local_shape = 0;
    int32_t local_index = -1;
    uint64_t global_shape = 0;
    int32_t global_index = -1;
};

struct Handler;

// What a call resolved to, valid while the calling instance and the
// interpreter's registrations are those it was resolved under. The first
// two targets are chosen before the arguments are evaluated, the others
// after, so the lookup order holds even when evaluating the arguments
// changes the registrations.
struct CallCache {
    enum class Early : uint8_t { Unresolved, OwnHandler, Special, Late };
    enum class Late : uint8_t { Unresolved, Builtin, Ancestor, Fallback, Unknown };
    Early early = Early::Unresolved;
    Late late = Late::Unresolved;
    uint64_t instance_serial = 0;
    uint64_t generation = 0;
    const void* entry = nullptr;      // the special form or built-in
    const Handler* handler = nullptr; // own or inherited handler
    size_t owner = 0;                 // ancestor depth (0 = parent) or fallback index
};

struct Expr {
    ExprKind Kind = ExprKind::Number;
    double Number = 0;
    std::string Text; // as written
    bool Bool = false;
    uint16_t Opcode = 0;
    std::unique_ptr<Expr> Left, Right;
    std::vector<std::unique_ptr<Expr>> Args;

    // Resolved once when parsed: the lower-cased name of a variable or a
    // call, and the operator of a binary expression.
    std::string Key;
    BinaryOp Op = BinaryOp::None;
    mutable VarCache var_cache;
    mutable CallCache call_cache;

    // Out of line: the implicit destructor of a recursive tree is large,
    // and every file that holds an expression would compile its own copy.
    Expr();
    ~Expr();
    Expr(Expr&&) noexcept;
    Expr& operator=(Expr&&) noexcept;
};

using ExprList = std::vector<std::unique_ptr<Expr>>;

enum class StmtKind : uint8_t {
    If,
    For,
    While,
    Switch,
    Return,
    ExitCode,
    PassCode,
    Local,
    Global,
    DumpLocal,
    DumpGlobal,
    Assign,
    Call,
    Noop,
};

struct Stmt;
using StmtList = std::vector<Stmt>;

struct Case {
    std::unique_ptr<Expr> Match;
    StmtList Body;
};

struct Stmt {
    StmtKind Kind = StmtKind::Noop;
    std::string Name;               // assign target or loop variable, as written
    std::string Key;                // Name lower-cased
    std::vector<std::string> Names; // declarations, as written
    std::vector<std::string> Keys;  // Names lower-cased
    std::unique_ptr<Expr> Value, Condition, From, To, Step;
    StmtList Body, Else;
    std::vector<Case> Cases;
    mutable VarCache var_cache; // for Name

    Stmt();
    ~Stmt();
    Stmt(Stmt&&) noexcept;
    Stmt& operator=(Stmt&&) noexcept;
};

struct Handler {
    std::string Name; // as written
    std::vector<std::string> Params;
    std::vector<std::string> ParamKeys; // lower-cased
    StmtList Body;
};

struct Script {
    std::unordered_map<std::string, Handler> Handlers; // by lower-cased name
    std::vector<std::string> Order;                    // lower-cased names, by first definition
    StmtList TopLevel;                                 // kept, never run

    const Handler* Find(const std::string& key) const {
        auto it = Handlers.find(key);
        return it == Handlers.end() ? nullptr : &it->second;
    }
};

const char* StmtKindName(StmtKind kind);
const char* ExprKindName(ExprKind kind);

} // namespace script
