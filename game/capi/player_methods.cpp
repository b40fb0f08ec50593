#include "game/capi/player_methods.h"

#include <cfloat>
#include <cmath>
#include <unordered_map>

#include "game/capi/c_memory.h"
#include "game/capi/json_args.h"
#include "game/capi/memory_stats.h"
#include "game/iso9660/index.h"

namespace capi {

namespace {

using json = nlohmann::json;
using ordered = nlohmann::ordered_json;
using engine::Player;

// Every outcome of a method goes through here: an error, bytes, or a
// value (none is "null").
void finish(VemraResult* out, const vk::Error& err) {
    if (err) return SetError(out, err.message());
    SetText(out, VEMRA_KIND_JSON, "null");
}

void finishBytes(VemraResult* out, std::span<const uint8_t> bytes) {
    SetResult(out, VEMRA_KIND_BYTES, bytes);
}

void finishOrdered(VemraResult* out, const ordered& value) {
    SetText(out, VEMRA_KIND_JSON, value.dump(-1, ' ', false, ordered::error_handler_t::replace));
}

template <class Decode>
auto decodeRecord(std::string_view args, std::initializer_list<std::string_view> fields, std::string_view what,
                  Decode decode) -> decltype(decode(json())) {
    auto [values, err] = RecordFields(args, fields, what);
    if (err) return {{}, err};
    if (values.is_null()) return {};
    return decode(values);
}

// --- boot and the frame

void boot(NativePlayer& p, std::string_view args, VemraResult* out) {
    auto [config, err] = decodeRecord(args,
                                      {"timed_subtitles", "disable_autosave", "vector_ui", "hd_pack", "hd_sync", "index",
                                       "save", "testing", "achievements", "disable_achievements", "original_items",
                                       "clues", "hints", "gamma"},
                                      "player config", engine::DecodePlayerConfig);
    finish(out, err ? err : p.player->Boot(config));
}

// The host's frame delta is in seconds, the game counts milliseconds. A
// duration so long that it overflows in milliseconds stays finite.
double tickMillis(double seconds) {
    const double ms = seconds * 1000.0;
    if (std::isfinite(seconds) && !std::isfinite(ms)) return std::copysign(DBL_MAX, seconds);
    return ms;
}

void tick(NativePlayer& p, std::string_view args, VemraResult* out) {
    auto [fields, err] = RecordFields(args, {"dt"}, "tick arguments");
    if (err) return finish(out, err);
    double dt = 0;
    if (fields.is_object() && fields.contains("dt") && !fields["dt"].is_null()) {
        const json& v = fields["dt"];
        if (!v.is_number()) return finish(out, vk::Errorf("invalid arguments: \"dt\" must be a number, not %s", v.type_name()));
        dt = v.get<double>();
    }
    finish(out, p.player->Tick(tickMillis(dt)));
}

void frame(NativePlayer& p, std::string_view, VemraResult* out) {
    const std::optional<std::span<const uint8_t>> pixels = p.player->TakeFrame();
    finishBytes(out, pixels.value_or(std::span<const uint8_t>()));
}

void state(NativePlayer& p, std::string_view, VemraResult* out) {
    SetJSON(out, p.player->State());
}

// --- events, audio and the overlay

// The audio queue's events are records: their keys go out in field order.
bool isAudioEvent(const json& e) {
    if (!e.is_object() || e.size() != 8) return false;
    auto type = e.find("type");
    return type != e.end() && type->is_string() && type->get_ref<const std::string&>().rfind("audio_", 0) == 0;
}

void events(NativePlayer& p, std::string_view, VemraResult* out) {
    static constexpr const char* kAudioKeys[] = {"type", "id", "channel", "rate", "samples", "loop", "volume", "on"};
    const std::vector<json> list = p.player->TakeEvents();
    std::string text;
    text.reserve(64 * list.size() + 2);
    // One writer for the whole list: each new writer reads the C locale again.
    nlohmann::detail::serializer<json> writer(nlohmann::detail::output_adapter<char>(text), ' ',
                                              json::error_handler_t::replace);
    text += '[';
    for (const json& e : list) {
        if (text.size() > 1) text += ',';
        if (!isAudioEvent(e)) {
            writer.dump(e, false, false, 0);
            continue;
        }
        char sep = '{';
        for (const char* key : kAudioKeys) {
            text += sep;
            text += '"';
            text += key;
            text += "\":";
            writer.dump(e.at(key), false, false, 0);
            sep = ',';
        }
        text += '}';
    }
    text += ']';
    SetText(out, VEMRA_KIND_JSON, text);
}

void audio(NativePlayer& p, std::string_view args, VemraResult* out) {
    auto [fields, err] = RecordFields(args, {"id"}, "audio arguments");
    uint64_t id = 0;
    if (!err && fields.is_object() && fields.contains("id")) err = UnsignedField(fields["id"], "id", id);
    if (err) return finish(out, err);
    const std::optional<std::vector<uint8_t>> pcm = p.player->Audio->TakeBuffer(id);
    finishBytes(out, pcm ? std::span<const uint8_t>(*pcm) : std::span<const uint8_t>());
}

void overlay(NativePlayer& p, std::string_view, VemraResult* out) {
    ordered list = ordered::array();
    for (const engine::DrawCommand& c : p.player->Context->Commands)
        list.push_back(ordered{{"op", c.Op}, {"text", c.Text}, {"font", c.Font}, {"color", c.Color}, {"x", c.X},
                               {"y", c.Y}, {"w", c.W}, {"h", c.H}, {"line", c.Line}});
    finishOrdered(out, list);
}

// --- commands and tests

void command(NativePlayer& p, std::string_view args, VemraResult* out) {
    auto [cmd, err] = decodeRecord(args,
                                   {"action", "kind", "key", "X", "Y", "radius", "Shift", "Special", "On", "id", "value",
                                    "path"},
                                   "player command", engine::DecodePlayerCommand);
    finish(out, err ? err : p.player->Command(cmd));
}

void test(NativePlayer& p, std::string_view args, VemraResult* out) {
    auto [cmd, err] = decodeRecord(args, {"Op", "Name", "Value"}, "test command", engine::DecodePlayerTestCommand);
    if (err) return finish(out, err);
    auto [result, terr] = p.player->TestOperation(cmd);
    if (terr) return finish(out, terr);
    if (result.Raw) return finishBytes(out, *result.Raw);
    SetJSON(out, result.Value);
}

// --- diagnostics and disc images

void profile(NativePlayer& p, std::string_view args, VemraResult* out) {
    auto [fields, err] = RecordFields(args, {"on"}, "profile arguments");
    if (err) return finish(out, err);
    bool on = false;
    if (fields.is_object() && fields.contains("on") && !fields["on"].is_null()) {
        const json& v = fields["on"];
        if (!v.is_boolean()) return finish(out, vk::Errorf("invalid arguments: \"on\" must be true or false, not %s", v.type_name()));
        on = v.get<bool>();
    }
    p.player->profiling = on;
    finish(out, {});
}

void timings(NativePlayer& p, std::string_view, VemraResult* out) {
    SetJSON(out, p.player->Timings());
}

void memory(NativePlayer&, std::string_view, VemraResult* out) {
    SetJSON(out, MemoryStats());
}

// Every failure, a bad argument text included, is answered as a value.
void isoIndex(NativePlayer&, std::string_view args, VemraResult* out) {
    auto [fields, err] = RecordFields(args, {"path"}, "disc image arguments");
    std::string path;
    if (!err && fields.is_object() && fields.contains("path") && !fields["path"].is_null()) {
        if (fields["path"].is_string()) path = fields["path"].get<std::string>();
        else err = vk::Errorf("invalid arguments: \"path\" must be a string, not %s", fields["path"].type_name());
    }
    if (!err) {
        auto [index, oerr] = iso9660::Open(path);
        if (!oerr) {
            json files = json::object();
            for (const auto& [name, entry] : index) files[name] = {{"offset", entry.Offset}, {"size", entry.Size}};
            return SetJSON(out, {{"files", std::move(files)}});
        }
        err = oerr;
    }
    SetJSON(out, {{"error", err.message()}});
}

// --- comforts

void achievementsList(NativePlayer&, std::string_view, VemraResult* out) {
    finishOrdered(out, engine::AchievementsJSON(engine::loadAchievements().rows));
}

// --- the patch installer

void patchStart(NativePlayer& p, std::string_view args, VemraResult* out) {
    auto [fields, err] = RecordFields(args, {"archive", "target"}, "patch request");
    std::string request[2];
    const char* keys[2] = {"archive", "target"};
    for (int i = 0; i < 2 && !err && fields.is_object(); ++i) {
        if (!fields.contains(keys[i]) || fields[keys[i]].is_null()) continue;
        if (!fields[keys[i]].is_string())
            err = vk::Errorf("invalid arguments: %q must be a string, not %s", keys[i], fields[keys[i]].type_name());
        else
            request[i] = fields[keys[i]].get<std::string>();
    }
    finish(out, err ? err : p.patches.Start(request[0], request[1]));
}

void patchStatus(NativePlayer& p, std::string_view, VemraResult* out) {
    finishOrdered(out, patches::StatusJSON(p.patches.GetStatus()));
}

void patchCancel(NativePlayer& p, std::string_view, VemraResult* out) {
    p.patches.Cancel();
    finish(out, {});
}

using method = void (*)(NativePlayer&, std::string_view, VemraResult*);

const std::unordered_map<std::string_view, method>& methodTable() {
    static const std::unordered_map<std::string_view, method> table = {
        {"boot", boot},       {"tick", tick},         {"test", test},       {"audio", audio},
        {"frame", frame},     {"state", state},       {"events", events},   {"memory", memory},
        {"command", command}, {"profile", profile},   {"timings", timings}, {"overlay", overlay},
        {"iso_index", isoIndex}, {"patch_start", patchStart}, {"patch_status", patchStatus},
        {"patch_cancel", patchCancel}, {"achievements", achievementsList},
    };
    return table;
}

} // namespace

void RunPlayerMethod(NativePlayer& p, std::string_view name, std::string_view args, VemraResult* out) {
    const auto& table = methodTable();
    auto it = table.find(name);
    if (it == table.end()) return SetError(out, vk::Errorf("unknown player operation %q", name).message());
    it->second(p, args, out);
}

} // namespace capi
