#include "modules/ovscript/ovscript_tokenizer.h"

#include <algorithm>

#include "core/error_macros.h"
#include "core/hash_map.h"
#include "core/io/marshalls.h"

namespace {

// Every byte of an identifier record (its UTF-8 bytes, the zero and the
// padding) is stored XORed with this mask; reader and writer share it.
constexpr uint8_t TOKEN_BUFFER_NAME_MASK = 0xB6;
constexpr int TOKEN_BUFFER_HEADER_SIZE = 24;
// The argument of a token word sits above its 8-bit kind.
constexpr int TOKEN_BUFFER_BITS = 8;
constexpr uint32_t TOKEN_BUFFER_MASK = (1u << TOKEN_BUFFER_BITS) - 1;
// A token word of 4 bytes is told from a 1-byte one by this bit of its first
// byte (every kind code is below 128).
constexpr uint8_t TOKEN_BUFFER_LONG_FLAG = 0x80;
constexpr uint32_t TOKEN_BUFFER_LINE_MASK = 0xFFFFFF;
constexpr int TOKEN_BUFFER_COLUMN_SHIFT = 24;
// The least bytes one entry of each table takes in a stream; a count that
// asks for more than the rest of the stream holds is a lie, refused before
// anything is allocated for it.
constexpr int64_t TOKEN_BUFFER_MIN_IDENTIFIER = 8;
constexpr int64_t TOKEN_BUFFER_MIN_CONSTANT = 4;
constexpr int64_t TOKEN_BUFFER_MIN_TOKEN = 1;

void token_buffer_put_u32(Vector<uint8_t>& r_buf, uint32_t p_value) {
    for (int i = 0; i < 4; i++) r_buf.push_back(uint8_t(p_value >> (8 * i)));
}

uint32_t token_buffer_get_u32(const uint8_t* p_ptr) {
    return uint32_t(p_ptr[0]) | (uint32_t(p_ptr[1]) << 8) | (uint32_t(p_ptr[2]) << 16) | (uint32_t(p_ptr[3]) << 24);
}

} // namespace

// --- Writer ----------------------------------------------------------------

Vector<uint8_t> OVScriptTokenizerBuffer::parse_code_string(const String& p_code) {
    OVScriptTokenizerText tt;
    tt.set_code(p_code);

    HashMap<StringName, int> identifier_map;
    HashMap<Variant, int, VariantHasher, VariantComparator> constant_map;
    Vector<StringName> identifier_list;
    Vector<Variant> constant_list;
    Vector<LineStart> line_starts; // ascending token index by construction
    Vector<uint32_t> token_words;
    int last_line = -1;

    while (true) {
        const int token_line = tt.get_token_line();
        if (token_line != last_line) {
            const uint32_t index = uint32_t(token_words.size());
            if (line_starts.size() && line_starts[line_starts.size() - 1].token == index) {
                line_starts.writer[line_starts.size() - 1].entry = uint32_t(token_line);
            } else {
                line_starts.push_back({index, uint32_t(token_line)});
            }
        }
        const Token kind = tt.get_token();
        uint32_t word = kind;
        switch (kind) {
            case TK_IDENTIFIER: {
                const StringName name = tt.get_token_identifier();
                const int* found = identifier_map.getptr(name);
                int index = found ? *found : identifier_list.size();
                if (!found) {
                    identifier_map.set(name, index);
                    identifier_list.push_back(name);
                }
                word |= uint32_t(index) << TOKEN_BUFFER_BITS;
            } break;
            case TK_CONSTANT: {
                const Variant& value = tt.get_token_constant();
                const int* found = constant_map.getptr(value);
                int index = found ? *found : constant_list.size();
                if (!found) {
                    constant_map.set(value, index);
                    constant_list.push_back(value);
                }
                word |= uint32_t(index) << TOKEN_BUFFER_BITS;
            } break;
            case TK_BUILT_IN_TYPE:
                word |= uint32_t(tt.get_token_type()) << TOKEN_BUFFER_BITS;
                break;
            case TK_BUILT_IN_FUNC:
                word |= uint32_t(tt.get_token_built_in_func()) << TOKEN_BUFFER_BITS;
                break;
            case TK_NEWLINE:
                word |= uint32_t(tt.get_token_line_indent()) << TOKEN_BUFFER_BITS;
                break;
            case TK_ERROR:
                ERR_FAIL_V(Vector<uint8_t>());
            default:
                break;
        }
        token_words.push_back(word);
        if (kind == TK_EOF) break;
        last_line = token_line;
        tt.advance(1);
    }

    Vector<uint8_t> buf;
    buf.push_back('O');
    buf.push_back('V');
    buf.push_back('S');
    buf.push_back('C');
    token_buffer_put_u32(buf, BYTECODE_VERSION);
    token_buffer_put_u32(buf, identifier_list.size());
    token_buffer_put_u32(buf, constant_list.size());
    token_buffer_put_u32(buf, line_starts.size());
    token_buffer_put_u32(buf, token_words.size());

    for (int i = 0; i < identifier_list.size(); i++) {
        const CharString cs = String(identifier_list[i]).utf8();
        const int n = cs.length();
        const int padded = (n + 1 + 3) & ~3;
        token_buffer_put_u32(buf, padded);
        for (int j = 0; j < padded; j++) buf.push_back(uint8_t((j < n ? uint8_t(cs[j]) : 0) ^ TOKEN_BUFFER_NAME_MASK));
    }

    for (int i = 0; i < constant_list.size(); i++) {
        int size = 0;
        Error err = encode_variant(constant_list[i], nullptr, size, false, 0);
        ERR_FAIL_COND_V_MSG(err != OK, Vector<uint8_t>(), "Error when trying to encode Variant.");
        const int pos = buf.size();
        buf.resize(pos + size);
        err = encode_variant(constant_list[i], buf.ptrw() + pos, size, false, 0);
        ERR_FAIL_COND_V_MSG(err != OK, Vector<uint8_t>(), "Error when trying to encode Variant.");
    }

    for (int i = 0; i < line_starts.size(); i++) {
        token_buffer_put_u32(buf, line_starts[i].token);
        token_buffer_put_u32(buf, line_starts[i].entry);
    }

    for (int i = 0; i < token_words.size(); i++) {
        const uint32_t word = token_words[i];
        if (word <= TOKEN_BUFFER_MASK) {
            buf.push_back(uint8_t(word));
        } else {
            buf.push_back(uint8_t(word) | TOKEN_BUFFER_LONG_FLAG);
            buf.push_back(uint8_t(word >> 8));
            buf.push_back(uint8_t(word >> 16));
            buf.push_back(uint8_t(word >> 24));
        }
    }
    return buf;
}

// --- Reader ----------------------------------------------------------------

Error OVScriptTokenizerBuffer::set_code_buffer(const Vector<uint8_t>& p_buffer) {
    const uint8_t* buf = p_buffer.ptr();
    const int total = p_buffer.size();
    ERR_FAIL_COND_V(total < TOKEN_BUFFER_HEADER_SIZE || buf[0] != 'O' || buf[1] != 'V' || buf[2] != 'S' ||
                        buf[3] != 'C',
                    ERR_INVALID_DATA);

    const int version = int(token_buffer_get_u32(&buf[4]));
    static_assert(BYTECODE_VERSION == 13, "the refusal below names the version");
    ERR_FAIL_COND_V_MSG(version > 13, ERR_INVALID_DATA,
                        "Bytecode is too recent! Please use a newer engine version.");

    // Counts and lengths in 64 bits: a lying header must not wrap a check.
    const int64_t identifier_count = std::max(0, int32_t(token_buffer_get_u32(&buf[8])));
    const int64_t constant_count = std::max(0, int32_t(token_buffer_get_u32(&buf[12])));
    const int64_t line_count = std::max(0, int32_t(token_buffer_get_u32(&buf[16])));
    const int64_t token_count = std::max(0, int32_t(token_buffer_get_u32(&buf[20])));

    const uint8_t* b = &buf[TOKEN_BUFFER_HEADER_SIZE];
    int64_t total_len = total - TOKEN_BUFFER_HEADER_SIZE;

    ERR_FAIL_COND_V_MSG(identifier_count * TOKEN_BUFFER_MIN_IDENTIFIER > total_len, ERR_INVALID_DATA,
                        "The identifier count does not fit the token stream.");
    identifiers.resize(int(identifier_count));
    for (int i = 0; i < identifier_count; i++) {
        ERR_FAIL_COND_V_MSG(total_len < 4, ERR_INVALID_DATA, "The token stream ends inside an identifier.");
        const int64_t len = token_buffer_get_u32(b);
        ERR_FAIL_COND_V_MSG(len == 0, ERR_INVALID_DATA, "An identifier of the token stream has no bytes.");
        b += 4;
        total_len -= 4;
        ERR_FAIL_COND_V(len > total_len, ERR_INVALID_DATA);
        CharString cs;
        cs.resize(int(len));
        char* name = cs.ptrw();
        for (int64_t j = 0; j < len; j++) name[j] = char(b[j] ^ TOKEN_BUFFER_NAME_MASK);
        name[len - 1] = 0;
        String s;
        s.parse_utf8(cs.ptr());
        identifiers.writer[i] = s;
        b += len;
        total_len -= len;
    }

    ERR_FAIL_COND_V_MSG(constant_count * TOKEN_BUFFER_MIN_CONSTANT > total_len, ERR_INVALID_DATA,
                        "The constant count does not fit the token stream.");
    constants.resize(int(constant_count));
    for (int i = 0; i < constant_count; i++) {
        Variant v;
        int used = 0;
        const Error err = decode_variant(v, b, int(total_len), &used, false, 0);
        if (err) return err;
        // A cut-off byte array counts its missing padding: stay inside.
        const int64_t step = std::min<int64_t>(used, total_len);
        constants.writer[i] = v;
        b += step;
        total_len -= step;
    }

    ERR_FAIL_COND_V(line_count * 8 > total_len, ERR_INVALID_DATA);
    Vector<LineStart> read_lines;
    read_lines.resize(int(line_count));
    bool sorted = true;
    for (int i = 0; i < line_count; i++) {
        read_lines.writer[i] = {token_buffer_get_u32(b), token_buffer_get_u32(b + 4)};
        if (i > 0 && read_lines[i].token <= read_lines[i - 1].token) sorted = false;
        b += 8;
        total_len -= 8;
    }
    if (!sorted) {
        // A repeated token index keeps the entry read last.
        LineStart* w = read_lines.ptrw();
        std::stable_sort(w, w + line_count, [](const LineStart& a, const LineStart& c) { return a.token < c.token; });
        int out = 0;
        for (int i = 0; i < line_count; i++) {
            if (out > 0 && w[out - 1].token == w[i].token)
                w[out - 1] = w[i];
            else
                w[out++] = w[i];
        }
        read_lines.resize(out);
    }
    lines = read_lines;

    ERR_FAIL_COND_V_MSG(token_count * TOKEN_BUFFER_MIN_TOKEN > total_len, ERR_INVALID_DATA,
                        "The token count does not fit the token stream.");
    // Read aside: a stream refused inside its tokens leaves no tokens.
    Vector<uint32_t> read_tokens;
    read_tokens.resize(int(token_count));
    uint32_t* words = read_tokens.ptrw();
    for (int i = 0; i < token_count; i++) {
        ERR_FAIL_COND_V(total_len < 1, ERR_INVALID_DATA);
        if (*b & TOKEN_BUFFER_LONG_FLAG) {
            ERR_FAIL_COND_V(total_len < 4, ERR_INVALID_DATA);
            words[i] = token_buffer_get_u32(b) & ~uint32_t(TOKEN_BUFFER_LONG_FLAG);
            b += 4;
            total_len -= 4;
        } else {
            words[i] = *b;
            b += 1;
            total_len -= 1;
        }
    }

    // The parser stops at the end token and never advances past it; a
    // stream without one would leave it standing on its last token forever.
    ERR_FAIL_COND_V_MSG(token_count > 0 && (words[token_count - 1] & TOKEN_BUFFER_MASK) != TK_EOF, ERR_INVALID_DATA,
                        "The token stream does not end with its end token.");
    tokens = read_tokens;
    token = 0;
    return OK;
}

// --- Reading ---------------------------------------------------------------

OVScriptTokenizer::Token OVScriptTokenizerBuffer::get_token(int p_offset) const {
    const int offset = token + p_offset;
    if (offset < 0 || offset >= tokens.size()) return TK_EOF;
    return Token(tokens[offset] & TOKEN_BUFFER_MASK);
}

StringName OVScriptTokenizerBuffer::get_token_identifier(int p_offset) const {
    const int offset = token + p_offset;
    ERR_FAIL_INDEX_V(offset, tokens.size(), StringName());
    const uint32_t identifier = tokens[offset] >> TOKEN_BUFFER_BITS;
    if (identifier >= (uint32_t)identifiers.size()) {
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, identifier, identifiers.size(), "identifier",
                               "(uint32_t)identifiers.size()");
        return StringName();
    }
    return identifiers[identifier];
}

const Variant& OVScriptTokenizerBuffer::get_token_constant(int p_offset) const {
    const int offset = token + p_offset;
    ERR_FAIL_INDEX_V(offset, tokens.size(), nil);
    const uint32_t constant = tokens[offset] >> TOKEN_BUFFER_BITS;
    if (constant >= (uint32_t)constants.size()) {
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, constant, constants.size(), "constant",
                               "(uint32_t)constants.size()");
        return nil;
    }
    return constants[constant];
}

OVScriptFunctions::Function OVScriptTokenizerBuffer::get_token_built_in_func(int p_offset) const {
    const int offset = token + p_offset;
    ERR_FAIL_INDEX_V(offset, tokens.size(), OVScriptFunctions::FUNC_MAX);
    // A stream may name a function or type that does not exist: refused
    // here, so no later table lookup indexes past its end.
    const uint32_t func = tokens[offset] >> TOKEN_BUFFER_BITS;
    ERR_FAIL_COND_V(func >= uint32_t(OVScriptFunctions::FUNC_MAX), OVScriptFunctions::FUNC_MAX);
    return OVScriptFunctions::Function(func);
}

Variant::Type OVScriptTokenizerBuffer::get_token_type(int p_offset) const {
    const int offset = token + p_offset;
    ERR_FAIL_INDEX_V(offset, tokens.size(), Variant::NIL);
    const uint32_t type = tokens[offset] >> TOKEN_BUFFER_BITS;
    ERR_FAIL_COND_V(type >= uint32_t(Variant::VARIANT_MAX), Variant::NIL);
    return Variant::Type(type);
}

int OVScriptTokenizerBuffer::get_token_line_indent(int p_offset) const {
    const int offset = token + p_offset;
    ERR_FAIL_INDEX_V(offset, tokens.size(), 0);
    return int(tokens[offset] >> TOKEN_BUFFER_BITS);
}

int OVScriptTokenizerBuffer::get_token_line_tab_indent(int) const { return 0; }

uint32_t OVScriptTokenizerBuffer::_find_line_entry(int p_offset) const {
    // Compared as unsigned: a position before the stream reads the last line.
    const uint32_t pos = uint32_t(token + p_offset);
    const LineStart* l = lines.ptr();
    const int n = lines.size();
    const LineStart* it = std::upper_bound(l, l + n, pos, [](uint32_t p, const LineStart& e) { return p < e.token; });
    if (it == l) return l[0].entry; // before the first line start
    return (it - 1)->entry;
}

int OVScriptTokenizerBuffer::get_token_line(int p_offset) const {
    if (lines.empty()) return -1;
    return int(_find_line_entry(p_offset) & TOKEN_BUFFER_LINE_MASK);
}

int OVScriptTokenizerBuffer::get_token_column(int p_offset) const {
    if (lines.empty()) return -1;
    return int(_find_line_entry(p_offset) >> TOKEN_BUFFER_COLUMN_SHIFT);
}

String OVScriptTokenizerBuffer::get_token_error(int) const { ERR_FAIL_V(String()); }

void OVScriptTokenizerBuffer::advance(int p_amount) {
    ERR_FAIL_INDEX(p_amount + token, tokens.size());
    token += p_amount;
}
