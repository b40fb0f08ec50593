#include "core/io/translation_loader_po.h"

#include "core/os/file_access.h"
#include "core/translation.h"

static constexpr uint32_t MO_MAGIC = 0x950412de;

namespace {

enum PoParseState {
    PO_START,
    PO_MSGID,
    PO_MSGSTR,
    PO_MSGCTXT,
};

// Lines of a PO file held in memory, cut as the file layer cuts them: up to
// a line feed, a zero byte or the end, carriage returns dropped.
struct PoLineReader {
    const uint8_t* data;
    int64_t size;
    int64_t pos = 0;
    Vector<char> scratch;

    PoLineReader(const uint8_t* p_data, int64_t p_size) : data(p_data), size(p_size) {}

    // The next line; r_eof once the read ran past the last byte.
    String next(bool& r_eof) {
        scratch.clear();
        r_eof = false;
        while (true) {
            if (pos >= size) {
                r_eof = true;
                break;
            }
            const uint8_t c = data[pos++];
            if (c == '\n' || c == '\0') break;
            if (c != '\r') scratch.push_back(char(c));
        }
        String line;
        line.parse_utf8(scratch.ptr(), scratch.size());
        return line;
    }
};

// The closing quote of a string whose text starts at p_from: a backslash
// escapes the character after it. -1 when there is none.
int po_closing_quote(const String& p_text, int p_from) {
    const CharType* s = p_text.ptr();
    const int len = p_text.length();
    for (int i = p_from; i < len; i++) {
        if (s[i] == '\\') {
            i++;
            continue;
        }
        if (s[i] == '"') return i;
    }
    return -1;
}

struct PoParser {
    Translation* translation;
    String path;
    PoParseState state = PO_START;
    String pending_id;
    String pending_str;
    String pending_context;
    String header_text;
    bool skip_current = false;
    bool fuzzy_seen = false;
    bool context_flushed = false;
    int line_number = 1;

    void add_pending() { translation->add_context_message(pending_id, pending_str, pending_context); }

    Error fail(const String& p_message) {
        ERR_PRINT(p_message + path + ":" + itos(line_number));
        return ERR_FILE_CORRUPT;
    }

    // One line after its keyword, if any, was taken off.
    Error take_string(const String& p_rest) {
        if (!p_rest.begins_with("\"") || state == PO_START) {
            return fail("Invalid line '" + p_rest + "' while parsing: ");
        }
        const int end = po_closing_quote(p_rest, 1);
        if (end == -1) return fail("Expected '\"' at end of message while parsing: ");
        const String text = p_rest.substr(1, end - 1).c_unescape();
        switch (state) {
            case PO_MSGID: pending_id += text; break;
            case PO_MSGSTR: pending_str += text; break;
            case PO_MSGCTXT: pending_context += text; break;
            case PO_START: break;
        }
        return OK;
    }

    Error line(String l) {
        if (l.begins_with("msgctxt")) {
            if (state != PO_MSGSTR) {
                return fail("Unexpected 'msgctxt', was expecting 'msgstr' before 'msgctxt' while parsing: ");
            }
            if (!skip_current && !pending_id.empty()) add_pending();
            pending_context = String();
            l = l.substr(7, l.length()).strip_edges();
            state = PO_MSGCTXT;
            context_flushed = true;
        }
        if (l.begins_with("msgid")) {
            if (state == PO_MSGID) return fail("Unexpected 'msgid', was expecting 'msgstr' while parsing: ");
            if (!pending_id.empty()) {
                if (!skip_current && !context_flushed) add_pending();
            } else if (header_text.empty()) {
                header_text = pending_str;
            }
            l = l.substr(5, l.length()).strip_edges();
            if (!context_flushed) pending_context = String();
            pending_id = String();
            pending_str = String();
            skip_current = fuzzy_seen;
            fuzzy_seen = false;
            context_flushed = false;
            state = PO_MSGID;
        }
        if (l.begins_with("msgstr")) {
            if (state != PO_MSGID) {
                return fail("Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: ");
            }
            l = l.substr(6, l.length()).strip_edges();
            state = PO_MSGSTR;
        }
        if (l.empty() || l.begins_with("#")) {
            if (l.find("fuzzy") != -1) fuzzy_seen = true;
            return OK;
        }
        return take_string(l);
    }

    void finish() {
        if (state != PO_MSGSTR) return;
        if (!pending_id.empty()) {
            if (!skip_current) add_pending();
        } else if (header_text.empty()) {
            header_text = pending_str;
        }
    }
};

// Applies the catalogue header's language lines; the last one wins.
Error po_apply_header(Translation* p_translation, const String& p_header, const String& p_path) {
    ERR_FAIL_COND_V_MSG(p_header.empty(), ERR_FILE_CORRUPT, "No config found in file: " + p_path + ".");
    const Vector<String> lines = p_header.split("\n");
    for (int i = 0; i < lines.size(); i++) {
        const String l = lines[i].strip_edges();
        const int colon = l.find(":");
        if (colon == -1) continue;
        const String name = l.substr(0, colon).strip_edges();
        if (name == "X-Language" || name == "Language") {
            p_translation->set_locale(l.substr(colon + 1, l.length()).strip_edges());
        }
    }
    return OK;
}

} // namespace

Error TranslationLoaderPO::_read_po(const Vector<uint8_t>& p_bytes, const String& p_path, Translation* r_translation,
                                   String& r_header) {
    PoParser parser;
    parser.translation = r_translation;
    parser.path = p_path;
    PoLineReader reader(p_bytes.ptr(), p_bytes.size());
    while (true) {
        bool eof = false;
        const String l = reader.next(eof).strip_edges();
        if (eof && l.empty()) {
            if (parser.state == PO_MSGID || parser.state == PO_MSGCTXT) {
                return parser.fail("Unexpected EOF while reading PO file at: ");
            }
            break;
        }
        const Error err = parser.line(l);
        if (err != OK) return err;
        parser.line_number++;
        if (eof) break;
    }
    parser.finish();
    r_header = parser.header_text;
    return OK;
}

RES TranslationLoaderPO::load_translation(FileAccess* p_file, bool p_use_context, Error* r_error) {
    if (r_error) *r_error = ERR_FILE_CORRUPT;
    ERR_FAIL_COND_V(!p_file, RES());
    const String path = p_file->get_path();

    // The whole catalogue is read at once; the file is closed before parsing.
    Vector<uint8_t> bytes;
    const uint64_t length = p_file->get_len();
    if (length > uint64_t(INT32_MAX)) {
        memdelete(p_file);
        ERR_FAIL_V_MSG(RES(), "Catalogue too large: " + path + ".");
    }
    bytes.resize(int(length));
    const uint64_t got = length ? p_file->get_buffer(bytes.ptrw(), length) : 0;
    memdelete(p_file);
    bytes.resize(int(got));

    Ref<Translation> translation;
    if (p_use_context) {
        translation = Ref<Translation>(memnew(ContextTranslation));
    } else {
        translation.instance();
    }

    const bool is_mo = bytes.size() >= 4 && (uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24) == MO_MAGIC;
    String header;
    const Error err = is_mo ? _read_mo(bytes, path, translation.ptr(), header)
                            : _read_po(bytes, path, translation.ptr(), header);
    if (err != OK) return RES();
    if (po_apply_header(translation.ptr(), header, path) != OK) return RES();
    if (r_error) *r_error = OK;
    return translation;
}

RES TranslationLoaderPO::load(const String& p_path, const String&, Error* r_error) {
    if (r_error) *r_error = ERR_CANT_OPEN;
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ);
    ERR_FAIL_COND_V_MSG(!f, RES(), "Cannot open file '" + p_path + "'.");
    return load_translation(f, false, r_error);
}

void TranslationLoaderPO::get_recognized_extensions(List<String>* p_extensions) const {
    p_extensions->push_back("po");
    p_extensions->push_back("mo");
}

bool TranslationLoaderPO::handles_type(const String& p_type) const {
    return p_type == "Translation";
}

String TranslationLoaderPO::get_resource_type(const String& p_path) const {
    const String extension = p_path.get_extension().to_lower();
    return (extension == "po" || extension == "mo") ? String("Translation") : String();
}
