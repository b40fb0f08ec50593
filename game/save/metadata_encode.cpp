// Writing the trailer's document: compact JSON with the keys in their fixed
// order and every number as the shortest text that reads back the same.
#include <charconv>
#include <cmath>

#include "game/save/metadata.h"

namespace save {

namespace {

class docWriter {
public:
    bool ok = true; // false once a number that is not finite was met
    std::string out;

    void text(std::string_view s) {
        out += '"';
        for (unsigned char c : s) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
            }
        }
        out += '"';
    }
    void number(double x) {
        if (!std::isfinite(x)) {
            ok = false;
            out += "null";
            return;
        }
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
        out.append(buf, end);
    }
    void flag(bool b) { out += b ? "true" : "false"; }
    void value(const nlohmann::json& v) {
        if (v.is_number()) number(v.get<double>());
        else if (v.is_string()) text(v.get_ref<const std::string&>());
        else out += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    // Key helpers: each writes the separator, the key and the value.
    void key(const char* k) {
        if (!first_) out += ',';
        first_ = false;
        text(k);
        out += ':';
    }
    void str(const char* k, std::string_view s) { key(k); text(s); }
    void num(const char* k, double x) { key(k); number(x); }
    void boolean(const char* k, bool b) { key(k); flag(b); }
    void open(char c) { out += c; first_ = true; }
    void close(char c) { out += c; first_ = false; }
    void item() {
        if (!first_) out += ',';
        first_ = false;
    }

private:
    bool first_ = true;
};

template <class T, class Each>
void writeList(docWriter& w, const char* k, const std::vector<T>& list, Each each) {
    w.key(k);
    w.open('[');
    for (const T& e : list) {
        w.item();
        each(e);
    }
    w.close(']');
}

void writeProp(docWriter& w, const SavedProp& p) {
    w.open('{');
    w.str("name", p.Name); w.str("view", p.View); w.str("owner", p.Owner);
    w.boolean("visible", p.Visible); w.boolean("is3d", p.Is3d);
    w.num("x", p.X); w.num("y", p.Y); w.num("deg", p.Deg); w.num("dist", p.Dist);
    w.num("scale", p.Scale); w.num("value", p.Value); w.num("zclip", p.Zclip);
    w.close('}');
}

void writeActor(docWriter& w, const SavedActor& a) {
    w.open('{');
    w.str("name", a.Name); w.str("owner", a.Owner); w.num("value", a.Value);
    const Placement& p = a.Placement;
    w.key("placement");
    w.open('{');
    w.str("set", p.Set); w.str("star", p.Star); w.str("pose", p.Pose);
    w.num("x", p.X); w.num("y", p.Y); w.num("z", p.Z); w.num("deg", p.Deg); w.num("speed", p.Speed);
    w.num("turn", p.Turn); w.num("scale", p.Scale); w.num("zclip", p.Zclip); w.boolean("visible", p.Visible);
    w.close('}');
    w.close('}');
}

void writeWalk(docWriter& w, const SavedWalk& k) {
    w.open('{');
    w.str("actor", k.Actor); w.str("star", k.Star);
    w.num("type", k.Type); w.num("turnTo", k.TurnTo); w.num("deg", k.Deg);
    w.num("startX", k.StartX); w.num("startY", k.StartY); w.num("startZ", k.StartZ);
    w.num("destX", k.DestX); w.num("destY", k.DestY); w.num("destZ", k.DestZ);
    w.num("progress", k.Progress); w.num("dist", k.Dist);
    w.boolean("hasPayload", k.HasPayload); w.boolean("paused", k.Paused);
    if (!k.Path.empty())
        writeList(w, "path", k.Path, [&](const Waypoint& p) {
            w.open('{');
            w.num("x", p.X); w.num("y", p.Y); w.num("z", p.Z); w.num("cum", p.Cum);
            w.close('}');
        });
    w.close('}');
}

} // namespace

vk::Result<std::string> encodeMetadata(const Metadata& m) {
    docWriter w;
    w.open('{');
    w.num("version", static_cast<double>(m.Version));
    writeList(w, "globals", m.Globals, [&](const Global& g) {
        w.open('[');
        w.text(g.Name);
        w.out += ',';
        w.value(g.Value);
        w.close(']');
    });
    w.str("disk", m.Disk); w.str("set", m.Set); w.str("scene", m.Scene); w.str("view", m.View);
    w.num("frame", m.Frame);
    writeList(w, "inventory", m.Inventory, [&](const SavedProp& p) { writeProp(w, p); });
    writeList(w, "actors", m.Actors, [&](const SavedActor& a) { writeActor(w, a); });
    writeList(w, "loops", m.Loops, [&](const SavedLoop& l) {
        w.open('{');
        w.str("kind", l.Kind); w.str("name", l.Name); w.str("handler", l.Handler); w.num("period", l.Period);
        w.close('}');
    });
    writeList(w, "crickets", m.Crickets, [&](const SavedCricket& c) {
        w.open('{');
        w.str("name", c.Name); w.str("set", c.Set); w.num("x", c.X); w.num("y", c.Y);
        w.num("radius", c.Radius); w.num("base", c.Base); w.num("jitter", c.Jitter); w.num("next", c.Next);
        w.close('}');
    });
    writeList(w, "walks", m.Walks, [&](const SavedWalk& k) { writeWalk(w, k); });
    w.key("theme");
    if (m.Theme) {
        w.open('{');
        w.str("track", m.Theme->Track); w.num("volume", m.Theme->Volume); w.num("extras", m.Theme->Extras);
        w.close('}');
    } else {
        w.out += "null";
    }
    writeList(w, "castFiles", m.CastFiles, [&](const std::string& f) { w.text(f); });
    writeList(w, "trackFiles", m.TrackFiles, [&](const std::string& f) { w.text(f); });
    w.close('}');
    if (!w.ok) return {{}, vk::Errorf("save metadata holds a number that is not finite")};
    return {std::move(w.out), {}};
}

std::string numberString(double x) {
    if (x == 0) return "0";
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
    char buf[400];
    const bool exponent = std::fabs(x) >= 1e21 || std::fabs(x) < 1e-6;
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x,
                                   exponent ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text(buf, ec == std::errc() ? end : buf);
    if (!exponent) return text;
    // "1.5e-07" becomes "1.5e-7"; "1e+21" keeps its sign.
    const size_t e = text.find('e');
    if (e == std::string::npos || e + 2 > text.size()) return text;
    size_t digits = e + 2;
    while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
    return text;
}

} // namespace save
