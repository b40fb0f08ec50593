#include "core/bind/core_bind_file.h"

#include "core/class_db.h"
#include "core/io/file_access_compressed.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/marshalls.h"

// Every guarded method reports the same message and returns its fallback.
#define FILE_GUARD_V(m_retval) ERR_FAIL_COND_V_MSG(!f, m_retval, "File must be opened before use.")
#define FILE_GUARD() ERR_FAIL_COND_MSG(!f, "File must be opened before use.")

_File::~_File() {
    close();
}

// --- Opening and closing ----------------------------------------------------------

Error _File::open(const String& p_path, ModeFlags p_mode_flags) {
    close();
    Error err = OK;
    f = FileAccess::open(p_path, p_mode_flags, &err);
    if (f) f->set_endian_swap(eswap);
    return err;
}

Error _File::open_encrypted(const String& p_path, ModeFlags p_mode_flags, const Vector<uint8_t>& p_key) {
    Error err = open(p_path, p_mode_flags);
    if (err != OK) return err;
    FileAccessEncrypted* fae = memnew(FileAccessEncrypted);
    err = fae->open_and_parse(f, p_key,
                              p_mode_flags == WRITE ? FileAccessEncrypted::MODE_WRITE_AES256
                                                    : FileAccessEncrypted::MODE_READ);
    if (err != OK) {
        memdelete(fae);
        close();
        return err;
    }
    f = fae;
    return OK;
}

Error _File::open_encrypted_pass(const String& p_path, ModeFlags p_mode_flags, const String& p_pass) {
    Error err = open(p_path, p_mode_flags);
    if (err != OK) return err;
    FileAccessEncrypted* fae = memnew(FileAccessEncrypted);
    err = fae->open_and_parse_password(f, p_pass,
                                       p_mode_flags == WRITE ? FileAccessEncrypted::MODE_WRITE_AES256
                                                             : FileAccessEncrypted::MODE_READ);
    if (err != OK) {
        memdelete(fae);
        close();
        return err;
    }
    f = fae;
    return OK;
}

Error _File::open_compressed(const String& p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode) {
    close();
    FileAccessCompressed* fac = memnew(FileAccessCompressed);
    Error err = fac->configure("OCPF", Compression::Mode(p_compress_mode), 4096);
    if (err == OK) err = fac->reopen(p_path, p_mode_flags);
    if (err != OK) {
        memdelete(fac);
        return err;
    }
    f = fac;
    return OK;
}

void _File::close() {
    if (f) memdelete(f);
    f = nullptr;
}

void _File::flush() {
    ERR_FAIL_COND_MSG(!f, "File must be opened before flushing.");
    f->flush();
}

Error _File::get_error() const {
    if (!f) return ERR_UNCONFIGURED;
    return f->get_error();
}

String _File::get_path() const {
    FILE_GUARD_V("");
    return f->get_path();
}

String _File::get_path_absolute() const {
    FILE_GUARD_V("");
    return f->get_path_absolute();
}

// --- Position ---------------------------------------------------------------------

void _File::seek(int64_t p_position) {
    FILE_GUARD();
    ERR_FAIL_COND_MSG(p_position < 0, "Seek position must be a positive integer.");
    f->seek(uint64_t(p_position));
}

void _File::seek_end(int64_t p_position) {
    FILE_GUARD();
    f->seek_end(p_position);
}

uint64_t _File::get_position() const {
    FILE_GUARD_V(0);
    return f->get_position();
}

uint64_t _File::get_len() const {
    FILE_GUARD_V(0);
    return f->get_len();
}

bool _File::eof_reached() const {
    FILE_GUARD_V(false);
    return f->eof_reached();
}

// --- Reading ----------------------------------------------------------------------

uint8_t _File::get_8() const {
    FILE_GUARD_V(0);
    return f->get_8();
}

uint16_t _File::get_16() const {
    FILE_GUARD_V(0);
    return f->get_16();
}

uint32_t _File::get_32() const {
    FILE_GUARD_V(0);
    return f->get_32();
}

uint64_t _File::get_64() const {
    FILE_GUARD_V(0);
    return f->get_64();
}

float _File::get_float() const {
    FILE_GUARD_V(0);
    return f->get_float();
}

double _File::get_double() const {
    FILE_GUARD_V(0);
    return f->get_double();
}

real_t _File::get_real() const {
    FILE_GUARD_V(0);
    return f->get_real();
}

PoolVector<uint8_t> _File::get_buffer(int64_t p_length) const {
    PoolVector<uint8_t> data;
    FILE_GUARD_V(data);
    ERR_FAIL_COND_V_MSG(p_length < 0, data, "Length of buffer cannot be smaller than 0.");
    if (p_length == 0) return data;
    // A byte array counts its size in a signed 32-bit integer.
    const Error err = p_length > INT32_MAX ? ERR_OUT_OF_MEMORY : data.resize(int(p_length));
    ERR_FAIL_COND_V_MSG(err != OK, PoolVector<uint8_t>(),
                        "Can't resize data to " + itos(p_length) + " elements.");
    PoolVector<uint8_t>::Write w = data.write();
    const uint64_t len = f->get_buffer(w.ptr(), uint64_t(p_length));
    w.release();
    if (len < uint64_t(p_length)) data.resize(int(len));
    return data;
}

String _File::get_line() const {
    FILE_GUARD_V("");
    return f->get_line();
}

PoolVector<String> _File::get_csv_line(const String& p_delim) const {
    FILE_GUARD_V(PoolVector<String>());
    const Vector<String> values = f->get_csv_line(p_delim);
    PoolVector<String> out;
    out.resize(values.size());
    PoolVector<String>::Write w = out.write();
    for (int i = 0; i < values.size(); i++) w[i] = values[i];
    return out;
}

String _File::get_as_text(bool p_skip_cr) const {
    FILE_GUARD_V("");
    const uint64_t original = f->get_position();
    f->seek(0);
    const String text = f->get_as_utf8_string(p_skip_cr);
    f->seek(original);
    return text;
}

String _File::get_pascal_string() {
    FILE_GUARD_V("");
    return f->get_pascal_string();
}

Variant _File::get_var(bool p_allow_objects) const {
    FILE_GUARD_V(Variant());
    const uint32_t len = f->get_32();
    // A damaged file may claim gigabytes: what cannot be there is a short
    // read, found before anything is reserved for it.
    const uint64_t size = f->get_len();
    const uint64_t position = f->get_position();
    const uint64_t left = position < size ? size - position : 0;
    ERR_FAIL_COND_V(uint64_t(len) > left, Variant());
    const PoolVector<uint8_t> buff = get_buffer(len);
    ERR_FAIL_COND_V(uint32_t(buff.size()) != len, Variant());

    PoolVector<uint8_t>::Read r = buff.read();
    Variant v;
    const Error err = decode_variant(v, r.ptr(), int(len), nullptr, p_allow_objects, 0);
    ERR_FAIL_COND_V(err != OK, Variant());
    return v;
}

// --- Writing ----------------------------------------------------------------------

void _File::store_8(uint8_t p_dest) {
    FILE_GUARD();
    f->store_8(p_dest);
}

void _File::store_16(uint16_t p_dest) {
    FILE_GUARD();
    f->store_16(p_dest);
}

void _File::store_32(uint32_t p_dest) {
    FILE_GUARD();
    f->store_32(p_dest);
}

void _File::store_64(uint64_t p_dest) {
    FILE_GUARD();
    f->store_64(p_dest);
}

void _File::store_float(float p_dest) {
    FILE_GUARD();
    f->store_float(p_dest);
}

void _File::store_double(double p_dest) {
    FILE_GUARD();
    f->store_double(p_dest);
}

void _File::store_real(real_t p_real) {
    FILE_GUARD();
    f->store_real(p_real);
}

void _File::store_buffer(const PoolVector<uint8_t>& p_buffer) {
    FILE_GUARD();
    if (p_buffer.size() == 0) return;
    PoolVector<uint8_t>::Read r = p_buffer.read();
    f->store_buffer(r.ptr(), uint64_t(p_buffer.size()));
}

void _File::store_line(const String& p_line) {
    FILE_GUARD();
    f->store_line(p_line);
}

void _File::store_csv_line(const PoolVector<String>& p_values, const String& p_delim) {
    FILE_GUARD();
    Vector<String> values;
    values.resize(p_values.size());
    PoolVector<String>::Read r = p_values.read();
    for (int i = 0; i < p_values.size(); i++) values.writer[i] = r[i];
    f->store_csv_line(values, p_delim);
}

void _File::store_string(const String& p_string) {
    FILE_GUARD();
    f->store_string(p_string);
}

void _File::store_pascal_string(const String& p_string) {
    FILE_GUARD();
    f->store_pascal_string(p_string);
}

void _File::store_var(const Variant& p_var, bool p_full_objects) {
    FILE_GUARD();
    int len = 0;
    Error err = encode_variant(p_var, nullptr, len, p_full_objects, 0);
    ERR_FAIL_COND_MSG(err != OK, "Error when trying to encode Variant.");

    PoolVector<uint8_t> buff;
    buff.resize(len);
    PoolVector<uint8_t>::Write w = buff.write();
    err = encode_variant(p_var, w.ptr(), len, p_full_objects, 0);
    ERR_FAIL_COND_MSG(err != OK, "Error when trying to encode Variant.");
    w.release();

    f->store_32(uint32_t(len));
    store_buffer(buff);
}

// --- Queries by path and byte order -------------------------------------------------

bool _File::file_exists(const String& p_name) const {
    return FileAccess::exists(p_name);
}

String _File::get_md5(const String& p_path) const {
    return FileAccess::get_md5(p_path);
}

String _File::get_sha256(const String& p_path) const {
    return FileAccess::get_sha256(p_path);
}

uint64_t _File::get_modified_time(const String& p_file) const {
    return FileAccess::get_modified_time(p_file);
}

void _File::set_endian_swap(bool p_swap) {
    eswap = p_swap;
    if (f) f->set_endian_swap(p_swap);
}

bool _File::get_endian_swap() {
    return eswap;
}

void _File::_bind_methods() {
    typedef _File C;
    ClassDB::bind_method("open_encrypted", &C::open_encrypted);
    ClassDB::bind_method("open_encrypted_with_pass", &C::open_encrypted_pass);
    ClassDB::bind_method("open_compressed", &C::open_compressed, COMPRESSION_FASTLZ);

    ClassDB::bind_method("open", &C::open);
    ClassDB::bind_method("flush", &C::flush);
    ClassDB::bind_method("close", &C::close);
    ClassDB::bind_method("get_path", &C::get_path);
    ClassDB::bind_method("get_path_absolute", &C::get_path_absolute);
    ClassDB::bind_method("is_open", &C::is_open);
    ClassDB::bind_method("seek", &C::seek);
    ClassDB::bind_method("seek_end", &C::seek_end, 0);
    ClassDB::bind_method("get_position", &C::get_position);
    ClassDB::bind_method("get_len", &C::get_len);
    ClassDB::bind_method("eof_reached", &C::eof_reached);
    ClassDB::bind_method("get_8", &C::get_8);
    ClassDB::bind_method("get_16", &C::get_16);
    ClassDB::bind_method("get_32", &C::get_32);
    ClassDB::bind_method("get_64", &C::get_64);
    ClassDB::bind_method("get_float", &C::get_float);
    ClassDB::bind_method("get_double", &C::get_double);
    ClassDB::bind_method("get_real", &C::get_real);
    ClassDB::bind_method("get_buffer", &C::get_buffer);
    ClassDB::bind_method("get_line", &C::get_line);
    ClassDB::bind_method("get_csv_line", &C::get_csv_line, ",");
    ClassDB::bind_method("get_as_text", &C::get_as_text, true);
    ClassDB::bind_method("get_md5", &C::get_md5);
    ClassDB::bind_method("get_sha256", &C::get_sha256);
    ClassDB::bind_method("get_endian_swap", &C::get_endian_swap);
    ClassDB::bind_method("set_endian_swap", &C::set_endian_swap);
    ClassDB::bind_method("get_error", &C::get_error);
    ClassDB::bind_method("get_var", &C::get_var, false);

    ClassDB::bind_method("store_8", &C::store_8);
    ClassDB::bind_method("store_16", &C::store_16);
    ClassDB::bind_method("store_32", &C::store_32);
    ClassDB::bind_method("store_64", &C::store_64);
    ClassDB::bind_method("store_float", &C::store_float);
    ClassDB::bind_method("store_double", &C::store_double);
    ClassDB::bind_method("store_real", &C::store_real);
    ClassDB::bind_method("store_buffer", &C::store_buffer);
    ClassDB::bind_method("store_line", &C::store_line);
    ClassDB::bind_method("store_csv_line", &C::store_csv_line, ",");
    ClassDB::bind_method("store_string", &C::store_string);
    ClassDB::bind_method("store_var", &C::store_var, false);
    ClassDB::bind_method("store_pascal_string", &C::store_pascal_string);
    ClassDB::bind_method("get_pascal_string", &C::get_pascal_string);

    ClassDB::bind_method("file_exists", &C::file_exists);
    ClassDB::bind_method("get_modified_time", &C::get_modified_time);

    ClassDB::add_property("_File", PropertyInfo(Variant::BOOL, "endian_swap"), "set_endian_swap",
                          "get_endian_swap");

    BIND_CONSTANT(READ);
    BIND_CONSTANT(WRITE);
    BIND_CONSTANT(READ_WRITE);
    BIND_CONSTANT(WRITE_READ);
    BIND_CONSTANT(COMPRESSION_FASTLZ);
    BIND_CONSTANT(COMPRESSION_DEFLATE);
    BIND_CONSTANT(COMPRESSION_ZSTD);
    BIND_CONSTANT(COMPRESSION_GZIP);
}
