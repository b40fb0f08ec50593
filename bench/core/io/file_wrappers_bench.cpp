// The file wrappers beside their peers on the same bytes: the compressed
// file (Zstd, 4 KiB blocks) against libzstd decoding one frame, the
// encrypted file against a plain AES-256-ECB and MD5 loop.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <zstd.h>

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_compressed.h"
#include "core/io/file_access_encrypted.h"
#include "bench/core/io/bench_files.h"

namespace {

void BM_FileAccessCompressed_zstd_read(benchmark::State& state) {
    String path = String::utf8((bench_files_dir() + "/c.bin").c_str());
    {
        FileAccessCompressed fac;
        fac.configure("OCMP", Compression::MODE_ZSTD, 4096);
        fac.reopen(path, FileAccess::WRITE);
        fac.store_buffer(bench_files_content().data(), bench_files_content().size());
        fac.close();
    }
    std::vector<uint8_t> out(bench_files_content().size());
    for (auto _ : state) {
        FileAccessCompressed fac;
        fac.configure("OCMP");
        fac.reopen(path, FileAccess::READ);
        benchmark::DoNotOptimize(fac.get_buffer(out.data(), out.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void BM_zstd_one_frame(benchmark::State& state) {
    std::vector<uint8_t> frame(ZSTD_compressBound(bench_files_content().size()));
    frame.resize(ZSTD_compress(frame.data(), frame.size(), bench_files_content().data(), bench_files_content().size(), 3));
    std::vector<uint8_t> out(bench_files_content().size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZSTD_decompress(out.data(), out.size(), frame.data(), frame.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

Vector<uint8_t> wrapper_key() {
    Vector<uint8_t> key;
    for (int i = 0; i < 32; i++) key.push_back(uint8_t(i * 3));
    return key;
}

void BM_FileAccessEncrypted_read(benchmark::State& state) {
    String path = String::utf8((bench_files_dir() + "/e.bin").c_str());
    {
        FileAccessEncrypted fae;
        fae.open_and_parse(FileAccess::open(path, FileAccess::WRITE), wrapper_key(), FileAccessEncrypted::MODE_WRITE_AES256);
        fae.store_buffer(bench_files_content().data(), bench_files_content().size());
        fae.close();
    }
    std::vector<uint8_t> out(bench_files_content().size());
    for (auto _ : state) {
        FileAccessEncrypted fae;
        fae.open_and_parse(FileAccess::open(path, FileAccess::READ), wrapper_key(), FileAccessEncrypted::MODE_READ);
        benchmark::DoNotOptimize(fae.get_buffer(out.data(), out.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void BM_aes_ecb_md5_loop(benchmark::State& state) {
    std::vector<uint8_t> cipher = bench_files_content();
    Vector<uint8_t> key = wrapper_key();
    for (auto _ : state) {
        std::vector<uint8_t> work = cipher;
        CryptoCore::AESContext ctx;
        ctx.set_decode_key(key.ptr(), 256);
        for (size_t i = 0; i < work.size(); i += 16) ctx.decrypt_ecb(work.data() + i, work.data() + i);
        unsigned char digest[16];
        CryptoCore::md5(work.data(), int(work.size()), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cipher.size()));
}

} // namespace

BENCHMARK(BM_FileAccessCompressed_zstd_read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zstd_one_frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileAccessEncrypted_read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_aes_ecb_md5_loop)->Unit(benchmark::kMillisecond);
