#include "drivers/unix/dir_access_unix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mntent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/error_macros.h"
#include "core/os/mutex.h"

const char* DirAccessUnix::mount_table_path = "/etc/mtab";

// Bytes of a working directory path the system calls fill.
static constexpr size_t CWD_BUFFER = 2048;
// Bytes of one mount table entry's strings, and of one bookmarks line.
static constexpr int MOUNT_ENTRY_BUFFER = 4096;
static constexpr int BOOKMARK_LINE_BUFFER = 1024;
// Bytes of a link's target that read_link returns.
static constexpr size_t LINK_BUFFER = 256;

static String decode_path_bytes(const char* p_bytes) {
    String s;
    if (s.parse_utf8(p_bytes)) s = String(p_bytes); // not UTF-8: one character per byte
    return s;
}

// Makes a relative path absolute against the current directory, then maps
// "res://" and "user://".
#define RESOLVE(m_path)                                                                                      \
    if (m_path.is_rel_path()) m_path = get_current_dir().plus_file(m_path);                                  \
    m_path = fix_path(m_path)

DirAccessUnix::DirAccessUnix() {
    char real_current_dir_name[CWD_BUFFER];
    ERR_FAIL_COND(getcwd(real_current_dir_name, CWD_BUFFER) == nullptr);
    current_dir = decode_path_bytes(real_current_dir_name);
    change_dir(current_dir);
}

DirAccessUnix::~DirAccessUnix() {
    list_dir_end();
}

// --- Listing -----------------------------------------------------------------

Error DirAccessUnix::list_dir_begin() {
    list_dir_end();
    dir_stream = opendir(current_dir.utf8().get_data());
    if (!dir_stream) return ERR_CANT_OPEN;
    return OK;
}

bool DirAccessUnix::is_hidden(const String& p_name) {
    return p_name != "." && p_name != ".." && p_name.begins_with(".");
}

String DirAccessUnix::get_next() {
    if (!dir_stream) return "";

    dirent64* entry = readdir64(dir_stream);
    if (entry == nullptr) {
        list_dir_end();
        return "";
    }

    String fname = fix_unicode_name(entry->d_name);

    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
        String f = current_dir.plus_file(fname);
        struct stat64 flags;
        if (stat64(f.utf8().get_data(), &flags) == 0) {
            _cisdir = S_ISDIR(flags.st_mode);
        } else {
            _cisdir = false;
        }
    } else {
        _cisdir = (entry->d_type == DT_DIR);
    }

    _cishidden = is_hidden(fname);
    return fname;
}

bool DirAccessUnix::current_is_dir() const {
    return _cisdir;
}

bool DirAccessUnix::current_is_hidden() const {
    return _cishidden;
}

void DirAccessUnix::list_dir_end() {
    if (dir_stream) closedir(dir_stream);
    dir_stream = nullptr;
    _cisdir = false;
}

// --- Drives --------------------------------------------------------------------

static bool _filter_drive(struct mntent* mnt) {
    if (strncmp(mnt->mnt_fsname, "/dev", 4) != 0) return false;
    if (strncmp(mnt->mnt_dir, "/media", 6) == 0 || strncmp(mnt->mnt_dir, "/mnt", 4) == 0 ||
        strncmp(mnt->mnt_dir, "/home", 5) == 0 || strncmp(mnt->mnt_dir, "/run/media", 10) == 0) {
        return true;
    }
    return false;
}

// Mount table entries read at most: a real table has tens.
static constexpr int MAX_MOUNT_ENTRIES = 4096;
// Bookmark lines read at most.
static constexpr int MAX_BOOKMARK_LINES = 4096;

void DirAccessUnix::_get_drives(List<String>* list) {
    list->push_back("/");

    FILE* mtab = setmntent(mount_table_path, "r");
    if (mtab) {
        struct mntent mnt;
        char strings[MOUNT_ENTRY_BUFFER];
        for (int i = 0; i < MAX_MOUNT_ENTRIES && getmntent_r(mtab, &mnt, strings, sizeof(strings)); i++) {
            if (mnt.mnt_dir != nullptr && _filter_drive(&mnt)) {
                String dir = String::utf8(mnt.mnt_dir);
                if (!list->find(dir)) list->push_back(dir);
            }
        }
        endmntent(mtab);
    }

    const char* home = getenv("HOME");
    if (home) {
        String home_name = String::utf8(home);
        if (!list->find(home_name)) list->push_back(home_name);

        char path[1024];
        snprintf(path, sizeof(path), "%s/.config/gtk-3.0/bookmarks", home);
        FILE* fd = fopen(path, "r");
        if (fd) {
            char string[BOOKMARK_LINE_BUFFER];
            for (int i = 0; i < MAX_BOOKMARK_LINES && fgets(string, BOOKMARK_LINE_BUFFER, fd); i++) {
                if (strncmp(string, "file://", 7) == 0) {
                    // Parse only file:// links; what follows the first blank is a label.
                    Vector<String> words = String::utf8(string + 7).strip_edges().split_spaces();
                    if (words.size() == 0) continue;
                    String fpath = words.get(0);
                    fpath = fpath.percent_decode();
                    if (!list->find(fpath)) list->push_back(fpath);
                }
            }
            fclose(fd);
        }
    }

    list->sort();
}

int DirAccessUnix::get_drive_count() {
    List<String> list;
    _get_drives(&list);
    return list.size();
}

String DirAccessUnix::get_drive(int p_drive) {
    List<String> list;
    _get_drives(&list);
    ERR_FAIL_INDEX_V(p_drive, list.size(), "");
    return list[p_drive];
}

int DirAccessUnix::get_current_drive() {
    int drive = 0;
    int max_length = -1;
    const String path = get_current_dir().to_lower();
    List<String> list;
    _get_drives(&list);
    int i = 0;
    for (const List<String>::Element* E = list.front(); E; E = E->next(), i++) {
        const String d = E->get().to_lower();
        if (max_length < d.length() && path.begins_with(d)) {
            max_length = d.length();
            drive = i;
        }
    }
    return drive;
}

bool DirAccessUnix::drives_are_shortcuts() {
    return true;
}

// --- Current directory -------------------------------------------------------------

Error DirAccessUnix::change_dir(String p_dir) {
    _global_lock();
    struct Unlock {
        ~Unlock() { _global_unlock(); }
    } unlock;

    p_dir = fix_path(p_dir);

    char real_current_dir_name[CWD_BUFFER];
    ERR_FAIL_COND_V(getcwd(real_current_dir_name, CWD_BUFFER) == nullptr, ERR_BUG);
    String prev_dir = decode_path_bytes(real_current_dir_name);

    String try_dir;
    if (p_dir.is_rel_path()) {
        String next_dir = current_dir.plus_file(p_dir);
        try_dir = next_dir.simplify_path();
    } else {
        try_dir = p_dir;
    }

    if (chdir(try_dir.utf8().get_data()) != 0) return ERR_INVALID_PARAMETER;

    String base = _get_root_path();
    if (!base.empty() && !try_dir.begins_with(base)) {
        ERR_FAIL_COND_V(getcwd(real_current_dir_name, CWD_BUFFER) == nullptr, ERR_BUG);
        String new_dir = String::utf8(real_current_dir_name);
        if (!new_dir.begins_with(base)) try_dir = current_dir; // above the root: stay
    }

    current_dir = try_dir;
    ERR_FAIL_COND_V(chdir(prev_dir.utf8().get_data()) != 0, ERR_BUG);
    return OK;
}

String DirAccessUnix::get_current_dir() {
    String base = _get_root_path();
    if (!base.empty()) {
        String bd = current_dir.replace_first(base, "");
        if (bd.begins_with("/")) return _get_root_string() + bd.substr(1, bd.length());
        return _get_root_string() + bd;
    }
    return current_dir;
}

// --- Entries ---------------------------------------------------------------------------

Error DirAccessUnix::make_dir(String p_dir) {
    _global_lock();
    struct Unlock {
        ~Unlock() { _global_unlock(); }
    } unlock;

    RESOLVE(p_dir);
    bool success = (mkdir(p_dir.utf8().get_data(), S_IRWXU | S_IRWXG | S_IROTH | S_IXOTH) == 0);
    int err = errno;
    if (success) return OK;
    if (err == EEXIST) return ERR_ALREADY_EXISTS;
    return ERR_CANT_CREATE;
}

bool DirAccessUnix::file_exists(String p_file) {
    _global_lock();
    struct Unlock {
        ~Unlock() { _global_unlock(); }
    } unlock;

    RESOLVE(p_file);
    struct stat64 flags;
    bool success = (stat64(p_file.utf8().get_data(), &flags) == 0);
    return success && !S_ISDIR(flags.st_mode);
}

bool DirAccessUnix::dir_exists(String p_dir) {
    _global_lock();
    struct Unlock {
        ~Unlock() { _global_unlock(); }
    } unlock;

    RESOLVE(p_dir);
    struct stat64 flags;
    bool success = (stat64(p_dir.utf8().get_data(), &flags) == 0);
    return success && S_ISDIR(flags.st_mode);
}

uint64_t DirAccessUnix::get_modified_time(String p_file) {
    RESOLVE(p_file);
    struct stat64 flags;
    if (stat64(p_file.utf8().get_data(), &flags) == 0) return uint64_t(flags.st_mtime);
    ERR_FAIL_V(0);
}

Error DirAccessUnix::rename(String p_path, String p_new_path) {
    RESOLVE(p_path);
    RESOLVE(p_new_path);
    return ::rename(p_path.utf8().get_data(), p_new_path.utf8().get_data()) == 0 ? OK : FAILED;
}

Error DirAccessUnix::remove(String p_path) {
    RESOLVE(p_path);
    // A symbolic link is removed itself, whether it points at a file, at a
    // directory or at nothing: its target is never touched.
    struct stat64 flags;
    if (lstat64(p_path.utf8().get_data(), &flags) != 0) return FAILED;
    if (S_ISDIR(flags.st_mode)) return ::rmdir(p_path.utf8().get_data()) == 0 ? OK : FAILED;
    return ::unlink(p_path.utf8().get_data()) == 0 ? OK : FAILED;
}

bool DirAccessUnix::is_link(String p_file) {
    RESOLVE(p_file);
    struct stat64 flags;
    if (lstat64(p_file.utf8().get_data(), &flags) != 0) return false;
    return S_ISLNK(flags.st_mode);
}

String DirAccessUnix::read_link(String p_file) {
    RESOLVE(p_file);
    char buf[LINK_BUFFER + 1] = {};
    ssize_t len = readlink(p_file.utf8().get_data(), buf, LINK_BUFFER);
    if (len > 0) return String::utf8(buf, int(len));
    return String();
}

Error DirAccessUnix::create_link(String p_source, String p_target) {
    if (p_target.is_rel_path()) p_target = get_current_dir().plus_file(p_target);
    p_source = fix_path(p_source);
    p_target = fix_path(p_target);
    return symlink(p_source.utf8().get_data(), p_target.utf8().get_data()) == 0 ? OK : FAILED;
}

uint64_t DirAccessUnix::get_space_left() {
    struct statvfs64 vfs;
    if (statvfs64(current_dir.utf8().get_data(), &vfs) != 0) return 0;
    return uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
}

String DirAccessUnix::get_filesystem_type() const {
    return "";
}
