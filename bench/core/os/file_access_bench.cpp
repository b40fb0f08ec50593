// Bulk reads and file digests through FileAccess beside their plain system
// peers: read(2) in the same 64 KiB pieces (what cat does), and reading with
// read(2) while feeding the same digest contexts (what md5sum and sha256sum
// do).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/crypto/crypto_core.h"
#include "core/os/file_access.h"
#include "drivers/unix/file_access_unix.h"

namespace {

constexpr size_t FILE_BYTES = 4 << 20; // small enough for the sanitizer smoke run
constexpr size_t CHUNK = 64 << 10;

const std::string& bench_file() {
    static std::string path = [] {
        FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
        char tmpl[] = "/tmp/orvik-bench-XXXXXX";
        int fd = mkstemp(tmpl);
        std::vector<char> data(FILE_BYTES);
        for (size_t i = 0; i < data.size(); i++) data[i] = char(i * 131 + (i >> 9));
        if (write(fd, data.data(), data.size()) != ssize_t(data.size())) abort();
        close(fd);
        std::string made = tmpl;
        atexit([] { unlink(bench_file().c_str()); });
        return made;
    }();
    return path;
}

String bench_path() {
    return String::utf8(bench_file().c_str());
}

void BM_FileAccess_get_buffer_64k(benchmark::State& state) {
    String path = bench_path();
    std::vector<uint8_t> buf(CHUNK);
    for (auto _ : state) {
        FileAccess* f = FileAccess::open(path, FileAccess::READ);
        uint64_t total = 0;
        while (true) {
            uint64_t got = f->get_buffer(buf.data(), CHUNK);
            total += got;
            if (got < CHUNK) break;
        }
        memdelete(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FILE_BYTES));
}

void BM_read_syscall_64k(benchmark::State& state) {
    std::vector<uint8_t> buf(CHUNK);
    for (auto _ : state) {
        int fd = open(bench_file().c_str(), O_RDONLY);
        uint64_t total = 0;
        ssize_t got;
        while ((got = read(fd, buf.data(), CHUNK)) > 0) total += uint64_t(got);
        close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FILE_BYTES));
}

void BM_FileAccess_get_md5(benchmark::State& state) {
    String path = bench_path();
    for (auto _ : state) benchmark::DoNotOptimize(FileAccess::get_md5(path));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FILE_BYTES));
}

template <class Context, int DigestBytes> void digest_with_read(benchmark::State& state) {
    std::vector<uint8_t> buf(32768);
    for (auto _ : state) {
        int fd = open(bench_file().c_str(), O_RDONLY);
        Context ctx;
        ctx.start();
        ssize_t got;
        while ((got = read(fd, buf.data(), buf.size())) > 0) ctx.update(buf.data(), uint64_t(got));
        unsigned char hash[DigestBytes];
        ctx.finish(hash);
        close(fd);
        benchmark::DoNotOptimize(hash);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FILE_BYTES));
}

void BM_read_and_md5(benchmark::State& state) {
    digest_with_read<CryptoCore::MD5Context, 16>(state);
}

void BM_FileAccess_get_sha256(benchmark::State& state) {
    String path = bench_path();
    for (auto _ : state) benchmark::DoNotOptimize(FileAccess::get_sha256(path));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FILE_BYTES));
}

void BM_read_and_sha256(benchmark::State& state) {
    digest_with_read<CryptoCore::SHA256Context, 32>(state);
}

} // namespace

BENCHMARK(BM_FileAccess_get_buffer_64k);
BENCHMARK(BM_read_syscall_64k);
BENCHMARK(BM_FileAccess_get_md5);
BENCHMARK(BM_read_and_md5);
BENCHMARK(BM_FileAccess_get_sha256);
BENCHMARK(BM_read_and_sha256);
