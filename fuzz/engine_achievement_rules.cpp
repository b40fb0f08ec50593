// Achievement triggers and whole catalogue tables from outside: the first
// byte picks a trigger or a table; a parsed rule keeps its conditions in
// their places.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/engine/achievements.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        const engine::AchievementCatalogue cat = engine::decodeAchievements(text);
        if (cat.rules.size() > cat.rows.size()) std::abort();
        return 0;
    }
    auto [rule, err] = engine::parseAchRule("fuzz", "", "", "", false, text);
    if (err) return 0;
    if (rule.event && rule.event->kind != "movie" && rule.event->kind != "speak" && rule.event->kind != "voice")
        std::abort();
    for (const engine::achCond& c : rule.counts)
        if (c.kind != "count" || c.op != ">=") std::abort();
    return 0;
}
