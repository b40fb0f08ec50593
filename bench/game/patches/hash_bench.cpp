// Hashing a 64 MiB archive through the installer's counting reader, beside
// a bare SHA-256 loop over the same file with the same buffer size.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include <mbedtls/sha256.h>

#include "game/patches/install.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr size_t kArchiveBytes = 64u << 20;

const std::string& archivePath() {
    static orvik::test::TempDir dir;
    static const std::string path = [] {
        std::string bytes(kArchiveBytes, '\0');
        uint32_t x = 2463534242u;
        for (char& c : bytes) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            c = static_cast<char>(x);
        }
        return dir.write("archive.zip", bytes).string();
    }();
    return path;
}

void BM_HashFileThroughReader(benchmark::State& state) {
    const std::string& path = archivePath();
    patches::Context ctx;
    int64_t calls = 0;
    patches::Progress progress = [&calls](std::string_view, int64_t, int64_t) { ++calls; };
    for (auto _ : state) {
        auto [digest, err] = patches::hashFile(ctx, path, static_cast<int64_t>(kArchiveBytes), progress);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kArchiveBytes));
}
BENCHMARK(BM_HashFileThroughReader)->Unit(benchmark::kMillisecond);

void BM_BareSha256Loop(benchmark::State& state) {
    const std::string& path = archivePath();
    std::vector<uint8_t> buffer(256 * 1024);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        mbedtls_sha256_context sha;
        mbedtls_sha256_init(&sha);
        mbedtls_sha256_starts_ret(&sha, 0);
        ssize_t n;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
            mbedtls_sha256_update_ret(&sha, buffer.data(), static_cast<size_t>(n));
        uint8_t digest[32];
        mbedtls_sha256_finish_ret(&sha, digest);
        mbedtls_sha256_free(&sha);
        ::close(fd);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kArchiveBytes));
}
BENCHMARK(BM_BareSha256Loop)->Unit(benchmark::kMillisecond);

} // namespace
