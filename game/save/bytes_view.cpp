#include "game/save/bytes_view.h"

#include "game/vk/text.h"

namespace save {

std::optional<std::string> checkedString(const bytesView& data, int64_t pos, int64_t minimum, int64_t maximum) {
    if (!data.has(pos, 1)) return std::nullopt;
    const int64_t length = data.u8(pos);
    if (length < minimum || length > maximum || !data.has(pos + 1, length)) return std::nullopt;
    const uint8_t* text = data.at(pos + 1);
    for (int64_t i = 0; i < length; ++i)
        if (text[i] < 0x20 || text[i] > 0x7E) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

std::string lowerField(const bytesView& data, int64_t pos, int64_t minimum, int64_t maximum) {
    auto text = checkedString(data, pos, minimum, maximum);
    return text ? vk::ToLower(*text) : std::string();
}

} // namespace save
