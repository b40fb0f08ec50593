#include "game/patches/catalogue.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace patches {

namespace {

using json = nlohmann::json;

bool catalogueKeyIs(std::string_view key, std::string_view field) {
    if (key.size() != field.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        const unsigned char a = static_cast<unsigned char>(key[i]), b = static_cast<unsigned char>(field[i]);
        const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
        if (lower(a) != lower(b)) return false;
    }
    return true;
}

// The value of a key matched ignoring case: an exact match wins, else the
// last key that matches.
const json* catalogueField(const json& object, std::string_view field) {
    if (auto it = object.find(std::string(field)); it != object.end()) return &*it;
    const json* found = nullptr;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (catalogueKeyIs(it.key(), field)) found = &*it;
    return found;
}

vk::Error catalogueString(const json& object, std::string_view field, std::string& out) {
    const json* v = catalogueField(object, field);
    if (v == nullptr || v->is_null()) return {};
    if (!v->is_string()) return vk::Errorf("patch catalogue: %q must be a string", field);
    out = v->get<std::string>();
    return {};
}

vk::Error catalogueFile(const std::string& name, const json& entry, File& out) {
    if (!entry.is_object()) return vk::Errorf("patch catalogue: file %q must be an object", name);
    if (const json* size = catalogueField(entry, "size"); size != nullptr && !size->is_null()) {
        if (!size->is_number_integer()) return vk::Errorf("patch catalogue: size of %q must be a whole number", name);
        out.Size = size->get<int64_t>();
    }
    return catalogueString(entry, "sha256", out.SHA256);
}

} // namespace

vk::Result<Manifest> ParseManifest(std::string_view text) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return {{}, vk::Error::New("patch catalogue is not a JSON object")};
    Manifest m;
    for (auto [field, out] : {std::pair{"version", &m.Version}, {"url", &m.URL}, {"sha256", &m.SHA256}})
        if (vk::Error err = catalogueString(doc, field, *out)) return {{}, err};
    if (const json* files = catalogueField(doc, "files"); files != nullptr && !files->is_null()) {
        if (!files->is_object()) return {{}, vk::Error::New("patch catalogue: \"files\" must be an object")};
        for (auto it = files->begin(); it != files->end(); ++it)
            if (vk::Error err = catalogueFile(it.key(), it.value(), m.Files[it.key()])) return {{}, err};
    }
    return {std::move(m), {}};
}

Manifest Pinned() {
    auto [m, err] = ParseManifest(PinnedText());
    if (err) {
        std::fprintf(stderr, "built-in patch catalogue: %s\n", err.message().c_str());
        std::abort();
    }
    return m;
}

} // namespace patches
