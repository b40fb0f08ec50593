// Placeholder formatting of String, which needs values, and the colour-code
// test, which needs Color: both live apart from the text core.
#include "core/array.h"
#include "core/color.h"
#include "core/dictionary.h"
#include "core/error_macros.h"
#include "core/list.h"
#include "core/ustring.h"
#include "core/variant.h"

String String::format(const Variant& p_values, const String& p_placeholder) const {
    String text = *this;
    if (p_values.get_type() == Variant::ARRAY) {
        const Array values = p_values;
        for (int i = 0; i < values.size(); ++i) {
            const Variant& element = values[i];
            if (element.get_type() == Variant::ARRAY) {
                const Array pair = element;
                if (pair.size() != 2) {
                    ERR_PRINT("STRING.format Inner Array size != 2 ");
                    continue;
                }
                const String key = pair[0];
                const String value = pair[1];
                text = text.replace(p_placeholder.replace("_", key), value);
                continue;
            }
            const String value = element;
            if (p_placeholder.find("_") > -1) {
                text = text.replace(p_placeholder.replace("_", String::num_int64(i)), value);
            } else {
                // Without a key position the placeholder is consumed left to right.
                text = text.replace_first(p_placeholder, value);
            }
        }
    } else if (p_values.get_type() == Variant::DICTIONARY) {
        const Dictionary values = p_values;
        List<Variant, DefaultAllocator> keys;
        values.get_key_list(&keys);
        for (const auto* e = keys.front(); e; e = e->next()) {
            const Variant& key = e->get();
            const String value = values[key];
            text = text.replace(p_placeholder.replace("_", String(key)), value);
        }
    } else {
        ERR_PRINT("Invalid type: use Array or Dictionary.");
    }
    return text;
}

bool String::is_valid_html_color() const { return Color::html_is_valid(*this); }
