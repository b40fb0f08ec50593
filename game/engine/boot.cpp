#include "game/engine/boot.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "game/script/parser.h"
#include "game/vk/container.h"
#include "game/vk/script.h"
#include "game/vk/text.h"

namespace engine {

namespace {

using script::ExprKind;
using script::StmtKind;

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void AddOnce(std::vector<std::string>& list, const std::string& name) {
    std::string lower = vk::ToLower(name);
    if (std::find(list.begin(), list.end(), lower) == list.end()) list.push_back(std::move(lower));
}

// The text of the first argument when it is a string literal; else empty.
std::string LiteralArg(const script::Expr& call) {
    if (call.Args.empty() || !call.Args[0] || call.Args[0]->Kind != ExprKind::String) return {};
    return call.Args[0]->Text;
}

// Every handler of the boot file by lower-cased name, in file order. The
// parsed scripts are kept alive alongside, since the handlers live in them.
struct HandlerTable {
    std::vector<std::shared_ptr<script::Script>> scripts;
    std::map<std::string, std::vector<const script::Handler*>> byName;

    void WalkAll(const std::string& name, const CallVisitor& visit) const {
        auto it = byName.find(name);
        if (it == byName.end()) return;
        for (const script::Handler* h : it->second) walkStatements(h->Body, visit);
    }
};

HandlerTable ReadHandlers(const vk::Bytes& bootfile) {
    HandlerTable table;
    vk::Result<vk::File> file = vk::ReadFile(bootfile);
    if (file.err) return table;
    // The first container is not a script.
    for (size_t i = 1; i < file.value.Containers.size(); ++i) {
        const vk::Container& c = file.value.Containers[i];
        if (c.Gap) continue;
        vk::DecodedScript decoded = vk::DecodeScript(c.Data);
        if (decoded.err || decoded.tokens.empty()) continue;
        script::ParseResult parsed = script::Parse(decoded.tokens);
        if (parsed.err || !parsed.script) continue;
        for (const std::string& name : parsed.script->Order) {
            if (const script::Handler* h = parsed.script->Find(name)) table.byName[name].push_back(h);
        }
        table.scripts.push_back(std::move(parsed.script));
    }
    return table;
}

// Pass 1: the files the boot handler and everything it calls open, depth
// first, each handler followed at most once (which also ends call cycles).
class ResourceWalk {
public:
    // Real boot scripts call a few handlers deep; a longer chain of calls
    // is not followed further, so a hostile file cannot exhaust the stack.
    static constexpr int kMaxFollowDepth = 128;

    ResourceWalk(const HandlerTable& table, BootPlan& plan) : table_(table), plan_(plan) {}

    void Follow(const std::string& handler) {
        const std::string name = vk::ToLower(handler);
        if (depth_ >= kMaxFollowDepth || !followed_.insert(name).second) return;
        ++depth_;
        table_.WalkAll(name, [this](const script::Expr& call) { Visit(call); });
        --depth_;
    }

private:
    void Visit(const script::Expr& call) {
        static const std::set<std::string> kRecorded = {"playmovie",     "playtheme",    "opensetfile",
                                                        "opencastfile",  "openshopfile", "playnewtheme",
                                                        "openstagefile", "opentrackfile"};
        const std::string& name = call.Key;
        if (kRecorded.count(name) != 0) {
            const std::string literal = LiteralArg(call);
            if (literal.empty()) return;
            AddOnce(plan_.Resources, name == "opensetfile" ? setFileName(literal) : literal);
            if (name == "opencastfile") AddOnce(plan_.Casts, literal);
            return;
        }
        if (call.Opcode != 0) return; // a built-in command
        Follow(name);
    }

    const HandlerTable& table_;
    BootPlan& plan_;
    std::set<std::string> followed_{"advanceday", "advancetour"};
    int depth_ = 0;
};

} // namespace

std::string setFileName(const std::string& name) {
    size_t at = name.size();
    while (at > 0 && IsAsciiAlnum(name[at - 1])) --at;
    const bool has_ext = at < name.size() && at > 0 && name[at - 1] == '.';
    return has_ext ? name : name + ".set";
}

void walkExpr(const script::Expr* e, const CallVisitor& visit) {
    if (e == nullptr) return;
    switch (e->Kind) {
    case ExprKind::Call:
        visit(*e);
        for (const auto& arg : e->Args) walkExpr(arg.get(), visit);
        break;
    case ExprKind::Unary:
        walkExpr(e->Left.get(), visit);
        break;
    case ExprKind::Binary:
        walkExpr(e->Left.get(), visit);
        walkExpr(e->Right.get(), visit);
        break;
    default:
        break;
    }
}

void walkStatements(const script::StmtList& body, const CallVisitor& visit) {
    for (const script::Stmt& s : body) {
        switch (s.Kind) {
        case StmtKind::If:
        case StmtKind::While:
            walkExpr(s.Condition.get(), visit);
            walkStatements(s.Body, visit);
            walkStatements(s.Else, visit);
            break;
        case StmtKind::For:
            walkExpr(s.From.get(), visit);
            walkExpr(s.To.get(), visit);
            walkExpr(s.Step.get(), visit);
            walkStatements(s.Body, visit);
            break;
        case StmtKind::Call:
        case StmtKind::Assign:
        case StmtKind::Return:
            walkExpr(s.Value.get(), visit);
            break;
        case StmtKind::Switch:
            walkExpr(s.Value.get(), visit);
            for (const script::Case& c : s.Cases) {
                walkExpr(c.Match.get(), visit);
                walkStatements(c.Body, visit);
            }
            break;
        default:
            break;
        }
    }
}

BootPlan ReadBootPlan(const vk::Bytes& bootfile) {
    BootPlan plan;
    const HandlerTable table = ReadHandlers(bootfile);
    if (table.byName.empty()) return plan;

    ResourceWalk(table, plan).Follow("boot");

    for (const char* day : {"advanceday", "advancetour"}) {
        if (plan.LandingSet) break;
        table.WalkAll(day, [&plan](const script::Expr& call) {
            if (plan.LandingSet) return;
            const std::string& name = call.Key;
            if (name != "initall" && name != "changeset" && name != "gotospecial" && name != "opensetfile")
                return;
            const std::string literal = LiteralArg(call);
            if (!literal.empty()) plan.LandingSet = vk::ToLower(setFileName(literal));
        });
    }

    table.WalkAll("setpath", [&plan](const script::Expr& call) {
        if (call.Key != "currentcd") return;
        const std::string literal = LiteralArg(call);
        if (!literal.empty()) AddOnce(plan.Volumes, literal);
    });
    return plan;
}

} // namespace engine
