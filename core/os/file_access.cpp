#include "core/os/file_access.h"

#include <cstring>

#include "core/crypto/crypto_core.h"
#include "core/error_macros.h"
#include "core/io/file_access_pack.h"
#include "core/os/os.h"
#include "core/project_settings.h"

FileAccess::CreateFunc FileAccess::create_func[ACCESS_MAX] = {nullptr, nullptr, nullptr};
FileAccess::FileCloseFailNotify FileAccess::close_fail_notify = nullptr;
bool FileAccess::backup_save = false;

// --- Creation and opening ----------------------------------------------------

FileAccess* FileAccess::create(AccessType p_access) {
    ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
    ERR_FAIL_NULL_V_MSG(create_func[p_access], nullptr, "No file access is registered for this access type.");
    FileAccess* ret = create_func[p_access]();
    ret->_set_access_type(p_access);
    return ret;
}

FileAccess* FileAccess::create_for_path(const String& p_path) {
    if (p_path.begins_with("res://")) return create(ACCESS_RESOURCES);
    if (p_path.begins_with("user://")) return create(ACCESS_USERDATA);
    return create(ACCESS_FILESYSTEM);
}

FileAccess::CreateFunc FileAccess::get_create_func(AccessType p_access) {
    ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
    return create_func[p_access];
}

void FileAccess::_set_access_type(AccessType p_access) {
    _access_type = p_access;
}

Error FileAccess::reopen(const String& p_path, int p_mode_flags) {
    return _open(p_path, p_mode_flags);
}

// The packed-file table while it answers lookups, else null.
static PackedData* packed_lookups() {
    PackedData* pd = PackedData::get_singleton();
    return pd && !pd->are_lookups_disabled() ? pd : nullptr;
}

// A packed path or directory has no times or permissions of its own.
static bool is_packed(const String& p_path) {
    PackedData* pd = packed_lookups();
    return pd && (pd->has_packed_path(p_path) || pd->has_packed_directory(p_path));
}

FileAccess* FileAccess::open(const String& p_path, int p_mode_flags, Error* r_error) {
    // Reads come from the mounted packs first; writes always go to the real file.
    PackedData* pd = packed_lookups();
    if (pd && !(p_mode_flags & WRITE)) {
        FileAccess* packed = pd->open_packed_file(p_path);
        if (packed) {
            if (r_error) *r_error = OK;
            return packed;
        }
    }

    FileAccess* ret = create_for_path(p_path);
    if (!ret) {
        if (r_error) *r_error = ERR_CANT_CREATE;
        return nullptr;
    }
    Error err = ret->_open(p_path, p_mode_flags);
    if (r_error) *r_error = err;
    if (err != OK) {
        memdelete(ret);
        return nullptr;
    }
    return ret;
}

bool FileAccess::exists(const String& p_name) {
    PackedData* pd = packed_lookups();
    if (pd && pd->has_packed_path(p_name)) return true;
    FileAccess* f = open(p_name, READ);
    if (!f) return false;
    memdelete(f);
    return true;
}

String FileAccess::fix_path(const String& p_path) const {
    String r_path = p_path.replace("\\", "/");

    switch (_access_type) {
    case ACCESS_RESOURCES: {
        ProjectSettings* ps = ProjectSettings::get_singleton();
        if (ps && r_path.begins_with("res://")) {
            String resource_path = ps->get_resource_path();
            if (!resource_path.empty()) return r_path.replace("res:/", resource_path);
            return r_path.replace("res://", "");
        }
    } break;
    case ACCESS_USERDATA: {
        if (r_path.begins_with("user://")) {
            OS* os = OS::get_singleton();
            String data_dir = os ? os->get_user_data_dir() : String();
            if (!data_dir.empty()) return r_path.replace("user:/", data_dir);
            return r_path.replace("user://", "");
        }
    } break;
    case ACCESS_FILESYSTEM:
    case ACCESS_MAX:
        break;
    }
    return r_path;
}

// --- Typed reads ---------------------------------------------------------------

uint16_t FileAccess::get_16() const {
    uint16_t a = get_8();
    uint16_t b = get_8();
    if (endian_swap) return uint16_t((a << 8) | b);
    return uint16_t(a | (b << 8));
}

uint32_t FileAccess::get_32() const {
    uint32_t a = get_16();
    uint32_t b = get_16();
    if (endian_swap) return (a << 16) | b;
    return a | (b << 16);
}

uint64_t FileAccess::get_64() const {
    uint64_t a = get_32();
    uint64_t b = get_32();
    if (endian_swap) return (a << 32) | b;
    return a | (b << 32);
}

float FileAccess::get_float() const {
    uint32_t bits = get_32();
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

double FileAccess::get_double() const {
    uint64_t bits = get_64();
    double value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

real_t FileAccess::get_real() const {
    if (reals_as_double) return real_t(get_double());
    return get_float();
}

uint64_t FileAccess::get_buffer(uint8_t* p_dst, uint64_t p_length) const {
    ERR_FAIL_COND_V(!p_dst && p_length > 0, uint64_t(-1));
    uint64_t i = 0;
    for (; i < p_length && !eof_reached(); i++) p_dst[i] = get_8();
    // The failing read at the end stored nothing.
    if (i > 0 && eof_reached()) i--;
    return i;
}

// --- Text reads ----------------------------------------------------------------

namespace {

// Collects the bytes of one line or token: 256 bytes inline, then a heap
// buffer that doubles.
class LineBuffer {
    static constexpr int INLINE_BYTES = 256;
    uint8_t inline_bytes[INLINE_BYTES];
    Vector<uint8_t> heap;
    int written = 0;

    uint8_t* data() { return heap.size() ? heap.ptrw() : inline_bytes; }
    int capacity() const { return heap.size() ? heap.size() : INLINE_BYTES; }

    bool grow() {
        int new_capacity = int(next_power_of_2(uint32_t(written) + 1));
        if (new_capacity <= written) return false; // past the largest Vector
        if (heap.size() == 0) {
            if (heap.resize(new_capacity) != OK) return false;
            memcpy(heap.ptrw(), inline_bytes, size_t(written));
        } else if (heap.resize(new_capacity) != OK) {
            return false;
        }
        return true;
    }

public:
    int size() const { return written; }
    void push(uint8_t p_byte) {
        if (written >= capacity()) {
            ERR_FAIL_COND(!grow());
            ERR_FAIL_COND(written >= capacity());
        }
        data()[written++] = p_byte;
    }
    String decode() {
        String s;
        s.parse_utf8(reinterpret_cast<const char*>(data()), written);
        return s;
    }
};

} // namespace

String FileAccess::get_line() const {
    LineBuffer line;
    uint8_t c = get_8();
    while (!eof_reached()) {
        if (c == '\n' || c == '\0') break;
        if (c != '\r') line.push(c);
        c = get_8();
    }
    return line.decode();
}

String FileAccess::get_token() const {
    LineBuffer token;
    uint8_t c = get_8();
    while (!eof_reached()) {
        if (c <= ' ') {
            if (token.size()) break;
        } else {
            token.push(c);
        }
        c = get_8();
    }
    return token.decode();
}

Vector<String> FileAccess::get_csv_line(const String& p_delim) const {
    ERR_FAIL_COND_V_MSG(p_delim.length() != 1, Vector<String>(),
                        "Only single character delimiters are supported to parse CSV lines.");
    ERR_FAIL_COND_V_MSG(
        p_delim[0] == '"', Vector<String>(),
        "The double quotation mark character (\") is not supported as a delimiter for CSV lines.");

    // Lines join while the quotes so far are unbalanced. Only each new line's
    // quotes are counted, so a record of many lines costs linear time.
    String l;
    int qc = 0;
    do {
        if (eof_reached()) break;
        String line = get_line();
        for (int i = 0; i < line.length(); i++) {
            if (line[i] == '"') qc++;
        }
        l += line + "\n";
    } while (qc % 2);

    if (l.length()) l = l.substr(0, l.length() - 1);

    Vector<String> strings;
    bool in_quote = false;
    String current;
    for (int i = 0; i < l.length(); i++) {
        CharType c = l[i];
        CharType s[2] = {0, 0};

        if (!in_quote && c == p_delim[0]) {
            strings.push_back(current);
            current = String();
        } else if (c == '"') {
            if (l[i + 1] == '"' && in_quote) {
                s[0] = '"';
                current += s;
                i++;
            } else {
                in_quote = !in_quote;
            }
        } else {
            s[0] = c;
            current += s;
        }
    }
    strings.push_back(current);
    return strings;
}

String FileAccess::get_as_utf8_string(bool p_skip_cr) const {
    uint64_t len = get_len();
    ERR_FAIL_COND_V_MSG(len > uint64_t(INT32_MAX - 1), String(), "File too large to read as one text.");
    Vector<uint8_t> source;
    ERR_FAIL_COND_V(source.resize(int(len) + 1) != OK, String());
    uint8_t* w = source.ptrw();
    uint64_t r = get_buffer(w, len);
    ERR_FAIL_COND_V(r != len, String());
    w[len] = 0;

    String s;
    if (s.parse_utf8(reinterpret_cast<const char*>(w), -1, p_skip_cr)) return String();
    return s;
}

// --- Typed writes ----------------------------------------------------------------

void FileAccess::store_16(uint16_t p_dest) {
    uint8_t a = uint8_t(p_dest & 0xFF);
    uint8_t b = uint8_t(p_dest >> 8);
    if (endian_swap) {
        store_8(b);
        store_8(a);
    } else {
        store_8(a);
        store_8(b);
    }
}

void FileAccess::store_32(uint32_t p_dest) {
    uint16_t a = uint16_t(p_dest & 0xFFFF);
    uint16_t b = uint16_t(p_dest >> 16);
    if (endian_swap) {
        store_16(b);
        store_16(a);
    } else {
        store_16(a);
        store_16(b);
    }
}

void FileAccess::store_64(uint64_t p_dest) {
    uint32_t a = uint32_t(p_dest & 0xFFFFFFFFu);
    uint32_t b = uint32_t(p_dest >> 32);
    if (endian_swap) {
        store_32(b);
        store_32(a);
    } else {
        store_32(a);
        store_32(b);
    }
}

void FileAccess::store_float(float p_dest) {
    uint32_t bits;
    memcpy(&bits, &p_dest, sizeof(bits));
    store_32(bits);
}

void FileAccess::store_double(double p_dest) {
    uint64_t bits;
    memcpy(&bits, &p_dest, sizeof(bits));
    store_64(bits);
}

void FileAccess::store_real(real_t p_real) {
    store_float(p_real);
}

void FileAccess::store_buffer(const uint8_t* p_src, uint64_t p_length) {
    ERR_FAIL_COND(!p_src && p_length > 0);
    for (uint64_t i = 0; i < p_length; i++) store_8(p_src[i]);
}

// --- Text writes -------------------------------------------------------------------

void FileAccess::store_string(const String& p_string) {
    if (p_string.length() == 0) return;
    CharString cs = p_string.utf8();
    store_buffer(reinterpret_cast<const uint8_t*>(cs.ptr()), uint64_t(cs.length()));
}

void FileAccess::store_line(const String& p_line) {
    store_string(p_line);
    store_8('\n');
}

void FileAccess::store_csv_line(const Vector<String>& p_values, const String& p_delim) {
    ERR_FAIL_COND(p_delim.length() != 1);

    String line;
    int size = p_values.size();
    for (int i = 0; i < size; ++i) {
        String value = p_values.get(i);
        if (value.find("\"") != -1 || value.find(p_delim) != -1 || value.find("\n") != -1) {
            value = "\"" + value.replace("\"", "\"\"") + "\"";
        }
        if (i < size - 1) value += p_delim;
        line += value;
    }
    store_line(line);
}

void FileAccess::store_pascal_string(const String& p_string) {
    CharString cs = p_string.utf8();
    store_32(uint32_t(cs.length()));
    store_buffer(reinterpret_cast<const uint8_t*>(cs.ptr()), uint64_t(cs.length()));
}

String FileAccess::get_pascal_string() {
    const uint64_t start = get_position();
    const int32_t sl = int32_t(get_32());
    if (eof_reached()) return String();
    // The length comes from the file: it must be a real count of bytes that
    // are still there, or a corrupt file could ask for gigabytes.
    const uint64_t len = get_len();
    const uint64_t left = len > start + 4 ? len - (start + 4) : 0;
    ERR_FAIL_COND_V_MSG(sl < 0 || uint64_t(sl) > left, String(),
                        "Invalid length-prefixed string: length " + itos(sl) + " with " + uitos(left) +
                            " bytes left.");
    Vector<uint8_t> cs;
    ERR_FAIL_COND_V(cs.resize(sl + 1) != OK, String());
    uint8_t* w = cs.ptrw();
    uint64_t got = get_buffer(w, uint64_t(sl));
    w[got < uint64_t(sl) ? got : uint64_t(sl)] = 0;

    String ret;
    ret.parse_utf8(reinterpret_cast<const char*>(w));
    return ret;
}

// --- Whole files ---------------------------------------------------------------------

Vector<uint8_t> FileAccess::get_file_as_array(const String& p_path, Error* r_error) {
    FileAccess* f = FileAccess::open(p_path, READ, r_error);
    if (!f) {
        if (r_error) return Vector<uint8_t>();
        ERR_FAIL_V_MSG(Vector<uint8_t>(), "Can't open file from path '" + String(p_path) + "'.");
    }
    const uint64_t len = f->get_len();
    Vector<uint8_t> data;
    // A Vector holds fewer than 2^31 elements: a larger file is an error, not
    // an empty success.
    if (len > uint64_t(INT32_MAX)) {
        memdelete(f);
        if (r_error) *r_error = ERR_FILE_CANT_READ;
        ERR_FAIL_V_MSG(Vector<uint8_t>(), "File too large to read whole: '" + String(p_path) + "'.");
    }
    if (data.resize(int(len)) != OK) {
        memdelete(f);
        if (r_error) *r_error = ERR_OUT_OF_MEMORY;
        return Vector<uint8_t>();
    }
    uint64_t got = len ? f->get_buffer(data.ptrw(), len) : 0;
    if (got < len) data.resize(int(got));
    memdelete(f);
    return data;
}

String FileAccess::get_file_as_string(const String& p_path, Error* r_error) {
    Error err;
    Vector<uint8_t> array = get_file_as_array(p_path, &err);
    if (r_error) *r_error = err;
    if (err != OK) {
        if (r_error) return String();
        ERR_FAIL_V_MSG(String(), "Can't get file as string from path '" + String(p_path) + "'.");
    }
    String ret;
    ret.parse_utf8(reinterpret_cast<const char*>(array.ptr()), array.size());
    return ret;
}

// --- Digests ---------------------------------------------------------------------------

// Bytes read per step when digesting a file.
static constexpr uint64_t DIGEST_CHUNK = 32768;

template <class Context> static void digest_file(Context& p_ctx, FileAccess* p_file) {
    unsigned char step[DIGEST_CHUNK];
    while (true) {
        uint64_t br = p_file->get_buffer(step, DIGEST_CHUNK);
        if (br > 0 && br != uint64_t(-1)) p_ctx.update(step, br);
        if (br < DIGEST_CHUNK) break;
    }
}

String FileAccess::get_md5(const String& p_file) {
    FileAccess* f = FileAccess::open(p_file, READ);
    if (!f) return String();
    CryptoCore::MD5Context ctx;
    ctx.start();
    digest_file(ctx, f);
    unsigned char hash[16];
    ctx.finish(hash);
    memdelete(f);
    return String::md5(hash);
}

String FileAccess::get_multiple_md5(const Vector<String>& p_file) {
    CryptoCore::MD5Context ctx;
    ctx.start();
    for (int i = 0; i < p_file.size(); i++) {
        FileAccess* f = FileAccess::open(p_file.get(i), READ);
        ERR_CONTINUE(!f);
        digest_file(ctx, f);
        memdelete(f);
    }
    unsigned char hash[16];
    ctx.finish(hash);
    return String::md5(hash);
}

String FileAccess::get_sha256(const String& p_file) {
    FileAccess* f = FileAccess::open(p_file, READ);
    if (!f) return String();
    CryptoCore::SHA256Context ctx;
    ctx.start();
    digest_file(ctx, f);
    unsigned char hash[32];
    ctx.finish(hash);
    memdelete(f);
    return String::hex_encode_buffer(hash, 32);
}

// --- Path queries ------------------------------------------------------------------------

uint64_t FileAccess::get_modified_time(const String& p_file) {
    if (is_packed(p_file)) return 0;
    FileAccess* fa = create_for_path(p_file);
    ERR_FAIL_COND_V_MSG(!fa, 0, "Cannot create FileAccess for path '" + p_file + "'.");
    uint64_t mt = fa->_get_modified_time(p_file);
    memdelete(fa);
    return mt;
}

uint32_t FileAccess::get_unix_permissions(const String& p_file) {
    if (is_packed(p_file)) return 0;
    FileAccess* fa = create_for_path(p_file);
    ERR_FAIL_COND_V_MSG(!fa, 0, "Cannot create FileAccess for path '" + p_file + "'.");
    uint32_t mt = fa->_get_unix_permissions(p_file);
    memdelete(fa);
    return mt;
}

Error FileAccess::set_unix_permissions(const String& p_file, uint32_t p_permissions) {
    if (is_packed(p_file)) return ERR_UNAVAILABLE;
    FileAccess* fa = create_for_path(p_file);
    ERR_FAIL_COND_V_MSG(!fa, ERR_CANT_CREATE, "Cannot create FileAccess for path '" + p_file + "'.");
    Error err = fa->_set_unix_permissions(p_file, p_permissions);
    memdelete(fa);
    return err;
}
