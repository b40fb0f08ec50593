#pragma once
// Installing the pinned patch: the archive (a local copy, or downloaded over
// HTTPS) is hashed and unzipped in a stream into a fresh folder beside the
// patch cache, every file checked against the catalogue, and the new cache
// takes the old one's place in one rename.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "game/patches/catalogue.h"
#include "game/patches/context.h"
#include "game/vk/result.h"

namespace patches {

// (phase name, amount done, total).
using Progress = std::function<void(std::string_view, int64_t, int64_t)>;

// The most an archive, downloaded or local, may hold.
inline constexpr int64_t kMaxArchiveBytes = int64_t{512} << 20;

// How downloads reach the server. An empty `caFile` trusts the system's
// certificate store; certificates are verified either way.
struct Transport {
    std::string caFile;
    // The limit of one whole exchange, redirects and body included.
    int64_t timeoutMillis = 900'000;
};

vk::Error Install(const Context& ctx, const std::string& archive, const std::string& target, Progress progress,
                  const std::string& version, const std::string& url, const std::string& sha256,
                  const std::map<std::string, File>& files, const Transport& transport = {});

// Fetches `url` into `dest` (created or truncated).
vk::Error download(const Context& ctx, const std::string& url, const std::string& dest, const Progress& progress,
                   const Transport& transport = {});

// The SHA-256 of everything readable from the open descriptor `fd`, read
// from its start, as 64 lower-case hexadecimal digits; "verifying" progress
// counts against `size`.
vk::Result<std::string> hashFile(const Context& ctx, int fd, int64_t size, const Progress& progress);

// Opens `path` and hashes it.
vk::Result<std::string> hashFile(const Context& ctx, const std::string& path, int64_t size, const Progress& progress);

// The lower-case hexadecimal text of a digest.
std::string HexDigest(const uint8_t (&digest)[32]);

} // namespace patches
