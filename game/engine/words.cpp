#include "game/engine/words.h"

#include <cmath>
#include <vector>

#include "game/script/utf16.h"

namespace engine {

namespace {

std::vector<std::string_view> splitFields(std::string_view text, std::string_view sep) {
    std::vector<std::string_view> fields;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(sep, from);
        if (at == std::string_view::npos) break;
        fields.push_back(text.substr(from, at - from));
        from = at + sep.size();
    }
    fields.push_back(text.substr(from));
    return fields;
}

vk::Error tooLong() {
    return vk::Error::New("putword: output exceeds string limit");
}

script::Value findCharacter(std::string_view text, double p) {
    const std::vector<uint16_t> units = script::UTF16Units(text);
    if (!(p >= 1) || p > static_cast<double>(units.size())) return script::Str("");
    if (p != std::floor(p)) return script::Num(0);
    return script::Str(script::StringFromUTF16({units[static_cast<size_t>(p) - 1]}));
}

std::string putCharacter(std::string_view text, double p, std::string_view word) {
    const std::vector<uint16_t> units = script::UTF16Units(text);
    const auto n = static_cast<double>(units.size());
    if (p >= 1 && p <= n) {
        const auto cut = static_cast<std::ptrdiff_t>(p - 1);
        std::string out = script::StringFromUTF16({units.begin(), units.begin() + cut});
        out += word;
        out += script::StringFromUTF16({units.begin() + cut, units.end()});
        return out;
    }
    if (p == n + 1) return std::string(text) + std::string(word);
    return {};
}

} // namespace

script::Value FindWord(std::string_view text, std::string_view sep, double p) {
    if (sep.empty()) return findCharacter(text, p);
    if (p == 0) p = 1;
    const double i = p - 1;
    if (!(i >= 0) || i != std::floor(i)) return script::Str("");
    // Walks to the field without splitting the whole text.
    size_t from = 0;
    for (double k = 0; k < i; ++k) {
        const size_t at = text.find(sep, from);
        if (at == std::string_view::npos) return script::Str("");
        from = at + sep.size();
    }
    const size_t end = text.find(sep, from);
    return script::Str(std::string(text.substr(from, end == std::string_view::npos ? end : end - from)));
}

vk::Result<std::string> PutWord(std::string_view text, std::string_view sep, double p, std::string_view word) {
    if (sep.empty()) return {putCharacter(text, p, word), {}};
    const double h = std::max(1.0, p) - 1;
    if (std::isinf(h) || h > kMaxWordPosition - 1) return {{}, tooLong()};
    std::vector<std::string_view> fields;
    if (!text.empty()) fields = splitFields(text, sep);
    const auto place = static_cast<size_t>(h);
    if (fields.size() <= place) fields.resize(place + 1);
    const bool replace = h == std::floor(h);
    if (replace) fields[place] = word;
    // Counted before anything is built: a long separator repeated over
    // many padding fields would otherwise make gigabytes.
    size_t bytes = sep.size() * (fields.size() - 1);
    for (std::string_view f : fields) bytes += f.size();
    if (bytes > kMaxPutWordBytes) return {{}, tooLong()};
    std::string out;
    out.reserve(bytes);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += sep;
        out += fields[i];
    }
    return {std::move(out), {}};
}

} // namespace engine
