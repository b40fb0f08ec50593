// Configuration text inside an AES-256 encrypted file, opened with a
// 32-byte key or with a password.

#include "core/io/config_file.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_memory.h"
#include "core/os/file_access.h"

namespace {

// Magic, mode, digest of the plain text and its length, ahead of the blocks.
constexpr uint64_t CONFIG_ENCRYPTED_HEADER_SIZE = 4 + 4 + 16 + 8;
constexpr uint64_t CONFIG_ENCRYPTED_BLOCK = 16;

Error config_open_encrypted(FileAccessEncrypted* p_encrypted, FileAccess* p_base, const Vector<uint8_t>* p_key,
                            const String* p_password, FileAccessEncrypted::Mode p_mode) {
    return p_key ? p_encrypted->open_and_parse(p_base, *p_key, p_mode)
                 : p_encrypted->open_and_parse_password(p_base, *p_password, p_mode);
}

} // namespace

Error ConfigFile::_load_encrypted(const String& p_path, const Vector<uint8_t>* p_key, const String* p_password) {
    Error err;
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ, &err);
    if (!f) return err;
    FileAccessEncrypted* fae = memnew(FileAccessEncrypted);
    err = config_open_encrypted(fae, f, p_key, p_password, FileAccessEncrypted::MODE_READ);
    if (err != OK) {
        memdelete(fae);
        memdelete(f);
        return err;
    }
    return _internal_load(p_path, fae);
}

// The whole encrypted file is made in memory first, so that a bad key
// creates no file and the target is replaced only by a complete file,
// through the same safe save as the plain form.
Error ConfigFile::_save_encrypted(const String& p_path, const Vector<uint8_t>* p_key, const String* p_password) {
    const CharString text = _text().utf8();
    const uint64_t length = uint64_t(text.length());
    Vector<uint8_t> encrypted;
    encrypted.resize(int(CONFIG_ENCRYPTED_HEADER_SIZE +
                         (length + CONFIG_ENCRYPTED_BLOCK - 1) / CONFIG_ENCRYPTED_BLOCK * CONFIG_ENCRYPTED_BLOCK));

    FileAccessMemory* memory = memnew(FileAccessMemory);
    memory->open_custom(encrypted.ptrw(), uint64_t(encrypted.size()));
    FileAccessEncrypted* fae = memnew(FileAccessEncrypted);
    Error err = config_open_encrypted(fae, memory, p_key, p_password, FileAccessEncrypted::MODE_WRITE_AES256);
    if (err != OK) {
        memdelete(fae);
        memdelete(memory);
        return err;
    }
    fae->store_buffer(reinterpret_cast<const uint8_t*>(text.get_data()), length);
    fae->close();
    memdelete(fae);

    FileAccess* file = FileAccess::open(p_path, FileAccess::WRITE_SAFE, &err);
    if (!file) return err;
    file->store_buffer(encrypted.ptr(), uint64_t(encrypted.size()));
    file->close();
    err = file->get_error();
    memdelete(file);
    return err == ERR_FILE_EOF ? OK : err;
}

Error ConfigFile::load_encrypted(const String& p_path, const Vector<uint8_t>& p_key) {
    return _load_encrypted(p_path, &p_key, nullptr);
}

Error ConfigFile::load_encrypted_pass(const String& p_path, const String& p_password) {
    return _load_encrypted(p_path, nullptr, &p_password);
}

Error ConfigFile::save_encrypted(const String& p_path, const Vector<uint8_t>& p_key) {
    return _save_encrypted(p_path, &p_key, nullptr);
}

Error ConfigFile::save_encrypted_pass(const String& p_path, const String& p_password) {
    return _save_encrypted(p_path, nullptr, &p_password);
}
