// Escaped text from outside (resource files, URLs, XML): every decoder must
// stay inside its input and never crash; escaping text without backslashes
// must round-trip.

#include <cstddef>
#include <cstdint>

#include "core/ustring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    String text = String::utf8(reinterpret_cast<const char*>(data), int(size));

    (void)text.c_unescape();
    (void)text.xml_unescape();
    (void)text.percent_decode();
    (void)text.http_unescape();
    (void)text.strip_escapes();
    (void)text.property_name_encode();
    (void)text.unquote();

    if (text.find("\\") == -1 && text.c_escape().c_unescape() != text) __builtin_trap();
    if (text.xml_escape(true).xml_unescape() != text && text.find(String::chr(0)) == -1) {
        // Escaped XML always decodes back, except past an embedded zero.
        __builtin_trap();
    }
    if (text.percent_encode().percent_decode() != text && text.find(String::chr(0)) == -1) {
        // Only text that does not survive UTF-8 may differ.
        if (String::utf8(text.utf8().get_data()) == text) __builtin_trap();
    }
    return 0;
}
