#pragma once
// The boot plan: what the game's boot script will ask for, learnt by
// reading the boot file statically before any script runs. The files it
// opens or plays while booting, the casts among them, the set the game
// lands in and the disc volumes it names. Nothing is executed: the plan is
// a walk over the parsed statements recording the literal first argument
// of a fixed set of calls.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/script/tree.h"
#include "game/vk/bytes.h"

namespace engine {

struct BootPlan {
    std::vector<std::string> Resources; // lower-cased, first-met order, each once
    std::vector<std::string> Casts;     // likewise; each is also a resource
    std::optional<std::string> LandingSet;
    std::vector<std::string> Volumes;
};

// Never fails: unusable input gives the empty plan, or a plan from the
// scripts that could be read.
BootPlan ReadBootPlan(const vk::Bytes& bootfile);

// The name unchanged when it ends in a dot and one or more ASCII letters or
// digits; otherwise with ".set" appended.
std::string setFileName(const std::string& name);

// Called for every call expression, an outer call before those nested in
// its arguments, in source order.
using CallVisitor = std::function<void(const script::Expr& call)>;
void walkStatements(const script::StmtList& body, const CallVisitor& visit);
void walkExpr(const script::Expr* e, const CallVisitor& visit);

} // namespace engine
