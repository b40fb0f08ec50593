#pragma once
// The achievement catalogue: rows with a trigger each, written in a small
// rule language of conditions joined by " & ". Conditions are events (a
// movie starts, a line is spoken, a voice plays), states of the game (set,
// stage, flat, prop and actor owners, script globals) or counts of
// achievements already unlocked.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/vk/result.h"

namespace engine {

struct Achievement {
    std::string ID;
    std::string Title;
    std::string Description;
    std::string Category;
    bool Hidden = false;
    std::string Trigger;
};

struct achCond {
    std::string kind;  // lower case
    std::string name;
    std::string op;    // empty, or one of the six comparisons
    std::string value; // empty without a comparison
};

struct achRule {
    Achievement achievement;
    std::optional<achCond> event;
    std::vector<achCond> state;
    std::vector<achCond> counts;
    bool tour = false; // the rule names the global "tour"
};

inline constexpr std::array<std::string_view, 10> achievementKinds = {
    "movie", "speak", "voice", "set", "stage", "flat", "prop", "actor", "global", "count"};
inline constexpr std::array<std::string_view, 3> achievementEvents = {"movie", "speak", "voice"};

vk::Result<achCond> parseAchCond(std::string_view text);
vk::Result<achRule> parseAchRule(const std::string& id, const std::string& title, const std::string& description,
                                 const std::string& category, bool hidden, const std::string& trigger);

// The last path element of a name: trailing "/" dropped, then everything
// up to the last "/"; "" gives "." and a name of only "/" gives "/".
std::string achBaseName(std::string_view name);

struct AchievementCatalogue {
    std::vector<Achievement> rows;
    std::vector<achRule> rules; // the rules parsed before any error
    vk::Error err;
};

// Decodes a catalogue table (a JSON array of rows; keys match ignoring
// case, other keys are skipped) and parses every trigger in order.
AchievementCatalogue decodeAchievements(std::string_view table);

// The catalogue built into the program, decoded once per process; every
// caller shares it, a failure included.
const AchievementCatalogue& loadAchievements();

// The table built into the program.
std::string_view achievementTable();

// The host's catalogue list: every row with "id", "title", "description",
// "category", "hidden" (only when true) and "trigger".
nlohmann::ordered_json AchievementsJSON(const std::vector<Achievement>& rows);

} // namespace engine
