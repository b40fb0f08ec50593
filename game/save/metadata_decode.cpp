// Reading the trailer's document: every shape test runs on a generic tree
// whose nesting is bounded before it is built, and only a document that
// passes them all is turned into a Metadata.
#include <cmath>
#include <functional>
#include <initializer_list>
#include <set>

#include "game/save/metadata.h"
#include "game/vk/text.h"

namespace save {

namespace {

using json = nlohmann::json;
using Keys = std::initializer_list<const char*>;

// A sound document nests five levels deep (a walk's path points); deeper
// input is refused before any tree is built.
constexpr int kMaxNesting = 5;

bool validUTF8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const vk::DecodedRune r = vk::DecodeRune(text, at);
        if (r.rune == vk::kReplacementChar && r.width == 1) return false;
        at += r.width;
    }
    return true;
}

bool nestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

int64_t utf16Units(const std::string& text) {
    int64_t units = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    return units;
}

bool isText(const json& v) { return v.is_string() && utf16Units(v.get_ref<const std::string&>()) <= kMaxTextUnits; }
bool isFinite(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

const json* member(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool validFields(const json& v, Keys strings, Keys numbers, Keys booleans) {
    if (!v.is_object()) return false;
    for (const char* k : strings)
        if (const json* m = member(v, k); !m || !isText(*m)) return false;
    for (const char* k : numbers)
        if (const json* m = member(v, k); !m || !isFinite(*m)) return false;
    for (const char* k : booleans)
        if (const json* m = member(v, k); !m || !m->is_boolean()) return false;
    return true;
}

bool validArray(const json* v, const std::function<bool(const json&)>& element) {
    if (!v || !v->is_array() || static_cast<int64_t>(v->size()) > kMaxEntries) return false;
    for (const json& e : *v)
        if (!element(e)) return false;
    return true;
}

bool validGlobals(const json* globals) {
    std::set<std::string> seen;
    return validArray(globals, [&](const json& pair) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string()) return false;
        const std::string& name = pair[0].get_ref<const std::string&>();
        const int64_t units = utf16Units(name);
        if (units < 1 || units > 512 || name.rfind("__", 0) == 0) return false;
        if (!seen.insert(vk::ToLower(name)).second) return false;
        return isText(pair[1]) || isFinite(pair[1]);
    });
}

bool validWalk(const json& w) {
    if (!validFields(w, {"actor", "star"},
                     {"type", "turnTo", "deg", "startX", "startY", "startZ", "destX", "destY", "destZ", "progress",
                      "dist"},
                     {"hasPayload", "paused"}))
        return false;
    const double type = w["type"].get<double>();
    if (type != 0 && type != 1 && type != 3) return false;
    const json* path = member(w, "path");
    if (path && !validArray(path, [](const json& p) { return validFields(p, {}, {"x", "y", "z", "cum"}, {}); }))
        return false;
    return type != 3 || (path && path->size() >= 2);
}

bool validDocument(const json& doc) {
    if (!validFields(doc, {"disk", "set", "scene", "view"}, {"frame"}, {})) return false;
    if (const json* v = member(doc, "version"); !v || !v->is_number() || v->get<double>() != 1) return false;
    if (doc["frame"].get<double>() < 0) return false;
    if (!validGlobals(member(doc, "globals"))) return false;
    if (!validArray(member(doc, "inventory"), [](const json& p) {
            return validFields(p, {"name", "view", "owner"}, {"x", "y", "deg", "dist", "scale", "value", "zclip"},
                               {"visible", "is3d"});
        }))
        return false;
    if (!validArray(member(doc, "actors"), [](const json& a) {
            const json* placement = a.is_object() ? member(a, "placement") : nullptr;
            return validFields(a, {"name", "owner"}, {"value"}, {}) && placement &&
                   validFields(*placement, {"set", "star", "pose"},
                               {"x", "y", "z", "deg", "speed", "turn", "scale", "zclip"}, {"visible"});
        }))
        return false;
    if (!validArray(member(doc, "loops"), [](const json& l) {
            if (!validFields(l, {"kind", "name", "handler"}, {"period"}, {})) return false;
            const std::string& kind = l["kind"].get_ref<const std::string&>();
            return kind == "actor" || kind == "prop" || kind == "scene" || kind == "flat";
        }))
        return false;
    if (!validArray(member(doc, "crickets"), [](const json& c) {
            return validFields(c, {"name", "set"}, {"x", "y", "radius", "base", "jitter", "next"}, {});
        }))
        return false;
    if (!validArray(member(doc, "walks"), validWalk)) return false;
    for (const char* list : {"castFiles", "trackFiles"})
        if (!validArray(member(doc, list), isText)) return false;
    const json* theme = member(doc, "theme");
    return theme && (theme->is_null() || validFields(*theme, {"track"}, {"volume", "extras"}, {}));
}

std::string textOf(const json& v, const char* key) { return v[key].get<std::string>(); }
double numberOf(const json& v, const char* key) { return v[key].get<double>(); }
bool flagOf(const json& v, const char* key) { return v[key].get<bool>(); }

Metadata documentOf(const json& doc) {
    Metadata m;
    m.Version = 1;
    for (const json& pair : doc["globals"]) m.Globals.push_back({pair[0].get<std::string>(), pair[1]});
    m.Disk = textOf(doc, "disk");
    m.Set = textOf(doc, "set");
    m.Scene = textOf(doc, "scene");
    m.View = textOf(doc, "view");
    m.Frame = numberOf(doc, "frame");
    for (const json& p : doc["inventory"])
        m.Inventory.push_back({textOf(p, "name"), textOf(p, "view"), textOf(p, "owner"), flagOf(p, "visible"),
                               flagOf(p, "is3d"), numberOf(p, "x"), numberOf(p, "y"), numberOf(p, "deg"),
                               numberOf(p, "dist"), numberOf(p, "scale"), numberOf(p, "value"),
                               numberOf(p, "zclip")});
    for (const json& a : doc["actors"]) {
        const json& p = a["placement"];
        m.Actors.push_back({textOf(a, "name"), textOf(a, "owner"), numberOf(a, "value"),
                            {textOf(p, "set"), textOf(p, "star"), textOf(p, "pose"), numberOf(p, "x"),
                             numberOf(p, "y"), numberOf(p, "z"), numberOf(p, "deg"), numberOf(p, "speed"),
                             numberOf(p, "turn"), numberOf(p, "scale"), numberOf(p, "zclip"), flagOf(p, "visible")}});
    }
    for (const json& l : doc["loops"])
        m.Loops.push_back({textOf(l, "kind"), textOf(l, "name"), textOf(l, "handler"), numberOf(l, "period")});
    for (const json& c : doc["crickets"])
        m.Crickets.push_back({textOf(c, "name"), textOf(c, "set"), numberOf(c, "x"), numberOf(c, "y"),
                              numberOf(c, "radius"), numberOf(c, "base"), numberOf(c, "jitter"),
                              numberOf(c, "next")});
    for (const json& w : doc["walks"]) {
        SavedWalk walk{textOf(w, "actor"), textOf(w, "star"), numberOf(w, "type"), numberOf(w, "turnTo"),
                       numberOf(w, "deg"), numberOf(w, "startX"), numberOf(w, "startY"), numberOf(w, "startZ"),
                       numberOf(w, "destX"), numberOf(w, "destY"), numberOf(w, "destZ"), numberOf(w, "progress"),
                       numberOf(w, "dist"), flagOf(w, "hasPayload"), flagOf(w, "paused"), {}};
        if (auto path = w.find("path"); path != w.end())
            for (const json& p : *path)
                walk.Path.push_back({numberOf(p, "x"), numberOf(p, "y"), numberOf(p, "z"), numberOf(p, "cum")});
        m.Walks.push_back(std::move(walk));
    }
    if (const json& t = doc["theme"]; !t.is_null())
        m.Theme = SavedTheme{textOf(t, "track"), numberOf(t, "volume"), numberOf(t, "extras")};
    for (const json& f : doc["castFiles"]) m.CastFiles.push_back(f.get<std::string>());
    for (const json& f : doc["trackFiles"]) m.TrackFiles.push_back(f.get<std::string>());
    return m;
}

} // namespace

vk::Result<Metadata> decodeMetadata(std::span<const uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (static_cast<int64_t>(text.size()) > kMaxDocument || !validUTF8(text)) return {{}, ErrDamaged()};
    if (text.size() > 2 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (!nestingWithin(text, kMaxNesting)) return {{}, ErrDamaged()};
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !validDocument(doc)) return {{}, ErrDamaged()};
    return {documentOf(doc), {}};
}

} // namespace save
