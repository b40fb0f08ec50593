#include "game/script/value.h"

#include "game/script/text.h"
#include "game/vk/text.h"

namespace script {

double Value::TextNum() const {
    return LeadingNumber(Text);
}

std::string Value::String() const {
    return IsString ? Text : NumberText(Number);
}

namespace {

// Byte-for-byte equality of two lower-cased texts, without building them
// when both are ASCII (the common case for names and script texts).
bool EqualFolded(std::string_view a, std::string_view b) {
    bool ascii = true;
    for (char c : a) ascii &= static_cast<unsigned char>(c) < 0x80;
    for (char c : b) ascii &= static_cast<unsigned char>(c) < 0x80;
    if (!ascii) return vk::ToLower(a) == vk::ToLower(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

} // namespace

bool Equal(const Value& a, const Value& b) {
    if (!a.IsString && !b.IsString) return a.Number == b.Number;
    if (a.IsString && b.IsString) return EqualFolded(a.Text, b.Text);
    return EqualFolded(a.String(), b.String());
}

} // namespace script
