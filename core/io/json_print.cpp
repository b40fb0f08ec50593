// Writing values as JSON text into one growing buffer, turned into a String
// once at the end.

#include <string>

#include "core/io/json.h"
#include "core/list.h"
#include "core/set.h"

namespace {

struct JsonPrinter {
    std::wstring out;
    const String& indent;
    bool sort_keys;
    Set<const void*> markers; // containers on the current printing path

    void line_end() {
        if (!indent.empty()) out.push_back('\n');
    }
    void indentation(int p_level) {
        for (int i = 0; i < p_level; i++) out.append(indent.ptr(), size_t(indent.length()));
    }
    void colon() {
        out.push_back(':');
        if (!indent.empty()) out.push_back(' ');
    }
    void text(const char* p_ascii) {
        while (*p_ascii) out.push_back(CharType(*p_ascii++));
    }
    void text(const String& p_text) { out.append(p_text.ptr(), size_t(p_text.length())); }

    // A quoted string. Characters below 32 without a short escape, 11
    // included, are written as \u00XX, so every one reads back unchanged.
    void quoted(const String& p_text) {
        static const char hex[] = "0123456789abcdef";
        out.push_back('"');
        const CharType* s = p_text.ptr();
        int len = p_text.length();
        for (int i = 0; i < len; i++) {
            CharType c = s[i];
            switch (c) {
            case '\\':
                text("\\\\");
                break;
            case '"':
                text("\\\"");
                break;
            case 8:
                text("\\b");
                break;
            case 12:
                text("\\f");
                break;
            case 10:
                text("\\n");
                break;
            case 13:
                text("\\r");
                break;
            case 9:
                text("\\t");
                break;
            default:
                if (c >= 0 && c < 32) {
                    text("\\u00");
                    out.push_back(hex[(c >> 4) & 0xF]);
                    out.push_back(hex[c & 0xF]);
                } else {
                    out.push_back(c);
                }
            }
        }
        out.push_back('"');
    }

    // False when the container closes a cycle or lies too deep: its
    // placeholder string has then been printed instead.
    bool enter(const void* p_id, int p_level, const char* p_placeholder) {
        if (markers.has(p_id)) {
            ERR_PRINT("Converting circular structure to JSON.");
            text(p_placeholder);
            return false;
        }
        if (p_level >= JSON::MAX_DEPTH) {
            ERR_PRINT("Nesting too deep to convert to JSON.");
            text(p_placeholder);
            return false;
        }
        markers.insert(p_id);
        return true;
    }

    void value(const Variant& p_var, int p_level) {
        switch (p_var.get_type()) {
        case Variant::NIL:
            text("null");
            return;
        case Variant::BOOL:
            text(bool(p_var) ? "true" : "false");
            return;
        case Variant::INT:
            text(itos(int64_t(p_var)));
            return;
        case Variant::REAL:
            text(rtos(double(p_var)));
            return;
        case Variant::POOL_INT_ARRAY:
        case Variant::POOL_REAL_ARRAY:
        case Variant::POOL_STRING_ARRAY:
        case Variant::ARRAY:
            array(p_var, p_level);
            return;
        case Variant::DICTIONARY:
            dictionary(p_var, p_level);
            return;
        default:
            quoted(String(p_var));
            return;
        }
    }

    void array(const Array& p_array, int p_level) {
        if (!enter(p_array.id(), p_level, "\"[...]\"")) return;
        out.push_back('[');
        line_end();
        int count = p_array.size();
        for (int i = 0; i < count; i++) {
            if (i > 0) {
                out.push_back(',');
                line_end();
            }
            indentation(p_level + 1);
            value(p_array[i], p_level + 1);
        }
        line_end();
        indentation(p_level);
        out.push_back(']');
        markers.erase(p_array.id());
    }

    void dictionary(const Dictionary& p_dict, int p_level) {
        if (!enter(p_dict.id(), p_level, "\"{...}\"")) return;
        out.push_back('{');
        line_end();
        List<Variant> keys;
        p_dict.get_key_list(&keys);
        if (sort_keys) keys.sort();
        bool first = true;
        for (const List<Variant>::Element* e = keys.front(); e; e = e->next()) {
            if (!first) {
                out.push_back(',');
                line_end();
            }
            first = false;
            indentation(p_level + 1);
            quoted(String(e->get()));
            colon();
            const Variant* v = p_dict.getptr(e->get());
            value(v ? *v : Variant(), p_level + 1);
        }
        line_end();
        indentation(p_level);
        out.push_back('}');
        markers.erase(p_dict.id());
    }
};

} // namespace

String JSON::print(const Variant& p_var, const String& p_indent, bool p_sort_keys) {
    JsonPrinter printer{std::wstring(), p_indent, p_sort_keys, {}};
    printer.value(p_var, 0);
    return String(printer.out.c_str(), int(printer.out.size()));
}
