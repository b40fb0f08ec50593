// Decoding the host's JSON requests: the boot configuration, commands and
// test commands. Keys match without regard to case; unknown keys are
// ignored; null leaves a field at its zero value; any other value of the
// wrong type is an error naming the key.
#include <cmath>

#include "game/engine/player.h"
#include "game/vk/format.h"
#include "game/vk/text.h"

namespace engine {

namespace {

using json = nlohmann::json;

vk::Error wrongType(const std::string& what, const std::string& key, const char* want) {
    return vk::Errorf("%s: %q must be %s", what, key, want);
}

struct fieldReader {
    std::string what;
    vk::Error err;

    void flag(const json& v, const std::string& key, bool& out) {
        if (v.is_null()) return;
        if (!v.is_boolean()) return fault(key, "true or false");
        out = v.get<bool>();
    }
    void text(const json& v, const std::string& key, std::string& out) {
        if (v.is_null()) return;
        if (!v.is_string()) return fault(key, "a string");
        out = v.get<std::string>();
    }
    void number(const json& v, const std::string& key, double& out) {
        if (v.is_null()) return;
        if (!v.is_number()) return fault(key, "a number");
        out = v.get<double>();
    }
    void texts(const json& v, const std::string& key, std::vector<std::string>& out) {
        if (v.is_null()) return;
        if (!v.is_array()) return fault(key, "a list of strings");
        for (const json& e : v) {
            if (!e.is_string()) return fault(key, "a list of strings");
            out.push_back(e.get<std::string>());
        }
    }
    void numbers(const json& v, const std::string& key, std::vector<double>& out) {
        if (v.is_null()) return;
        if (!v.is_array()) return fault(key, "a list of numbers");
        for (const json& e : v) {
            if (!e.is_number()) return fault(key, "a list of numbers");
            out.push_back(e.get<double>());
        }
    }
    void textMap(const json& v, const std::string& key, std::map<std::string, std::string>& out) {
        if (v.is_null()) return;
        if (!v.is_object()) return fault(key, "an object of strings");
        for (const auto& [k, e] : v.items()) {
            if (!e.is_string()) return fault(key, "an object of strings");
            out[k] = e.get<std::string>();
        }
    }
    void id(const json& v, const std::string& key, uint64_t& out) {
        if (v.is_null()) return;
        if (!v.is_number()) return fault(key, "a number");
        // Whole numbers exactly: 2^64 - 1 does not survive a trip through a double.
        if (v.is_number_unsigned()) {
            out = v.get<uint64_t>();
            return;
        }
        const double x = v.get<double>();
        if (!(x >= 0 && x < 18446744073709551616.0) || x != std::floor(x)) return fault(key, "a whole number");
        out = static_cast<uint64_t>(x);
    }
    void fault(const std::string& key, const char* want) {
        if (!err) err = wrongType(what, key, want);
    }
};

vk::Error notAnObject(const std::string& what) {
    return vk::Errorf("%s: not a JSON object", what);
}

} // namespace

vk::Result<PlayerConfig> DecodePlayerConfig(const json& in) {
    if (in.is_null()) return {};
    if (!in.is_object()) return {{}, notAnObject("player config")};
    PlayerConfig c;
    fieldReader r{"player config", {}};
    for (const auto& [raw, v] : in.items()) {
        const std::string k = vk::ToLower(raw);
        if (k == "timed_subtitles") r.flag(v, raw, c.TimedSubtitles);
        else if (k == "disable_autosave") r.flag(v, raw, c.DisableAutosave);
        else if (k == "vector_ui") r.text(v, raw, c.VectorUI);
        else if (k == "hd_pack") r.text(v, raw, c.HDPack);
        else if (k == "hd_sync") r.flag(v, raw, c.HDSync);
        else if (k == "index") r.textMap(v, raw, c.Index);
        else if (k == "save") r.text(v, raw, c.Save);
        else if (k == "testing") r.flag(v, raw, c.Testing);
        else if (k == "achievements") r.texts(v, raw, c.Achievements);
        else if (k == "disable_achievements") r.flag(v, raw, c.DisableAchievements);
        else if (k == "original_items") r.flag(v, raw, c.OriginalItems);
        else if (k == "clues") r.flag(v, raw, c.Clues);
        else if (k == "hints") r.flag(v, raw, c.Hints);
        else if (k == "gamma") r.numbers(v, raw, c.Gamma);
    }
    if (r.err) return {{}, r.err};
    return {std::move(c), {}};
}

vk::Result<PlayerCommand> DecodePlayerCommand(const json& in) {
    if (!in.is_object()) return {{}, notAnObject("player command")};
    PlayerCommand c;
    fieldReader r{"player command", {}};
    for (const auto& [raw, v] : in.items()) {
        const std::string k = vk::ToLower(raw);
        if (k == "action") r.text(v, raw, c.Action);
        else if (k == "kind") r.text(v, raw, c.Kind);
        else if (k == "key") c.Key = v;
        else if (k == "x") r.number(v, raw, c.X);
        else if (k == "y") r.number(v, raw, c.Y);
        else if (k == "radius") r.number(v, raw, c.Radius);
        else if (k == "shift") r.flag(v, raw, c.Shift);
        else if (k == "special") r.flag(v, raw, c.Special);
        else if (k == "on") r.flag(v, raw, c.On);
        else if (k == "id") r.id(v, raw, c.ID);
        else if (k == "value") c.Value = v;
        else if (k == "path") r.text(v, raw, c.Path);
    }
    if (r.err) return {{}, r.err};
    return {std::move(c), {}};
}

vk::Result<PlayerTestCommand> DecodePlayerTestCommand(const json& in) {
    if (!in.is_object()) return {{}, notAnObject("test command")};
    PlayerTestCommand c;
    fieldReader r{"test command", {}};
    for (const auto& [raw, v] : in.items()) {
        const std::string k = vk::ToLower(raw);
        if (k == "op") r.text(v, raw, c.Op);
        else if (k == "name") r.text(v, raw, c.Name);
        else if (k == "value") c.Value = v;
    }
    if (r.err) return {{}, r.err};
    return {std::move(c), {}};
}

} // namespace engine
