#include "game/engine/achievements.h"

namespace engine {

// The rows known so far; the full table arrives as data of the same form.
std::string_view achievementTable() {
    static constexpr std::string_view table = R"([
  {"id": "first_steps", "title": "A Matter of Record", "description": "",
   "category": "meta", "hidden": false, "trigger": "count:*>=1"},
  {"id": "mission_two", "title": "Late Morning Intrigues", "description": "",
   "category": "story", "hidden": false, "trigger": "global:mission>=2"},
  {"id": "history_judged", "title": "The Verdict of History", "description": "",
   "category": "ending", "hidden": true, "trigger": "stage:narend.stg"},
  {"id": "tour_bridge", "title": "Captain for a Day", "description": "",
   "category": "exploration", "hidden": false, "trigger": "set:bridge & global:tour=true"},
  {"id": "completionist", "title": "Out of Time", "description": "",
   "category": "meta", "hidden": false, "trigger": "count:*>=4"}
])";
    return table;
}

} // namespace engine
