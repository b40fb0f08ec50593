#pragma once
// Grants achievements as the game plays: events (movies, lines, voices)
// test the event rules, a periodic poll tests the state rules, and count
// rules settle after every call. The ids unlocked earlier come from the
// host; new unlocks go out through the hook.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "game/engine/achievements.h"
#include "game/script/value.h"

namespace engine {

class Session;

class AchievementTracker {
public:
    AchievementTracker(const std::vector<achRule>& rules, std::function<void(const Achievement&)> unlock);

    std::function<void(const Achievement&)> Unlock;
    // While set, Event and Poll do nothing: events are dropped, not queued.
    bool Off = false;

    void Event(Session* s, std::string_view kind, std::string_view name);
    void Poll(Session* s);
    // Marks an id unlocked without a hook call (an id the host restored);
    // ids that name no row and repeats are ignored.
    void Restore(const std::string& id);
    bool IsUnlocked(const std::string& id) const { return unlocked.count(id) != 0; }
    int64_t Total() const { return total; }

private:
    void grant(const Achievement& a);
    void settleCounts();
    bool countsHold(const achRule& rule) const;
    bool stateHolds(Session& s, const achRule& rule) const;

    const std::vector<achRule>& rules;
    std::unordered_set<std::string> unlocked;
    std::map<std::string, int64_t> byCat;
    int64_t total = 0;
};

// A tracker over the built-in catalogue (or `catalogue`) with the restored
// ids; none and the catalogue's error when it failed.
std::pair<std::unique_ptr<AchievementTracker>, vk::Error> NewAchievementTracker(
    const std::vector<std::string>& restored, std::function<void(const Achievement&)> unlock,
    const AchievementCatalogue& catalogue = loadAchievements());

// Whether the game runs its guided tour: the global "tour" is true.
bool achTouring(Session& s);
// A stage file name in its normal form: "/" for "\", lower case, last path
// element ("" becomes ".").
std::string achStageName(std::string_view name);
// Tests one state condition (also used by the hint table).
bool achStateHolds(Session& s, const std::string& kind, const std::string& name, const std::string& op,
                   const std::string& value);
// Compares a script value with a condition's value text.
bool achCompare(const script::Value& current, const std::string& op, const std::string& value);

} // namespace engine
