#pragma once
// Opening a file that must be a regular one (a disc image, an HD picture):
// the open never blocks, so naming a FIFO or a device cannot stall it, and
// the opened file's own status decides, so a link to a device is caught
// too. Nothing is read before the checks pass.
//
//     auto [file, err] = vk::OpenRegularFile(path, "ISO");
//     if (err) return err;
//     pread(file.fd(), ...);
#include <cstdint>
#include <string>
#include <string_view>

#include "game/vk/error.h"
#include "game/vk/result.h"

namespace vk {

// An operating-system failure in the usual "op path: reason" form, the
// reason starting in lower case.
Error OSError(std::string_view op, const std::string& path, int code);

// A read-only descriptor of a regular file, closed when the owner goes.
class RegularFile {
public:
    RegularFile() = default;
    RegularFile(int fd, int64_t size) : fd_(fd), size_(size) {}
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    int fd() const { return fd_; }
    // The size when the file was opened; the file may grow afterwards.
    int64_t size() const { return size_; }

private:
    friend Result<RegularFile> OpenRegularFile(const std::string& path, std::string_view what);
    int fd_ = -1;
    int64_t size_ = 0;
};

// Opens `path` for reading. Fails with "open PATH: reason" or
// "stat PATH: reason", or with "WHAT must be a regular file" for a FIFO,
// a device, a directory or anything else that is not a regular file.
Result<RegularFile> OpenRegularFile(const std::string& path, std::string_view what);

} // namespace vk
