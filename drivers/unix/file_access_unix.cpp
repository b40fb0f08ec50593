#include "drivers/unix/file_access_unix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "core/error_macros.h"
#include "core/print_string.h"

FileAccessUnix::CloseNotificationFunc FileAccessUnix::close_notification_func = nullptr;

void FileAccessUnix::check_errors() const {
    ERR_FAIL_COND_MSG(!f, "File must be opened before use.");
    if (feof(f)) last_error = ERR_FILE_EOF;
}

Error FileAccessUnix::_open(const String& p_path, int p_mode_flags) {
    if (f) fclose(f);
    f = nullptr;
    save_path = String();

    path_src = p_path;
    path = fix_path(p_path);
    write_failed = false;

    bool safe_save = p_mode_flags == WRITE_SAFE || (backup_save && p_mode_flags == WRITE);
    if (p_mode_flags == WRITE_SAFE) p_mode_flags = WRITE;

    const char* mode_string;
    if (p_mode_flags == READ) {
        mode_string = "rb";
    } else if (p_mode_flags == WRITE) {
        mode_string = "wb";
    } else if (p_mode_flags == READ_WRITE) {
        mode_string = "rb+";
    } else if (p_mode_flags == WRITE_READ) {
        mode_string = "wb+";
    } else {
        return ERR_INVALID_PARAMETER;
    }

    // Directories, devices, pipes and sockets are not files to open here.
    struct stat64 st;
    if (stat64(path.utf8().get_data(), &st) == 0) {
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return ERR_FILE_CANT_OPEN;
    }

    if (safe_save) {
        save_path = path;
        path = path + ".tmp";
    }

    f = fopen64(path.utf8().get_data(), mode_string);
    if (f == nullptr) {
        last_error = errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_OPEN;
        save_path = String();
        return last_error;
    }

    // Programs started later must not inherit the descriptor.
    int fd = fileno(f);
    if (fd != -1) {
        int opts = fcntl(fd, F_GETFD);
        if (opts != -1) fcntl(fd, F_SETFD, opts | FD_CLOEXEC);
    }

    last_error = OK;
    flags = p_mode_flags;
    return OK;
}

void FileAccessUnix::close() {
    if (!f) return;
    // Buffered data reaches the file here at the latest: its failure is a
    // failed write like any other.
    bool written = !write_failed;
    if (fclose(f) != 0 && (flags & WRITE)) written = false;
    f = nullptr;
    if (!written) last_error = ERR_FILE_CANT_WRITE;

    if (close_notification_func) close_notification_func(path, flags);

    if (!save_path.empty()) finish_safe_save(written);
}

void FileAccessUnix::finish_safe_save(bool p_written) {
    String target = save_path;
    save_path = String();
    if (p_written && rename(path.utf8().get_data(), target.utf8().get_data()) == 0) return;

    // The old file stays as it was; the partial new one goes.
    unlink(path.utf8().get_data());
    if (last_error == OK) last_error = ERR_CANT_CREATE;
    if (close_fail_notify) close_fail_notify(target);
    String why = p_written ? "the new file could not replace it." : "writing failed.";
    ERR_FAIL_MSG("Could not save '" + target + "': " + why + " The old file is kept.");
}

bool FileAccessUnix::is_open() const {
    return f != nullptr;
}

String FileAccessUnix::get_path() const {
    return path_src;
}

String FileAccessUnix::get_path_absolute() const {
    return path;
}

void FileAccessUnix::seek(uint64_t p_position) {
    ERR_FAIL_COND_MSG(!f, "File must be opened before use.");
    last_error = OK;
    if (fseeko64(f, off64_t(p_position), SEEK_SET)) check_errors();
}

void FileAccessUnix::seek_end(int64_t p_position) {
    ERR_FAIL_COND_MSG(!f, "File must be opened before use.");
    if (fseeko64(f, off64_t(p_position), SEEK_END)) check_errors();
}

uint64_t FileAccessUnix::get_position() const {
    ERR_FAIL_COND_V_MSG(!f, 0, "File must be opened before use.");
    int64_t pos = ftello64(f);
    if (pos < 0) {
        check_errors();
        ERR_FAIL_V(0);
    }
    return uint64_t(pos);
}

uint64_t FileAccessUnix::get_len() const {
    ERR_FAIL_COND_V_MSG(!f, 0, "File must be opened before use.");
    int64_t pos = ftello64(f);
    ERR_FAIL_COND_V(pos < 0, 0);
    ERR_FAIL_COND_V(fseeko64(f, 0, SEEK_END), 0);
    int64_t size = ftello64(f);
    ERR_FAIL_COND_V(size < 0, 0);
    ERR_FAIL_COND_V(fseeko64(f, pos, SEEK_SET), 0);
    return uint64_t(size);
}

bool FileAccessUnix::eof_reached() const {
    return last_error == ERR_FILE_EOF;
}

uint8_t FileAccessUnix::get_8() const {
    ERR_FAIL_COND_V_MSG(!f, 0, "File must be opened before use.");
    uint8_t b;
    if (fread(&b, 1, 1, f) == 0) {
        check_errors();
        b = 0;
    }
    return b;
}

uint64_t FileAccessUnix::get_buffer(uint8_t* p_dst, uint64_t p_length) const {
    ERR_FAIL_COND_V(!p_dst && p_length > 0, uint64_t(-1));
    ERR_FAIL_COND_V_MSG(!f, uint64_t(-1), "File must be opened before use.");
    if (p_length == 0) return 0;
    uint64_t read = fread(p_dst, 1, p_length, f);
    check_errors();
    return read;
}

Error FileAccessUnix::get_error() const {
    return last_error;
}

void FileAccessUnix::flush() {
    ERR_FAIL_COND_MSG(!f, "File must be opened before use.");
    // A failed flush lost data: callers that check get_error learn of it.
    if (fflush(f) != 0) {
        last_error = ERR_FILE_CANT_WRITE;
        write_failed = true;
    }
}

void FileAccessUnix::store_8(uint8_t p_dest) {
    ERR_FAIL_COND_MSG(!f, "File must be opened before use.");
    if (fwrite(&p_dest, 1, 1, f) != 1) {
        last_error = ERR_FILE_CANT_WRITE;
        write_failed = true;
        ERR_PRINT("Condition \"fwrite(&p_dest, 1, 1, f) != 1\" is true.");
    }
}

void FileAccessUnix::store_buffer(const uint8_t* p_src, uint64_t p_length) {
    ERR_FAIL_COND_MSG(!f, "File must be opened before use.");
    ERR_FAIL_COND(!p_src && p_length > 0);
    if (p_length == 0) return;
    if (fwrite(p_src, 1, p_length, f) != p_length) {
        last_error = ERR_FILE_CANT_WRITE;
        write_failed = true;
        ERR_PRINT("Condition \"fwrite(p_src, 1, p_length, f) != p_length\" is true.");
    }
}

bool FileAccessUnix::file_exists(const String& p_path) {
    String filename = fix_path(p_path);
    struct stat64 st;
    if (stat64(filename.utf8().get_data(), &st) != 0) return false;
    if (access(filename.utf8().get_data(), F_OK) != 0) return false;
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

uint64_t FileAccessUnix::_get_modified_time(const String& p_file) {
    String file = fix_path(p_file);
    struct stat64 st;
    if (stat64(file.utf8().get_data(), &st) == 0) return uint64_t(st.st_mtime);
    print_verbose("Failed to get modified time for: " + p_file);
    return 0;
}

uint32_t FileAccessUnix::_get_unix_permissions(const String& p_file) {
    String file = fix_path(p_file);
    struct stat64 st;
    if (stat64(file.utf8().get_data(), &st) == 0) return uint32_t(st.st_mode & 03777);
    ERR_FAIL_V_MSG(0, "Failed to get unix permissions for: " + p_file + ".");
}

Error FileAccessUnix::_set_unix_permissions(const String& p_file, uint32_t p_permissions) {
    String file = fix_path(p_file);
    if (chmod(file.utf8().get_data(), p_permissions) == 0) return OK;
    return FAILED;
}

FileAccessUnix::~FileAccessUnix() {
    close();
}
