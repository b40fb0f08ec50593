#include "game/engine/achievements_tracker.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "game/engine/session.h"
#include "game/engine/stage.h"
#include "game/script/text.h"
#include "game/vk/text.h"

namespace engine {

namespace {

std::string achSlashes(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string_view achDropSet(std::string_view name) {
    constexpr std::string_view ending = ".set";
    if (name.size() >= ending.size() && name.substr(name.size() - ending.size()) == ending)
        name.remove_suffix(ending.size());
    return name;
}

bool achSameIgnoringCase(std::string_view a, std::string_view b) {
    return vk::ToLower(a) == vk::ToLower(b);
}

// A decimal number as a 64-bit float parse reads it: the whole text.
bool achParseNumber(const std::string& text, double& out) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return false;
    // Hexadecimal forms are not decimal numbers; infinities and NaN are.
    if (text.find_first_of("xX") != std::string::npos && text.find_first_of("nN") == std::string::npos) return false;
    if (errno == ERANGE && std::isinf(v)) return false;
    out = v;
    return true;
}

} // namespace

std::string achStageName(std::string_view name) {
    return achBaseName(vk::ToLower(achSlashes(name)));
}

bool achCompare(const script::Value& current, const std::string& op, const std::string& value) {
    std::string text = value;
    const std::string lower = vk::ToLower(value);
    if (lower == "true") text = "1";
    else if (lower == "false") text = "0";
    double number = 0;
    const bool numeric = achParseNumber(text, number);
    const script::Value rhs = numeric ? script::Num(number) : script::Str(text);
    if (op == "=") return script::Equal(current, rhs);
    if (op == "!=") return !script::Equal(current, rhs);
    if (!numeric) return false;
    if (current.IsString && script::TrimSpace(current.Text).empty()) return false;
    const double v = current.Num();
    if (op == "<") return v < number;
    if (op == ">") return v > number;
    if (op == "<=") return v <= number;
    if (op == ">=") return v >= number;
    return false;
}

bool achTouring(Session& s) {
    const script::Value* tour = s.Interp.Globals.FindLower("tour");
    return tour != nullptr && tour->Truthy();
}

bool achStateHolds(Session& s, const std::string& kind, const std::string& name, const std::string& op,
                   const std::string& value) {
    if (kind == "set")
        return s.SetVisible && s.SetName != "none" &&
               achSameIgnoringCase(achDropSet(s.CurrentSetFile), achDropSet(name));
    if (kind == "flat" || kind == "stage") {
        const StageController* stage = s.StageCtrl.get();
        if (stage == nullptr || stage->Name == "none") return false;
        if (kind == "stage") return achStageName(stage->Name) == name;
        const size_t slash = name.find('/');
        const std::string stagePart = name.substr(0, slash);
        const std::string flatPart = slash == std::string::npos ? "" : name.substr(slash + 1);
        return achStageName(stage->Name) == stagePart && achSameIgnoringCase(stage->CurrentFlat, flatPart);
    }
    const std::string key = vk::ToLower(name);
    if (kind == "prop") {
        const PropRef prop = s.Dispatch.Props->Get(key);
        return prop ? achCompare(prop->Owner, op, value) : op == "!=";
    }
    if (kind == "actor") {
        const ActorRef actor = s.Dispatch.Actors->Get(key);
        return actor ? achCompare(actor->Owner, op, value) : op == "!=";
    }
    if (kind == "global") {
        const script::Value* v = s.Interp.Globals.FindLower(key);
        return v != nullptr ? achCompare(*v, op, value) : op == "!=";
    }
    return false;
}

AchievementTracker::AchievementTracker(const std::vector<achRule>& rules_, std::function<void(const Achievement&)> unlock)
    : Unlock(std::move(unlock)), rules(rules_) {}

void AchievementTracker::Restore(const std::string& id) {
    if (unlocked.count(id) != 0) return;
    for (const achRule& r : rules) {
        if (r.achievement.ID != id) continue;
        unlocked.insert(id);
        ++byCat[r.achievement.Category];
        ++total;
        return;
    }
}

void AchievementTracker::grant(const Achievement& a) {
    unlocked.insert(a.ID);
    ++byCat[a.Category];
    ++total;
    if (Unlock) Unlock(a);
}

bool AchievementTracker::countsHold(const achRule& rule) const {
    for (const achCond& c : rule.counts) {
        const int64_t n = std::strtoll(c.value.c_str(), nullptr, 10);
        if (c.name == "*") {
            if (total < n) return false;
            continue;
        }
        auto it = byCat.find(c.name);
        if ((it == byCat.end() ? 0 : it->second) < n) return false;
    }
    return true;
}

bool AchievementTracker::stateHolds(Session& s, const achRule& rule) const {
    for (const achCond& c : rule.state)
        if (!achStateHolds(s, c.kind, c.name, c.op, c.value)) return false;
    return countsHold(rule);
}

void AchievementTracker::settleCounts() {
    // Each pass grants at least one rule or ends, so the passes are bounded
    // by the number of count rules plus one.
    for (bool granted = true; granted;) {
        granted = false;
        for (const achRule& r : rules) {
            if (r.counts.empty() || r.event || !r.state.empty() || unlocked.count(r.achievement.ID) != 0) continue;
            if (!countsHold(r)) continue;
            grant(r.achievement);
            granted = true;
        }
    }
}

void AchievementTracker::Event(Session* s, std::string_view kind, std::string_view name) {
    if (s == nullptr || Off) return;
    std::string normal(name);
    if (kind == "movie") normal = achBaseName(vk::ToLower(achSlashes(name)));
    normal = vk::ToLower(normal);
    const bool touring = achTouring(*s);
    for (const achRule& r : rules) {
        if (!r.event || unlocked.count(r.achievement.ID) != 0) continue;
        if (r.event->kind != kind || r.event->name != normal) continue;
        if (touring && !r.tour) continue;
        if (stateHolds(*s, r)) grant(r.achievement);
    }
    settleCounts();
}

void AchievementTracker::Poll(Session* s) {
    if (s == nullptr || Off) return;
    const bool touring = achTouring(*s);
    for (const achRule& r : rules) {
        if (r.event || r.state.empty() || unlocked.count(r.achievement.ID) != 0) continue;
        if (touring && !r.tour) continue;
        if (stateHolds(*s, r)) grant(r.achievement);
    }
    settleCounts();
}

std::pair<std::unique_ptr<AchievementTracker>, vk::Error> NewAchievementTracker(
    const std::vector<std::string>& restored, std::function<void(const Achievement&)> unlock,
    const AchievementCatalogue& catalogue) {
    if (catalogue.err) return {nullptr, catalogue.err};
    auto tracker = std::make_unique<AchievementTracker>(catalogue.rules, std::move(unlock));
    for (const std::string& id : restored) tracker->Restore(id);
    return {std::move(tracker), vk::Error()};
}

} // namespace engine
