#include "core/io/xml_parser.h"

#include <cstring>

#include "core/class_db.h"
#include "core/os/file_access.h"

namespace {

// Whitespace of the markup: tab, line feed, carriage return and space only.
inline bool xml_is_white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

String xml_text(const char* p_from, const char* p_to) {
    String s;
    if (p_to > p_from) s.parse_utf8(p_from, int(p_to - p_from));
    return s;
}

// Text runs of at most this many whitespace bytes (a line break between
// tags) are no nodes.
constexpr int XML_IGNORED_WHITESPACE_RUN = 2;

} // namespace

XMLParser::~XMLParser() {
    if (data) memdelete_arr(data);
}

// --- Node parsing ----------------------------------------------------------------------

bool XMLParser::_set_text(const char* p_start, const char* p_end) {
    if (p_end - p_start <= XML_IGNORED_WHITESPACE_RUN) {
        bool all_white = true;
        for (const char* c = p_start; c != p_end; c++) all_white = all_white && xml_is_white(*c);
        if (all_white) return false;
    }
    node_string = xml_text(p_start, p_end).xml_unescape();
    node_type = NODE_TEXT;
    return true;
}

void XMLParser::_parse_closing_xml_element() {
    empty_element = false;
    node_type = NODE_ELEMENT_END;
    attributes.clear();
    ++P;
    const char* name_start = P;
    while (*P && *P != '>') ++P;
    node_string = xml_text(name_start, P);
    if (*P == '>') ++P;
}

void XMLParser::_ignore_definition() {
    node_type = NODE_UNKNOWN;
    const char* start = P; // on the '?'
    ++P;
    while (*P && *P != '>') ++P;
    node_string = xml_text(start, P);
    if (*P == '>') ++P;
}

bool XMLParser::_parse_cdata() {
    if (P[1] != '[') return false;
    node_type = NODE_CDATA;
    // Over "![CDATA[" without reading the word: only the bracket decides.
    for (int i = 0; i < 8 && *P; i++) ++P;
    if (!*P) {
        node_string = String();
        return true;
    }
    const char* start = P;
    const char* end = nullptr;
    // The two closing brackets must lie inside the section, never in the
    // opener that was skipped, so the text cannot end before it starts.
    while (*P && !end) {
        if (*P == '>' && P - start >= 2 && P[-1] == ']' && P[-2] == ']') end = P - 2;
        ++P;
    }
    node_string = xml_text(start, end ? end : P);
    return true;
}

void XMLParser::_parse_comment() {
    node_type = NODE_COMMENT;
    ++P; // over '!'
    const char* data_end = data + length;
    if (P[0] == '-' && P + 1 < data_end && P[1] == '-') {
        const char* text = P + 2;
        const char* scan = text;
        while (scan + 3 <= data_end && !(scan[0] == '-' && scan[1] == '-' && scan[2] == '>')) ++scan;
        if (scan + 3 <= data_end) {
            node_string = xml_text(text, scan);
            P = const_cast<char*>(scan) + 3;
        } else {
            node_string = xml_text(text, data_end);
            P = const_cast<char*>(data_end);
        }
        return;
    }
    // Any other declaration: nested "<...>" stay inside its text.
    const char* start = P;
    int depth = 1;
    while (*P) {
        if (*P == '<') {
            depth++;
        } else if (*P == '>' && --depth == 0) {
            node_string = xml_text(start, P);
            ++P;
            return;
        }
        ++P;
    }
    node_string = xml_text(start, P);
}

void XMLParser::_parse_opening_xml_element() {
    empty_element = false;
    node_type = NODE_ELEMENT;
    attributes.clear();

    const char* name_start = P;
    while (*P && !xml_is_white(*P) && *P != '>') ++P;
    const char* name_end = P;

    if (xml_is_white(*P)) {
        while (true) {
            while (xml_is_white(*P)) ++P;
            if (!*P || *P == '>') break;
            if (*P == '/') {
                empty_element = true;
                ++P;
                break;
            }
            const char* attr_start = P;
            while (*P && !xml_is_white(*P) && *P != '=') ++P;
            if (!*P) break;
            const char* attr_end = P;
            ++P;
            while (*P && *P != '"' && *P != '\'') ++P;
            if (!*P) break;
            const char quote = *P;
            ++P;
            const char* value_start = P;
            while (*P && *P != quote) ++P;
            const char* value_end = P;
            if (*P) ++P;
            Attribute attr;
            attr.name = xml_text(attr_start, attr_end);
            attr.value = xml_text(value_start, value_end).xml_unescape();
            attributes.push_back(attr);
        }
    }

    if (name_end > name_start && name_end[-1] == '/') {
        --name_end;
        empty_element = true;
    }
    node_string = xml_text(name_start, name_end);
    if (*P) ++P;
}

bool XMLParser::_parse_current_node() {
    node_start = uint64_t(P - data);
    if (*P != '<') {
        const char* start = P;
        while (*P && *P != '<') ++P;
        if (_set_text(start, P)) return true;
    }
    if (!*P) return false;
    ++P;
    switch (*P) {
        case '/': _parse_closing_xml_element(); break;
        case '?': _ignore_definition(); break;
        case '!':
            if (!_parse_cdata()) _parse_comment();
            break;
        default: _parse_opening_xml_element(); break;
    }
    return true;
}

// --- Reading ---------------------------------------------------------------------------

Error XMLParser::read() {
    // A node never starts at the document's last byte.
    if (!data || uint64_t(P - data) + 1 >= length || !*P) return ERR_FILE_EOF;
    // Only short whitespace was left: the end, not the last node again.
    if (!_parse_current_node()) return ERR_FILE_EOF;
    return OK;
}

Error XMLParser::seek(uint64_t p_pos) {
    ERR_FAIL_COND_V(!data, ERR_FILE_EOF);
    ERR_FAIL_COND_V(p_pos >= length, ERR_FILE_EOF);
    P = data + p_pos;
    return read();
}

void XMLParser::skip_section() {
    if (empty_element) return;
    int depth = 1;
    while (read() == OK) {
        if (node_type == NODE_ELEMENT && !empty_element) {
            depth++;
        } else if (node_type == NODE_ELEMENT_END) {
            if (--depth == 0) return;
        }
    }
}

// --- Queries ---------------------------------------------------------------------------

String XMLParser::get_node_name() const {
    ERR_FAIL_COND_V(node_type == NODE_TEXT, String());
    return node_string;
}

String XMLParser::get_node_data() const {
    ERR_FAIL_COND_V(node_type != NODE_TEXT, String());
    return node_string;
}

String XMLParser::get_attribute_name(int p_idx) const {
    ERR_FAIL_INDEX_V(p_idx, attributes.size(), String());
    return attributes[p_idx].name;
}

String XMLParser::get_attribute_value(int p_idx) const {
    ERR_FAIL_INDEX_V(p_idx, attributes.size(), String());
    return attributes[p_idx].value;
}

bool XMLParser::has_attribute(const String& p_name) const {
    for (int i = 0; i < attributes.size(); i++) {
        if (attributes[i].name == p_name) return true;
    }
    return false;
}

String XMLParser::get_attribute_value(const String& p_name) const {
    int idx = -1;
    for (int i = 0; i < attributes.size() && idx < 0; i++) {
        if (attributes[i].name == p_name) idx = i;
    }
    ERR_FAIL_COND_V_MSG(idx < 0, String(), "Attribute not found: " + p_name + ".");
    return attributes[idx].value;
}

String XMLParser::get_attribute_value_safe(const String& p_name) const {
    for (int i = 0; i < attributes.size(); i++) {
        if (attributes[i].name == p_name) return attributes[i].value;
    }
    return String();
}

// --- Opening ---------------------------------------------------------------------------

void XMLParser::_take_buffer(const uint8_t* p_bytes, uint64_t p_length) {
    if (data) memdelete_arr(data);
    data = memnew_arr(char, p_length + 1);
    memcpy(data, p_bytes, p_length);
    data[p_length] = 0;
    length = p_length;
    P = data;
}

Error XMLParser::open(const String& p_path) {
    Error err;
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ, &err);
    ERR_FAIL_COND_V_MSG(!f, err != OK ? err : ERR_CANT_OPEN, "Cannot open file '" + p_path + "'.");
    length = f->get_len();
    if (length < 1) {
        memdelete(f);
        ERR_FAIL_COND_V(length < 1, ERR_FILE_CORRUPT);
    }
    if (data) memdelete_arr(data);
    data = memnew_arr(char, length + 1);
    const uint64_t got = f->get_buffer(reinterpret_cast<uint8_t*>(data), length);
    // A file that shrank while it was read ends where the bytes ended.
    data[got] = 0;
    length = got;
    P = data;
    memdelete(f);
    return OK;
}

Error XMLParser::open_buffer(const Vector<uint8_t>& p_buffer) {
    ERR_FAIL_COND_V(p_buffer.size() == 0, ERR_INVALID_DATA);
    _take_buffer(p_buffer.ptr(), uint64_t(p_buffer.size()));
    return OK;
}

void XMLParser::close() {
    if (data) memdelete_arr(data);
    data = nullptr;
    P = nullptr;
    length = 0;
    empty_element = false;
    node_type = NODE_NONE;
    node_start = 0;
}

// --- Script interface ------------------------------------------------------------------

void XMLParser::_bind_methods() {
    ClassDB::bind_method("read", &XMLParser::read);
    ClassDB::bind_method("get_node_type", &XMLParser::get_node_type);
    ClassDB::bind_method("get_node_name", &XMLParser::get_node_name);
    ClassDB::bind_method("get_node_data", &XMLParser::get_node_data);
    ClassDB::bind_method("get_node_offset", &XMLParser::get_node_offset);
    ClassDB::bind_method("get_attribute_count", &XMLParser::get_attribute_count);
    ClassDB::bind_method("get_attribute_name", &XMLParser::get_attribute_name);
    ClassDB::bind_method("get_attribute_value",
                         static_cast<String (XMLParser::*)(int) const>(&XMLParser::get_attribute_value));
    ClassDB::bind_method("has_attribute", &XMLParser::has_attribute);
    ClassDB::bind_method("get_named_attribute_value",
                         static_cast<String (XMLParser::*)(const String&) const>(&XMLParser::get_attribute_value));
    ClassDB::bind_method("get_named_attribute_value_safe", &XMLParser::get_attribute_value_safe);
    ClassDB::bind_method("is_empty", &XMLParser::is_empty);
    ClassDB::bind_method("get_current_line", &XMLParser::get_current_line);
    ClassDB::bind_method("skip_section", &XMLParser::skip_section);
    ClassDB::bind_method("seek", &XMLParser::seek);
    ClassDB::bind_method("open", &XMLParser::open);
    ClassDB::bind_method("open_buffer", &XMLParser::open_buffer);

    BIND_CONSTANT(NODE_NONE);
    BIND_CONSTANT(NODE_ELEMENT);
    BIND_CONSTANT(NODE_ELEMENT_END);
    BIND_CONSTANT(NODE_TEXT);
    BIND_CONSTANT(NODE_COMMENT);
    BIND_CONSTANT(NODE_CDATA);
    BIND_CONSTANT(NODE_UNKNOWN);
}
