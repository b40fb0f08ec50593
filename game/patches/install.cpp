#include "game/patches/install.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include <zip.h>

#include "game/patches/cache_folder.h"
#include "game/patches/extract.h"
#include "game/patches/reader.h"

namespace patches {

namespace {

// Unix "external attributes" keep the file type in their upper half.
constexpr unsigned kUnixModeShift = 16;

vk::Error badArchive() {
    return vk::Error::New("select the Tamsor 1.0.3 FULL ZIP (maximum 512 MiB)");
}

// The archive opened once, without blocking, so a FIFO or device given as
// the archive is refused instead of stalling the operation; the same
// descriptor is then hashed and unzipped.
vk::Result<int> openArchive(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {-1, PathError("open", path, errno)};
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return {-1, PathError("stat", path, e)};
    }
    if (!S_ISREG(st.st_mode) || st.st_size > kMaxArchiveBytes) {
        ::close(fd);
        return {-1, badArchive()};
    }
    return {fd, {}};
}

struct ZipArchive {
    zip_t* zip = nullptr;
    ~ZipArchive() {
        if (zip != nullptr) zip_discard(zip);
    }
};

vk::Error openZip(int fd, ZipArchive& out) {
    const int own = ::dup(fd);
    if (own < 0) return vk::Errorf("dup: %s", std::strerror(errno));
    int code = 0;
    out.zip = zip_fdopen(own, 0, &code);
    if (out.zip != nullptr) return {};
    ::close(own);
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    vk::Error err = vk::Errorf("zip: %s", zip_error_strerror(&error));
    zip_error_fini(&error);
    return err;
}

bool isLink(zip_t* zip, zip_uint64_t i) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, i, 0, &system, &attributes) != 0) return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> kUnixModeShift) & S_IFMT) == S_IFLNK;
}

bool acceptableName(const std::string& name, const std::map<std::string, File>& files, const std::set<std::string>& seen) {
    return files.count(name) != 0 && seen.count(name) == 0 && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find(':') == std::string::npos;
}

vk::Error extractAll(const Context& ctx, zip_t* zip, const std::string& folder, const std::map<std::string, File>& files,
                     const Progress& progress) {
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    std::set<std::string> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        if (vk::Error err = ctx.Err()) return err;
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
        const std::string name = raw != nullptr ? raw : "";
        zip_stat_t st;
        zip_stat_init(&st);
        const bool statted = zip_stat_index(zip, index, ZIP_FL_ENC_RAW, &st) == 0 && (st.valid & ZIP_STAT_SIZE);
        if (!acceptableName(name, files, seen) || isLink(zip, index) || !statted ||
            static_cast<int64_t>(st.size) != files.at(name).Size)
            return vk::Errorf("unexpected patch file: %s", name);
        seen.insert(name);
        const File& want = files.at(name);
        if (vk::Error err = extract(ctx, zip, index, name, folder + "/" + name, want.Size, want.SHA256)) return err;
        progress("extracting", i + 1, count);
    }
    return {};
}

// Puts the new cache in place of the old one; a failed swap puts the old
// one back. `keepWork` is set when the old cache could only stay inside the
// work folder.
vk::Error swapCache(const std::string& work, const std::string& target, bool& keepWork) {
    const std::string previous = work + "/previous";
    bool hadOld = false;
    struct stat st{};
    if (::lstat(target.c_str(), &st) == 0) {
        // Checked again right before it moves: the folder may have changed
        // while the archive was read.
        if (vk::Error err = CheckReplaceable(target)) return err;
        if (::rename(target.c_str(), previous.c_str()) != 0) return PathError("rename", target, errno);
        hadOld = true;
    } else if (errno != ENOENT) {
        return PathError("lstat", target, errno);
    }
    if (::rename((work + "/files").c_str(), target.c_str()) == 0) return {};
    const vk::Error failed = PathError("rename", work + "/files", errno);
    if (!hadOld) return failed;
    if (::rename(previous.c_str(), target.c_str()) == 0) return failed;
    std::string kept = target + ".previous";
    if (::rename(previous.c_str(), kept.c_str()) != 0) {
        kept = previous;
        keepWork = true;
    }
    return vk::Errorf("cannot install or restore patch cache: %v; previous cache: %s", failed, kept);
}

vk::Error installFrom(const Context& ctx, const std::string& archive, const std::string& target, const Progress& progress,
                      const std::string& url, const std::string& sha256, const std::map<std::string, File>& files,
                      const Transport& transport, const std::string& work, bool& keepWork) {
    std::string path = archive;
    if (path.empty()) {
        path = work + "/archive.zip";
        if (vk::Error err = download(ctx, url, path, progress, transport)) return err;
    }
    auto [fd, oerr] = openArchive(path);
    if (oerr) return oerr;
    struct stat st{};
    ::fstat(fd, &st);
    auto [digest, herr] = hashFile(ctx, fd, static_cast<int64_t>(st.st_size), progress);
    if (herr) {
        ::close(fd);
        return herr;
    }
    if (digest != sha256) {
        ::close(fd);
        return vk::Error::New(
            "patch ZIP checksum does not match Tamsor 1.0.3 FULL; choose the original archive or download it again");
    }
    ZipArchive zip;
    vk::Error zerr = openZip(fd, zip);
    ::close(fd);
    if (zerr) return zerr;
    if (zip_get_num_entries(zip.zip, 0) != static_cast<zip_int64_t>(files.size()))
        return vk::Error::New("unexpected patch archive contents");
    const std::string folder = work + "/files";
    if (::mkdir(folder.c_str(), 0700) != 0) return PathError("mkdir", folder, errno);
    if (vk::Error err = extractAll(ctx, zip.zip, folder, files, progress)) return err;
    if (vk::Error err = ctx.Err()) return err;
    return swapCache(work, target, keepWork);
}

} // namespace

vk::Error Install(const Context& ctx, const std::string& archive, const std::string& target, Progress progress,
                  const std::string&, const std::string& url, const std::string& sha256,
                  const std::map<std::string, File>& files, const Transport& transport) {
    if (!progress) progress = [](std::string_view, int64_t, int64_t) {};
    if (target.empty() || target[0] != '/') return vk::Error::New("patch cache must be an absolute path");
    if (files.empty() || sha256.size() != 64) return vk::Error::New("invalid patch manifest");
    const std::string clean = CleanCachePath(target);
    // Nothing moves before the target is known to be a patch cache.
    if (vk::Error err = CheckReplaceable(clean)) return err;
    const std::string parent = std::filesystem::path(clean).parent_path().string();
    if (vk::Error err = MakeParents(parent)) return err;
    auto [work, werr] = MakeWorkFolder(parent);
    if (werr) return werr;
    bool keepWork = false;
    vk::Error err = installFrom(ctx, archive, clean, progress, url, sha256, files, transport, work, keepWork);
    if (!keepWork) RemoveTree(work);
    return err;
}

} // namespace patches
