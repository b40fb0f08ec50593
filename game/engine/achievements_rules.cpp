#include "game/engine/achievements.h"

#include <algorithm>
#include <charconv>

#include "game/script/text.h"
#include "game/vk/text.h"

namespace engine {

namespace {

bool isAchKind(std::string_view kind) {
    return std::find(achievementKinds.begin(), achievementKinds.end(), kind) != achievementKinds.end();
}

bool isAchEvent(std::string_view kind) {
    return std::find(achievementEvents.begin(), achievementEvents.end(), kind) != achievementEvents.end();
}

// A decimal integer as the count rules write it: an optional sign and
// digits that fit in 64 bits, nothing else.
bool isAchInteger(std::string_view text) {
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    }
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// The comparisons in the order they are tried: the two-character ones
// first, so ">=" is not read as ">".
constexpr std::array<std::string_view, 6> kAchOperators = {"!=", ">=", "<=", "=", ">", "<"};

} // namespace

std::string achBaseName(std::string_view name) {
    if (name.empty()) return ".";
    while (!name.empty() && name.back() == '/') name.remove_suffix(1);
    if (name.empty()) return "/";
    const size_t slash = name.rfind('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

vk::Result<achCond> parseAchCond(std::string_view text) {
    const std::string_view trimmed = script::TrimSpace(text);
    const size_t colon = trimmed.find(':');
    const vk::Error invalid = vk::Errorf("invalid condition %q", text);
    if (colon == std::string_view::npos) return {{}, invalid};
    achCond c;
    c.kind = vk::ToLower(trimmed.substr(0, colon));
    const std::string_view rest = trimmed.substr(colon + 1);
    if (!isAchKind(c.kind) || rest.empty()) return {{}, invalid};
    if (c.kind != "prop" && c.kind != "actor" && c.kind != "global" && c.kind != "count") {
        c.name = vk::ToLower(rest);
        if (c.kind == "movie") c.name = achBaseName(c.name);
        return {std::move(c), {}};
    }
    size_t at = std::string_view::npos;
    for (std::string_view op : kAchOperators) {
        const size_t i = rest.find(op);
        if (i != std::string_view::npos && i > 0) {
            c.op = std::string(op);
            at = i;
            break;
        }
    }
    if (at == std::string_view::npos) return {{}, vk::Errorf("condition %q needs a comparison", text)};
    c.name = vk::ToLower(script::TrimSpace(rest.substr(0, at)));
    c.value = std::string(script::TrimSpace(rest.substr(at + c.op.size())));
    if ((c.kind == "prop" || c.kind == "actor") && c.op != "=" && c.op != "!=")
        return {{}, vk::Errorf("condition %q can only compare with = or !=", text)};
    if (c.kind == "count" && (c.op != ">=" || !isAchInteger(c.value)))
        return {{}, vk::Errorf("condition %q must be count:CATEGORY>=N", text)};
    return {std::move(c), {}};
}

vk::Result<achRule> parseAchRule(const std::string& id, const std::string& title, const std::string& description,
                                 const std::string& category, bool hidden, const std::string& trigger) {
    achRule rule;
    rule.achievement = {id, title, description, category, hidden, trigger};
    constexpr std::string_view separator = " & ";
    std::string_view rest = trigger;
    for (;;) {
        const size_t cut = rest.find(separator);
        auto [c, err] = parseAchCond(rest.substr(0, cut));
        if (err) return {{}, vk::Errorf("%s: %w", id, err)};
        if (isAchEvent(c.kind)) {
            if (rule.event) return {{}, vk::Errorf("%s: more than one event condition", id)};
            rule.event = std::move(c);
        } else if (c.kind == "count") {
            rule.counts.push_back(std::move(c));
        } else {
            if (c.kind == "global" && c.name == "tour") rule.tour = true;
            rule.state.push_back(std::move(c));
        }
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + separator.size());
    }
    return {std::move(rule), {}};
}

} // namespace engine
