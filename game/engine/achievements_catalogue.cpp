#include <mutex>
#include <unordered_set>

#include "game/engine/achievements.h"

namespace engine {

namespace {

using achJson = nlohmann::json;

bool achKeyIs(std::string_view key, std::string_view field) {
    return key.size() == field.size() && std::equal(key.begin(), key.end(), field.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) == b;
           });
}

// A row's field: the exact key wins, else the last key matching ignoring case.
const achJson* achField(const achJson& row, std::string_view field) {
    if (auto it = row.find(std::string(field)); it != row.end()) return &*it;
    const achJson* found = nullptr;
    for (auto it = row.begin(); it != row.end(); ++it)
        if (achKeyIs(it.key(), field)) found = &*it;
    return found;
}

vk::Error achText(const achJson& row, size_t i, std::string_view field, std::string& out) {
    const achJson* v = achField(row, field);
    if (v == nullptr || v->is_null()) return {};
    if (!v->is_string()) return vk::Errorf("achievement row %d: %q must be a string", static_cast<int64_t>(i), field);
    out = v->get<std::string>();
    return {};
}

vk::Error decodeAchRow(const achJson& row, size_t i, Achievement& a) {
    if (!row.is_object()) return vk::Errorf("achievement row %d is not an object", static_cast<int64_t>(i));
    for (auto [field, out] : {std::pair{"id", &a.ID}, {"title", &a.Title}, {"description", &a.Description},
                              {"category", &a.Category}, {"trigger", &a.Trigger}})
        if (vk::Error err = achText(row, i, field, *out)) return err;
    if (const achJson* hidden = achField(row, "hidden"); hidden != nullptr && !hidden->is_null()) {
        if (!hidden->is_boolean()) return vk::Errorf("achievement row %d: \"hidden\" must be true or false", static_cast<int64_t>(i));
        a.Hidden = hidden->get<bool>();
    }
    return {};
}

} // namespace

AchievementCatalogue decodeAchievements(std::string_view table) {
    AchievementCatalogue cat;
    const achJson doc = achJson::parse(table, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) {
        cat.err = vk::Error::New("achievement table is not a JSON array");
        return cat;
    }
    cat.rows.resize(doc.size());
    for (size_t i = 0; i < doc.size(); ++i) {
        if (vk::Error err = decodeAchRow(doc[i], i, cat.rows[i])) {
            cat.rows.clear();
            cat.err = err;
            return cat;
        }
    }
    std::unordered_set<std::string> seen;
    for (const Achievement& a : cat.rows) {
        if (a.ID.empty() || !seen.insert(a.ID).second) {
            cat.err = vk::Errorf("duplicate or empty achievement id %q", a.ID);
            break;
        }
        auto [rule, err] = parseAchRule(a.ID, a.Title, a.Description, a.Category, a.Hidden, a.Trigger);
        if (err) {
            cat.err = err;
            break;
        }
        cat.rules.push_back(std::move(rule));
    }
    return cat;
}

const AchievementCatalogue& loadAchievements() {
    static const AchievementCatalogue catalogue = decodeAchievements(achievementTable());
    return catalogue;
}

nlohmann::ordered_json AchievementsJSON(const std::vector<Achievement>& rows) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Achievement& a : rows) {
        nlohmann::ordered_json row{{"id", a.ID}, {"title", a.Title}, {"description", a.Description}, {"category", a.Category}};
        if (a.Hidden) row["hidden"] = true;
        row["trigger"] = a.Trigger;
        list.push_back(std::move(row));
    }
    return list;
}

} // namespace engine
