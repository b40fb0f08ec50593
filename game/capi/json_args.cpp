#include "game/capi/json_args.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/vk/format.h"
#include "game/vk/text.h"

namespace capi {

namespace {

using json = nlohmann::json;

// The deepest nesting of objects and lists in a JSON text, counted outside
// strings; stops counting once past `limit`.
int argumentDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

template <class J>
vk::Result<J> parseAs(std::string_view text, std::string_view what) {
    if (text.empty()) text = "{}";
    if (argumentDepth(text, kMaxArgumentDepth) > kMaxArgumentDepth)
        return {{}, vk::Errorf("invalid %s: nested deeper than %d levels", what, kMaxArgumentDepth)};
    try {
        return {J::parse(text), {}};
    } catch (const json::exception& e) {
        return {{}, vk::Errorf("invalid %s: %s", what, e.what())};
    }
}

const char* jsonKindName(const json& v) {
    return v.type_name();
}

} // namespace

vk::Result<json> ParseArguments(std::string_view text, std::string_view what) {
    return parseAs<json>(text, what);
}

vk::Result<json> RecordFields(std::string_view text, std::initializer_list<std::string_view> fields,
                              std::string_view what) {
    auto [values, err] = parseAs<json>(text, what);
    if (err) return {{}, err};
    if (values.is_null()) return {nullptr, {}};
    if (!values.is_object())
        return {{}, vk::Errorf("invalid %s: cannot decode %s into it", what, jsonKindName(values))};
    // The same text again, keeping its keys in the order they were written,
    // so that of two keys reaching one field the later one wins.
    auto [order, oerr] = parseAs<nlohmann::ordered_json>(text, what);
    if (oerr) return {{}, oerr};
    std::vector<std::string> lowered;
    for (std::string_view f : fields) lowered.push_back(vk::ToLower(f));
    json out = json::object();
    for (const auto& item : order.items()) {
        const std::string& key = item.key();
        const std::string_view* field = nullptr;
        for (const std::string_view& f : fields)
            if (f == key) field = &f;
        if (field == nullptr) {
            const std::string low = vk::ToLower(key);
            for (size_t i = 0; i < fields.size() && field == nullptr; ++i)
                if (lowered[i] == low) field = fields.begin() + i;
        }
        if (field != nullptr) out[std::string(*field)] = values[key];
    }
    return {std::move(out), {}};
}

vk::Error UnsignedField(const json& v, std::string_view key, uint64_t& out) {
    if (v.is_null()) return {};
    if (v.is_number_unsigned()) {
        out = v.get<uint64_t>();
        return {};
    }
    if (v.is_number_float()) {
        const double x = v.get<double>();
        if (x >= 0 && x < 18446744073709551616.0 && x == std::floor(x)) {
            out = static_cast<uint64_t>(x);
            return {};
        }
    }
    if (v.is_number()) return vk::Errorf("invalid arguments: %q does not fit an unsigned 64-bit number", key);
    return vk::Errorf("invalid arguments: %q must be a number, not %s", key, jsonKindName(v));
}

} // namespace capi
