#include "core/io/file_access_encrypted.h"

#include <cstring>

#include "core/crypto/crypto_core.h"
#include "core/error_macros.h"

namespace {

constexpr int ENCRYPTED_KEY_SIZE = 32;
constexpr int ENCRYPTED_BLOCK = CryptoCore::AES_BLOCK_SIZE;

uint64_t encrypted_round_up(uint64_t p_length) {
    return (p_length + ENCRYPTED_BLOCK - 1) & ~uint64_t(ENCRYPTED_BLOCK - 1);
}

bool encrypted_digests_equal(const uint8_t* p_a, const uint8_t* p_b) {
    return std::memcmp(p_a, p_b, CryptoCore::MD5_SIZE) == 0;
}

} // namespace

Error FileAccessEncrypted::open_and_parse(FileAccess* p_base, const Vector<uint8_t>& p_key, Mode p_mode) {
    ERR_FAIL_COND_V_MSG(file != nullptr, ERR_ALREADY_IN_USE,
                        "Can't open file while another file from path '" + file->get_path_absolute() + "' is open.");
    ERR_FAIL_COND_V(p_key.size() != ENCRYPTED_KEY_SIZE, ERR_INVALID_PARAMETER);
    ERR_FAIL_NULL_V(p_base, ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V(uint32_t(p_mode) >= MODE_MAX, ERR_INVALID_PARAMETER);

    pos = 0;
    eofed = false;
    key = p_key;

    if (p_mode == MODE_WRITE_AES256) {
        data.clear();
        writing = true;
        mode = MODE_WRITE_AES256;
        file = p_base;
        return OK;
    }

    writing = false;
    Error err = _read_content(p_base);
    if (err != OK) return err;
    file = p_base;
    return OK;
}

// Reads, decrypts and checks the whole content of p_base into data.
Error FileAccessEncrypted::_read_content(FileAccess* p_base) {
    uint32_t magic = p_base->get_32();
    if (magic != ENCRYPTED_HEADER_MAGIC) return ERR_FILE_UNRECOGNIZED;

    mode = p_base->get_32();
    ERR_FAIL_UNSIGNED_INDEX_V(mode, uint32_t(MODE_MAX), ERR_FILE_CORRUPT);
    if (mode == MODE_READ) return ERR_FILE_CORRUPT;

    uint8_t md5d[CryptoCore::MD5_SIZE];
    p_base->get_buffer(md5d, sizeof(md5d));
    length = p_base->get_64();
    base = p_base->get_position();
    // Checked before anything is allocated: a hostile length must neither
    // wrap the comparison nor ask for more than the file holds.
    uint64_t file_len = p_base->get_len();
    if (base > file_len || length > file_len - base || length > MAX_PLAIN_LENGTH) return ERR_FILE_CORRUPT;

    uint64_t ds = encrypted_round_up(length);
    if (data.resize(int(ds)) != OK) return ERR_FILE_CORRUPT;
    if (p_base->get_buffer(data.ptrw(), ds) != ds) return ERR_FILE_CORRUPT;

    {
        CryptoCore::AESContext ctx;
        ctx.set_decode_key(key.ptr(), 256);
        uint8_t* w = data.ptrw();
        for (uint64_t i = 0; i < ds; i += ENCRYPTED_BLOCK) ctx.decrypt_ecb(w + i, w + i);
    }
    data.resize(int(length));

    uint8_t hash[CryptoCore::MD5_SIZE];
    if (CryptoCore::md5(data.ptr(), data.size(), hash) != OK) return ERR_BUG;
    ERR_FAIL_COND_V_MSG(!encrypted_digests_equal(hash, md5d), ERR_FILE_CORRUPT,
                        "The MD5 sum of the decrypted file does not match the expected value. It could be that the "
                        "file is corrupt, or that the provided decryption key is invalid.");
    return OK;
}

Error FileAccessEncrypted::open_and_parse_password(FileAccess* p_base, const String& p_key, Mode p_mode) {
    String cs = p_key.md5_text();
    ERR_FAIL_COND_V(cs.length() != ENCRYPTED_KEY_SIZE, ERR_INVALID_PARAMETER);
    Vector<uint8_t> key_md5;
    key_md5.resize(ENCRYPTED_KEY_SIZE);
    for (int i = 0; i < ENCRYPTED_KEY_SIZE; i++) key_md5.writer[i] = uint8_t(cs[i]);
    return open_and_parse(p_base, key_md5, p_mode);
}

Error FileAccessEncrypted::_set_unix_permissions(const String&, uint32_t) {
    ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Setting UNIX permissions on encrypted files is not implemented yet.");
}

void FileAccessEncrypted::_write_content() {
    uint8_t hash[CryptoCore::MD5_SIZE];
    ERR_FAIL_COND_MSG(CryptoCore::md5(data.ptr(), data.size(), hash) != OK,
                      "Can't compute the digest of the encrypted file's content.");

    uint64_t len = uint64_t(data.size());
    Vector<uint8_t> compressed;
    compressed.resize(int(encrypted_round_up(len)));
    uint8_t* w = compressed.ptrw();
    if (compressed.size() > 0) {
        std::memset(w, 0, size_t(compressed.size()));
        if (len > 0) std::memcpy(w, data.ptr(), size_t(len));
        CryptoCore::AESContext ctx;
        ctx.set_encode_key(key.ptr(), 256);
        for (int i = 0; i < compressed.size(); i += ENCRYPTED_BLOCK) ctx.encrypt_ecb(w + i, w + i);
    }

    file->store_32(ENCRYPTED_HEADER_MAGIC);
    file->store_32(mode);
    file->store_buffer(hash, sizeof(hash));
    file->store_64(len);
    file->store_buffer(compressed.ptr(), uint64_t(compressed.size()));

    memdelete(file);
    file = nullptr;
    data.clear();
}

void FileAccessEncrypted::close() {
    if (!file) return;
    if (writing) {
        _write_content(); // on failure the wrapper stays open, nothing written
        return;
    }
    memdelete(file);
    file = nullptr;
    data.clear();
}

FileAccessEncrypted::~FileAccessEncrypted() {
    if (file) close();
    // A content whose digest failed keeps its file: release it here.
    if (file) {
        memdelete(file);
        file = nullptr;
    }
}

String FileAccessEncrypted::get_path() const {
    return file ? file->get_path() : String();
}

String FileAccessEncrypted::get_path_absolute() const {
    return file ? file->get_path_absolute() : String();
}

void FileAccessEncrypted::seek(uint64_t p_position) {
    uint64_t len = uint64_t(data.size());
    pos = p_position > len ? len : p_position;
    eofed = false;
}

void FileAccessEncrypted::seek_end(int64_t p_position) {
    seek(uint64_t(data.size()) + uint64_t(p_position));
}

uint8_t FileAccessEncrypted::get_8() const {
    ERR_FAIL_COND_V_MSG(writing, 0, "File has not been opened in read mode.");
    if (pos >= uint64_t(data.size())) {
        eofed = true;
        return 0;
    }
    return data.ptr()[pos++];
}

uint64_t FileAccessEncrypted::get_buffer(uint8_t* p_dst, uint64_t p_length) const {
    ERR_FAIL_COND_V(!p_dst && p_length > 0, uint64_t(-1));
    ERR_FAIL_COND_V_MSG(writing, uint64_t(-1), "File has not been opened in read mode.");
    uint64_t len = uint64_t(data.size());
    uint64_t available = pos < len ? len - pos : 0;
    uint64_t n = p_length < available ? p_length : available;
    if (n > 0) std::memcpy(p_dst, data.ptr() + pos, size_t(n));
    pos += n;
    if (n < p_length) eofed = true;
    return n;
}

void FileAccessEncrypted::flush() {
    ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
}

void FileAccessEncrypted::store_8(uint8_t p_dest) {
    ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
    if (pos < uint64_t(data.size())) {
        data.writer[int(pos)] = p_dest;
    } else if (data.push_back(p_dest)) {
        return; // refused by the array: nothing stored, nothing moves
    }
    pos++;
}

void FileAccessEncrypted::store_buffer(const uint8_t* p_src, uint64_t p_length) {
    ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
    ERR_FAIL_COND(!p_src && p_length > 0);
    if (pos < uint64_t(data.size())) {
        for (uint64_t i = 0; i < p_length; i++) store_8(p_src[i]);
        return;
    }
    ERR_FAIL_COND_MSG(uint64_t(data.size()) + p_length > MAX_PLAIN_LENGTH, "Encrypted file would grow too large.");
    int old = data.size();
    if (data.resize(old + int(p_length)) != OK) return;
    if (p_length > 0) std::memcpy(data.ptrw() + old, p_src, size_t(p_length));
    pos += p_length;
}

bool FileAccessEncrypted::file_exists(const String& p_name) {
    FileAccess* fa = FileAccess::open(p_name, FileAccess::READ);
    if (!fa) return false;
    memdelete(fa);
    return true;
}
