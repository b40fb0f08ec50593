// String: backslash, JSON, XML and percent escapes, control-character
// stripping, hexadecimal text, digests and quoting. Every operation returns a
// new value and leaves the receiver alone.

#include "core/crypto/crypto_core.h"
#include "core/local_vector.h"
#include "core/ustring.h"

namespace {

const char hex_lower[] = "0123456789abcdef";
const char hex_upper[] = "0123456789ABCDEF";

bool is_unreserved(uint8_t p_byte) {
    return (p_byte >= 'A' && p_byte <= 'Z') || (p_byte >= 'a' && p_byte <= 'z') || (p_byte >= '0' && p_byte <= '9') ||
           p_byte == '-' || p_byte == '.' || p_byte == '_' || p_byte == '~';
}

String percent_escape(const String& p_text, const char* p_digits) {
    CharString cs = p_text.utf8();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(cs.get_data());
    int len = cs.length();
    LocalVector<CharType> out;
    out.reserve(uint32_t(len) + 1);
    for (int i = 0; i < len; i++) {
        uint8_t b = bytes[i];
        if (is_unreserved(b)) {
            out.push_back(CharType(b));
        } else {
            out.push_back('%');
            out.push_back(CharType(p_digits[b >> 4]));
            out.push_back(CharType(p_digits[b & 0xF]));
        }
    }
    if (out.empty()) return String();
    return String(out.ptr(), int(out.size()));
}

// Value of a hexadecimal digit in 0-9 and a-f, or -1.
int lower_hex_value(uint8_t p_c) {
    if (p_c >= '0' && p_c <= '9') return p_c - '0';
    if (p_c >= 'a' && p_c <= 'f') return p_c - 'a' + 10;
    return -1;
}

// Value of a hexadecimal digit in 0-9 and A-F (upper case only), or -1.
int upper_hex_value(CharType p_c) {
    if (p_c >= '0' && p_c <= '9') return p_c - '0';
    if (p_c >= 'A' && p_c <= 'F') return p_c - 'A' + 10;
    return -1;
}

// Bytes read as UTF-8 up to the first zero byte.
String utf8_to_first_zero(LocalVector<char>& r_bytes) {
    r_bytes.push_back(0);
    return String::utf8(r_bytes.ptr());
}

// Scans XML text once; with r_dst null it only counts the output. A
// reference is replaced only when it ends with ";" and is not zero; an
// invalid one leaves its "&" and the rest is copied as plain text.
int xml_unescape_scan(const CharType* p_src, int p_len, CharType* r_dst) {
    int out = 0;
    auto put = [&](CharType c) {
        if (r_dst) r_dst[out] = c;
        out++;
    };
    int i = 0;
    while (i < p_len) {
        const CharType c = p_src[i];
        const int n = p_len - i;
        if (c != '&' || n < 4) {
            put(c);
            i++;
            continue;
        }
        if (p_src[i + 1] == '#') {
            int64_t value = 0;
            bool valid = true;
            int j;
            if (p_src[i + 2] == 'x') {
                for (j = i + 3; j < p_len; j++) {
                    int d = upper_hex_value(p_src[j]);
                    if (d < 0 && p_src[j] >= 'a' && p_src[j] <= 'f') d = p_src[j] - 'a' + 10;
                    if (d < 0) break;
                    // Eight digits past 0x7FFFFFF would leave the 31-bit range.
                    if (value > 0x7FFFFFF) {
                        valid = false;
                        break;
                    }
                    value = value * 16 + d;
                }
            } else {
                for (j = i + 2; j < p_len && p_src[j] >= '0' && p_src[j] <= '9'; j++) {
                    // Saturate: anything past 2^31 - 1 is invalid anyway.
                    if (value <= 0x7FFFFFFF) value = value * 10 + (p_src[j] - '0');
                }
                if (value > 0x7FFFFFFF) valid = false;
            }
            if (valid && j < p_len && p_src[j] == ';' && value != 0) {
                put(CharType(value));
                i = j + 1;
            } else {
                put('&');
                i++;
            }
            continue;
        }
        auto at = [&](const char* p_entity, int p_size) {
            if (n < p_size) return false;
            for (int k = 0; k < p_size; k++) {
                if (p_src[i + k] != CharType(p_entity[k])) return false;
            }
            return true;
        };
        if (at("&gt;", 4)) {
            put('>');
            i += 4;
        } else if (at("&lt;", 4)) {
            put('<');
            i += 4;
        } else if (at("&amp;", 5)) {
            put('&');
            i += 5;
        } else if (at("&quot;", 6)) {
            put('"');
            i += 6;
        } else if (at("&apos;", 6)) {
            put('\'');
            i += 6;
        } else {
            put('&');
            i++;
        }
    }
    return out;
}

const uint8_t empty_bytes[1] = {0};

// The receiver's UTF-8 bytes; a pointer that is never null.
const uint8_t* utf8_bytes(const CharString& p_cs) {
    return p_cs.length() ? reinterpret_cast<const uint8_t*>(p_cs.get_data()) : empty_bytes;
}

} // namespace

String String::c_escape() const {
    String escaped = *this;
    escaped = escaped.replace("\\", "\\\\");
    escaped = escaped.replace("\a", "\\a");
    escaped = escaped.replace("\b", "\\b");
    escaped = escaped.replace("\f", "\\f");
    escaped = escaped.replace("\n", "\\n");
    escaped = escaped.replace("\r", "\\r");
    escaped = escaped.replace("\t", "\\t");
    escaped = escaped.replace("\v", "\\v");
    escaped = escaped.replace("\'", "\\'");
    escaped = escaped.replace("?", "\\?");
    escaped = escaped.replace("\"", "\\\"");
    return escaped;
}

String String::c_escape_multiline() const {
    String escaped = *this;
    escaped = escaped.replace("\\", "\\\\");
    escaped = escaped.replace("\"", "\\\"");
    return escaped;
}

String String::c_unescape() const {
    // Each sequence is replaced throughout before the next is looked at, and
    // the backslash pair goes last.
    String escaped = *this;
    escaped = escaped.replace("\\a", "\a");
    escaped = escaped.replace("\\b", "\b");
    escaped = escaped.replace("\\f", "\f");
    escaped = escaped.replace("\\n", "\n");
    escaped = escaped.replace("\\r", "\r");
    escaped = escaped.replace("\\t", "\t");
    escaped = escaped.replace("\\v", "\v");
    escaped = escaped.replace("\\'", "\'");
    escaped = escaped.replace("\\\"", "\"");
    escaped = escaped.replace("\\?", "?");
    escaped = escaped.replace("\\\\", "\\");
    return escaped;
}

String String::json_escape() const {
    String escaped = *this;
    escaped = escaped.replace("\\", "\\\\");
    escaped = escaped.replace("\b", "\\b");
    escaped = escaped.replace("\f", "\\f");
    escaped = escaped.replace("\n", "\\n");
    escaped = escaped.replace("\r", "\\r");
    escaped = escaped.replace("\t", "\\t");
    escaped = escaped.replace("\v", "\\v");
    escaped = escaped.replace("\"", "\\\"");
    return escaped;
}

String String::xml_escape(bool p_escape_quotes) const {
    // Ampersands first, so the entities written later are not escaped again.
    String str = *this;
    str = str.replace("&", "&amp;");
    str = str.replace("<", "&lt;");
    str = str.replace(">", "&gt;");
    if (p_escape_quotes) {
        str = str.replace("'", "&apos;");
        str = str.replace("\"", "&quot;");
    }
    return str;
}

String String::xml_unescape() const {
    int len = length();
    if (len == 0) return String();
    int out_len = xml_unescape_scan(ptr(), len, nullptr);
    if (out_len == 0) return String();
    String str;
    if (str.resize(out_len + 1) != OK) return String();
    CharType* dst = str.writable_ptr();
    xml_unescape_scan(ptr(), len, dst);
    dst[out_len] = 0;
    return str;
}

String String::percent_encode() const {
    return percent_escape(*this, hex_lower);
}

String String::http_escape() const {
    return percent_escape(*this, hex_upper);
}

String String::percent_decode() const {
    CharString cs = utf8();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(cs.get_data());
    int len = cs.length();
    LocalVector<char> out;
    for (int i = 0; i < len; i++) {
        uint8_t c = bytes[i];
        if (c == '%' && i < len - 2) {
            auto lower = [](uint8_t b) { return uint8_t(b >= 'A' && b <= 'Z' ? b + 32 : b); };
            int hi = lower_hex_value(lower(bytes[i + 1]));
            int lo = lower_hex_value(lower(bytes[i + 2]));
            if (hi < 0 || lo < 0) continue; // the percent sign is dropped
            out.push_back(char(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(char(c));
        }
    }
    return utf8_to_first_zero(out);
}

String String::http_unescape() const {
    int len = length();
    const CharType* src = ptr();
    LocalVector<char> out;
    for (int i = 0; i < len; i++) {
        CharType c = src[i];
        if (c != '%' || i + 2 >= len) {
            out.push_back(char(c)); // only the low 8 bits count
            continue;
        }
        int hi = upper_hex_value(src[i + 1]);
        if (hi < 0) {
            out.push_back('%');
            continue;
        }
        int lo = upper_hex_value(src[i + 2]);
        if (lo < 0) continue; // the percent sign is dropped
        out.push_back(char(hi * 16 + lo));
        i += 2;
    }
    return utf8_to_first_zero(out);
}

String String::strip_escapes() const {
    int len = length();
    LocalVector<CharType> out;
    for (int i = 0; i < len; i++) {
        if (ptr()[i] >= 32) out.push_back(ptr()[i]);
    }
    if (int(out.size()) == len) return *this;
    if (out.empty()) return String();
    return String(out.ptr(), int(out.size()));
}

String String::hex_encode_buffer(const uint8_t* p_buffer, int p_len) {
    if (p_len <= 0) return String();
    String ret;
    if (ret.resize(p_len * 2 + 1) != OK) return String();
    CharType* w = ret.writable_ptr();
    for (int i = 0; i < p_len; i++) {
        w[i * 2] = hex_lower[p_buffer[i] >> 4];
        w[i * 2 + 1] = hex_lower[p_buffer[i] & 0xF];
    }
    w[p_len * 2] = 0;
    return ret;
}

String String::md5(const uint8_t* p_md5) {
    return hex_encode_buffer(p_md5, 16);
}

namespace {

// Characters narrowed per step of the ASCII fast path: small enough to stay
// in the first-level cache, large enough to keep the digest calls few.
constexpr int DIGEST_CHUNK_CHARS = 8192;

typedef Error (*OneShotDigest)(const uint8_t*, int, unsigned char*);

// The digest of the text's UTF-8 bytes. ASCII text, the usual case (paths,
// names), is narrowed chunk by chunk into the streaming context without
// building the whole UTF-8 copy; any other character sends the text through
// utf8() and the one-shot digest instead. Both give the same bytes.
template <typename Ctx, OneShotDigest OneShot>
bool text_digest(const String& p_text, unsigned char* r_hash) {
    const CharType* src = p_text.ptr();
    const int len = p_text.length();
    Ctx ctx;
    if (ctx.start() != OK) return false;
    uint8_t chunk[DIGEST_CHUNK_CHARS];
    for (int off = 0; off < len; off += DIGEST_CHUNK_CHARS) {
        const int n = len - off < DIGEST_CHUNK_CHARS ? len - off : DIGEST_CHUNK_CHARS;
        // Every character is in 1..127 exactly when no bit above the seventh
        // is set in c or in c - 1 (0 and negative codes set them all).
        uint32_t seen = 0;
        for (int i = 0; i < n; i++) {
            const uint32_t c = uint32_t(src[off + i]);
            seen |= c | (c - 1);
            chunk[i] = uint8_t(c);
        }
        if (seen > 127) {
            CharString cs = p_text.utf8();
            return OneShot(utf8_bytes(cs), cs.length(), r_hash) == OK;
        }
        if (ctx.update(chunk, uint64_t(n)) != OK) return false;
    }
    return ctx.finish(r_hash) == OK;
}

Vector<uint8_t> digest_vector(const unsigned char* p_hash, int p_len) {
    Vector<uint8_t> ret;
    if (ret.resize(p_len) != OK) return Vector<uint8_t>();
    uint8_t* w = ret.writable_ptr();
    for (int i = 0; i < p_len; i++) w[i] = p_hash[i];
    return ret;
}

} // namespace

String String::md5_text() const {
    unsigned char hash[16];
    if (!text_digest<CryptoCore::MD5Context, CryptoCore::md5>(*this, hash)) return String();
    return hex_encode_buffer(hash, 16);
}

String String::sha1_text() const {
    unsigned char hash[20];
    if (!text_digest<CryptoCore::SHA1Context, CryptoCore::sha1>(*this, hash)) return String();
    return hex_encode_buffer(hash, 20);
}

String String::sha256_text() const {
    unsigned char hash[32];
    if (!text_digest<CryptoCore::SHA256Context, CryptoCore::sha256>(*this, hash)) return String();
    return hex_encode_buffer(hash, 32);
}

Vector<uint8_t> String::md5_buffer() const {
    unsigned char hash[16];
    if (!text_digest<CryptoCore::MD5Context, CryptoCore::md5>(*this, hash)) return Vector<uint8_t>();
    return digest_vector(hash, 16);
}

Vector<uint8_t> String::sha1_buffer() const {
    unsigned char hash[20];
    if (!text_digest<CryptoCore::SHA1Context, CryptoCore::sha1>(*this, hash)) return Vector<uint8_t>();
    return digest_vector(hash, 20);
}

Vector<uint8_t> String::sha256_buffer() const {
    unsigned char hash[32];
    if (!text_digest<CryptoCore::SHA256Context, CryptoCore::sha256>(*this, hash)) return Vector<uint8_t>();
    return digest_vector(hash, 32);
}

String String::property_name_encode() const {
    // Plain names are written as they are; anything else is quoted.
    const CharType* cstr = ptr();
    int len = length();
    for (int i = 0; i < len; i++) {
        CharType c = cstr[i];
        if (c < 33 || c > 126 || c == '"' || c == ';' || c == '=' || c == '[' || c == ']') {
            return "\"" + c_escape_multiline() + "\"";
        }
    }
    return *this;
}

String String::quote(const String& p_quotechar) const {
    return p_quotechar + *this + p_quotechar;
}

bool String::is_quoted() const {
    return is_enclosed_in("\"") || is_enclosed_in("'");
}

String String::unquote() const {
    if (!is_quoted()) return *this;
    return substr(1, length() - 2);
}
