#include "game/hdpack/manifest.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "game/hdpack/key.h"
#include "game/vk/text.h"

namespace hdpack {

namespace {

// The plain (sorted) form: the order-keeping form searches objects linearly,
// which a manifest of many images would turn quadratic.
using Json = nlohmann::json;

// More entries than any pack needs; bounds the work of validation and the
// size of the size table.
constexpr size_t kMaxImages = 100000;
// Deeper nesting than a manifest ever has; bounds the decoder on hostile input.
constexpr int kMaxJsonDepth = 10000;

constexpr int64_t kManifestMaxWidth = 1024;
constexpr int64_t kManifestMaxHeight = 768;

const char* kind_name(const Json& v) {
    switch (v.type()) {
    case Json::value_t::object:
        return "object";
    case Json::value_t::array:
        return "array";
    case Json::value_t::string:
        return "string";
    case Json::value_t::boolean:
        return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "number";
    default:
        return "null";
    }
}

vk::Error type_error(const Json& v, std::string_view field, const char* want) {
    return vk::Errorf("json: cannot unmarshal %s into HD manifest field %q of type %s", kind_name(v), field,
                      want);
}

// JSON null leaves a field as it was, as it does for every field below.
vk::Error get_int(const Json& v, std::string_view field, int64_t& out) {
    if (v.is_null()) return {};
    if (v.is_number_integer() && !(v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX))) {
        out = v.get<int64_t>();
        return {};
    }
    return type_error(v, field, "integer");
}

vk::Error get_bool(const Json& v, std::string_view field, bool& out) {
    if (v.is_null()) return {};
    if (!v.is_boolean()) return type_error(v, field, "bool");
    out = v.get<bool>();
    return {};
}

vk::Error get_string(const Json& v, std::string_view field, std::string& out) {
    if (v.is_null()) return {};
    if (!v.is_string()) return type_error(v, field, "string");
    out = v.get<std::string>();
    return {};
}

vk::Error decode_entry(const Json& v, Entry& out) {
    if (v.is_null()) return {};
    if (!v.is_object()) return type_error(v, "images", "object");
    for (const auto& [name, value] : v.items()) {
        const std::string field = vk::ToLower(name);
        vk::Error err;
        if (field == "sprite_alpha")
            err = get_bool(value, field, out.SpriteAlpha);
        else if (field == "format")
            err = get_string(value, field, out.Format);
        else if (field == "width")
            err = get_int(value, field, out.Width);
        else if (field == "height")
            err = get_int(value, field, out.Height);
        else if (field == "sha256")
            err = get_string(value, field, out.SHA256);
        if (err) return err;
    }
    return {};
}

// `order` receives the image keys in a fixed (sorted) order, so that the
// first bad entry reported is always the same one.
vk::Error decode_images(const Json& v, Manifest& out, std::vector<std::string>& order) {
    if (v.is_null()) return {};
    if (!v.is_object()) return type_error(v, "images", "object");
    for (const auto& [key, value] : v.items()) {
        // Image keys are data, not field names: kept exactly as written.
        if (vk::Error err = decode_entry(value, out.Images[key])) return err;
        order.push_back(key);
    }
    return {};
}

vk::Error decode_manifest(const Json& doc, Manifest& out, std::vector<std::string>& order) {
    if (doc.is_null()) return {};
    if (!doc.is_object()) return type_error(doc, "manifest", "object");
    for (const auto& [name, value] : doc.items()) {
        const std::string field = vk::ToLower(name);
        vk::Error err;
        if (field == "version")
            err = get_int(value, field, out.Version);
        else if (field == "scale")
            err = get_int(value, field, out.Scale);
        else if (field == "characters")
            err = get_bool(value, field, out.Characters);
        else if (field == "model")
            err = get_string(value, field, out.Model);
        else if (field == "images")
            err = decode_images(value, out, order);
        if (err) return err;
    }
    return {};
}

// Whether arrays and objects nest deeper than the limit. A linear pre-pass:
// the decoder's own hook for this would scan every parent object once per
// child, which is quadratic in the number of images.
bool too_deep(std::span<const uint8_t> bytes) {
    int depth = 0;
    bool in_string = false, escaped = false;
    for (const uint8_t c : bytes) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

vk::Error parse_json(std::span<const uint8_t> bytes, Json& doc) {
    if (too_deep(bytes)) return vk::Error::New("json: exceeded max depth");
    try {
        doc = Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::exception& e) {
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        std::string_view text = e.what();
        if (const size_t end = text.find("] "); text.starts_with("[json.") && end != text.npos)
            text.remove_prefix(end + 2);
        return vk::Errorf("json: %s", text);
    }
    return {};
}

vk::Error check_entry(const Manifest& m, const std::string& key, const Entry& e) {
    if ((e.SpriteAlpha || e.Format == "svg") && m.Version != 2)
        return vk::Error::New("authored sprite alpha needs HD manifest version 2");
    const bool known_format =
        e.Format.empty() || e.Format == "png" || e.Format == "webp" || e.Format == "svg";
    if (!known_format || !is_digest_text(key) || !is_digest_text(e.SHA256) || e.Width < 1 ||
        e.Width > kManifestMaxWidth || e.Height < 1 || e.Height > kManifestMaxHeight)
        return vk::Errorf("invalid HD image entry %q", key);
    return {};
}

} // namespace

vk::Result<Manifest> Parse(std::span<const uint8_t> bytes) {
    if (bytes.size() > kMaxManifestBytes) return {{}, vk::Error::New("HD manifest exceeds 16 MiB")};
    Json doc;
    if (vk::Error err = parse_json(bytes, doc)) return {{}, err};
    Manifest m;
    std::vector<std::string> order;
    if (vk::Error err = decode_manifest(doc, m, order)) return {{}, err};
    if ((m.Version != 1 && m.Version != 2) || m.Scale != 2 || m.Images.empty() ||
        m.Images.size() > kMaxImages)
        return {{}, vk::Error::New("unsupported or empty HD manifest")};
    for (const std::string& key : order)
        if (vk::Error err = check_entry(m, key, m.Images[key])) return {{}, err};
    return {std::move(m), {}};
}

std::string image_file_name(const std::string& key, const Entry& entry) {
    return key + "." + (entry.Format.empty() ? std::string("png") : entry.Format);
}

} // namespace hdpack
