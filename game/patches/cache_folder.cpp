#include "game/patches/cache_folder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

#include "game/patches/reader.h"

namespace patches {

namespace fs = std::filesystem;

std::string CleanCachePath(const std::string& target) {
    fs::path p = fs::path(target).lexically_normal();
    std::string text = p.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

vk::Error CheckReplaceable(const std::string& target) {
    const std::string clean = CleanCachePath(target);
    if (clean == "/") return vk::Error::New("patch cache must not be the root folder");
    struct stat st{};
    if (::lstat(clean.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return PathError("lstat", clean, errno);
    }
    const vk::Error notCache = vk::Errorf("patch cache %s holds more than patch files; choose an empty or patch-only folder", clean);
    if (!S_ISDIR(st.st_mode)) return notCache;
    DIR* dir = ::opendir(clean.c_str());
    if (dir == nullptr) return PathError("open", clean, errno);
    vk::Error err;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat est{};
        if (::fstatat(::dirfd(dir), e->d_name, &est, AT_SYMLINK_NOFOLLOW) != 0) {
            err = PathError("lstat", clean + "/" + e->d_name, errno);
            break;
        }
        if (!S_ISREG(est.st_mode)) {
            err = notCache;
            break;
        }
    }
    ::closedir(dir);
    return err;
}

vk::Error MakeParents(const std::string& dir) {
    std::vector<std::string> missing;
    for (fs::path p = dir; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        struct stat st{};
        if (::stat(p.c_str(), &st) == 0) break;
        if (errno != ENOENT) return PathError("stat", p.string(), errno);
        missing.push_back(p.string());
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return PathError("mkdir", *it, errno);
    return {};
}

vk::Result<std::string> MakeWorkFolder(const std::string& parent) {
    std::string pattern = (parent == "/" ? std::string() : parent) + "/.patch-install-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder with mode 0700 under a random name.
    if (::mkdtemp(name.data()) == nullptr) return {"", PathError("mkdtemp", pattern, errno)};
    return {std::string(name.data()), {}};
}

void RemoveTree(const std::string& path) {
    std::error_code ec;
    // remove_all looks at entries without following links: a link is
    // removed, what it points at is left alone.
    fs::remove_all(path, ec);
}

} // namespace patches
