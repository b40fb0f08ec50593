#include "core/io/file_access_memory.h"

#include <cstring>

#include "core/error_macros.h"

FileAccessMemory::FileTable* FileAccessMemory::files = nullptr;

// An empty buffer has no storage; open files point here instead, so that
// an empty file is still an open one. Nothing is ever read or written here.
static uint8_t file_access_memory_empty[1];

// Names are kept as the file layer resolves them, so "res://a" and the
// absolute path it stands for name the same entry.
String FileAccessMemory::_registry_key(const String& p_name) {
    FileAccessMemory resolver;
    if (p_name.begins_with("res://")) {
        resolver._set_access_type(ACCESS_RESOURCES);
    } else if (p_name.begins_with("user://")) {
        resolver._set_access_type(ACCESS_USERDATA);
    }
    return resolver.fix_path(p_name);
}

void FileAccessMemory::register_file(const String& p_name, const Vector<uint8_t>& p_data) {
    if (!files) files = memnew(FileTable);
    (*files)[_registry_key(p_name)] = p_data;
}

void FileAccessMemory::cleanup() {
    if (!files) return;
    memdelete(files);
    files = nullptr;
}

FileAccess* FileAccessMemory::create() {
    return memnew(FileAccessMemory);
}

bool FileAccessMemory::file_exists(const String& p_name) {
    return files && files->has(fix_path(p_name));
}

Error FileAccessMemory::open_custom(const uint8_t* p_data, uint64_t p_len) {
    // The buffer stays the caller's; writes go straight into it.
    data = p_data ? const_cast<uint8_t*>(p_data) : file_access_memory_empty;
    length = p_data ? p_len : 0;
    pos = 0;
    return OK;
}

Error FileAccessMemory::_open(const String& p_path, int p_mode_flags) {
    (void)p_mode_flags;
    ERR_FAIL_COND_V(!files, ERR_FILE_NOT_FOUND);
    FileTable::Element* E = files->find(fix_path(p_path));
    ERR_FAIL_COND_V_MSG(!E, ERR_FILE_NOT_FOUND, "Can't find file '" + p_path + "'.");
    // Writes through this file land in the table's own copy of the bytes.
    Vector<uint8_t>& bytes = E->get();
    data = bytes.size() > 0 ? bytes.ptrw() : file_access_memory_empty;
    length = uint64_t(bytes.size());
    pos = 0;
    return OK;
}

void FileAccessMemory::seek(uint64_t p_position) {
    ERR_FAIL_COND(!data);
    pos = p_position;
}

void FileAccessMemory::seek_end(int64_t p_position) {
    ERR_FAIL_COND(!data);
    pos = length + uint64_t(p_position);
}

uint64_t FileAccessMemory::get_position() const {
    ERR_FAIL_COND_V(!data, 0);
    return pos;
}

uint64_t FileAccessMemory::get_len() const {
    ERR_FAIL_COND_V(!data, 0);
    return length;
}

uint8_t FileAccessMemory::get_8() const {
    uint8_t ret = 0;
    if (data && pos < length) ret = data[pos];
    pos++;
    return ret;
}

uint64_t FileAccessMemory::get_buffer(uint8_t* p_dst, uint64_t p_length) const {
    ERR_FAIL_COND_V(!p_dst && p_length > 0, uint64_t(-1));
    ERR_FAIL_COND_V(!data, uint64_t(-1));
    uint64_t available = pos < length ? length - pos : 0;
    uint64_t n = p_length < available ? p_length : available;
    if (n < p_length) WARN_PRINT("Reading less data than requested");
    if (n > 0) std::memcpy(p_dst, data + pos, size_t(n));
    pos += p_length;
    return n;
}

void FileAccessMemory::flush() {
    ERR_FAIL_COND(!data);
}

void FileAccessMemory::store_8(uint8_t p_byte) {
    ERR_FAIL_COND(!data);
    ERR_FAIL_COND(pos >= length);
    data[pos++] = p_byte;
}

void FileAccessMemory::store_buffer(const uint8_t* p_src, uint64_t p_length) {
    ERR_FAIL_COND(!p_src && p_length > 0);
    uint64_t available = (data && pos < length) ? length - pos : 0;
    uint64_t n = p_length < available ? p_length : available;
    if (n < p_length) WARN_PRINT("Writing less data than requested");
    if (n > 0) std::memcpy(data + pos, p_src, size_t(n));
    pos += p_length;
}
