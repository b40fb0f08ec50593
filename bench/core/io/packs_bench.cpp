// Packed and zipped files beside the Unix file and raw zlib on the same
// bytes, and a pack lookup among 100k mounted paths beside the MD5 of the
// path alone.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <zlib.h>

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_pack.h"
#include "core/io/zip_archive.h"
#include "bench/core/io/bench_files.h"

namespace {

String pack_write_raw(const std::string& p_name, const std::vector<uint8_t>& p_bytes) {
    std::string path = bench_files_dir() + "/" + p_name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(p_bytes.data()), std::streamsize(p_bytes.size()));
    return String::utf8(path.c_str());
}

// The pack holds the content once, after a small header and table.
String pack_path() {
    static String path = [] {
        std::vector<uint8_t> pck(88 + 4 + 11 + 32, 0);
        auto put = [&](size_t at, uint64_t v, int n) {
            for (int i = 0; i < n; i++) pck[at + size_t(i)] = uint8_t(v >> (8 * i));
        };
        put(0, PackedSourcePCK::PACK_HEADER_MAGIC, 4);
        put(4, 1, 4);
        put(8, 3, 4);
        put(12, 5, 4);
        put(84, 1, 4);
        put(88, 11, 4);
        for (int i = 0; i < 11; i++) pck[92 + size_t(i)] = uint8_t("res://b.bin"[i]);
        put(103, pck.size(), 8);
        put(111, bench_files_content().size(), 8);
        pck.insert(pck.end(), bench_files_content().begin(), bench_files_content().end());
        return pack_write_raw("p.pck", pck);
    }();
    return path;
}

void read_in_64k(FileAccess* f, std::vector<uint8_t>& r_buf) {
    f->seek(0);
    while (f->get_buffer(r_buf.data(), r_buf.size()) == r_buf.size()) {
    }
}

void BM_FileAccessPack_64k_reads(benchmark::State& state) {
    PackedData packs;
    packs.add_pack(pack_path(), true, 0);
    std::vector<uint8_t> buf(65536);
    FileAccess* f = FileAccess::open("res://b.bin", FileAccess::READ);
    for (auto _ : state) read_in_64k(f, buf);
    memdelete(f);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench_files_content().size()));
}

void BM_FileAccessUnix_64k_reads(benchmark::State& state) {
    String path = pack_write_raw("u.bin", bench_files_content());
    std::vector<uint8_t> buf(65536);
    FileAccess* f = FileAccess::open(path, FileAccess::READ);
    for (auto _ : state) read_in_64k(f, buf);
    memdelete(f);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench_files_content().size()));
}

void BM_PackedData_lookup_100k(benchmark::State& state) {
    PackedData packs;
    uint8_t md5[16] = {};
    for (int i = 0; i < 100000; i++) {
        packs.add_path("p.pck", "res://assets/dir" + itos(i % 100) + "/file" + itos(i) + ".res", 100, 1, md5, nullptr, true);
    }
    String probe = "res://assets/dir42/file54242.res";
    for (auto _ : state) benchmark::DoNotOptimize(packs.has_packed_path(probe));
}

void BM_md5_of_path(benchmark::State& state) {
    String probe = "res://assets/dir42/file54242.res";
    unsigned char digest[16];
    for (auto _ : state) {
        CharString cs = probe.utf8();
        CryptoCore::md5(reinterpret_cast<const uint8_t*>(cs.get_data()), cs.length(), digest);
        benchmark::DoNotOptimize(digest);
    }
}

String zip_path() {
    static String path = [] {
        pack_write_raw("z.dat", bench_files_content());
        std::string cmd = "cd " + bench_files_dir() + " && rm -f z.zip && zip -q -6 z.zip z.dat";
        if (std::system(cmd.c_str()) != 0) return String();
        return String::utf8((bench_files_dir() + "/z.zip").c_str());
    }();
    return path;
}

void BM_FileAccessZip_deflated_read(benchmark::State& state) {
    PackedData packs;
    packs.add_pack_source(ZipArchive::get_singleton());
    packs.add_pack(zip_path(), true, 0);
    std::vector<uint8_t> out(bench_files_content().size());
    for (auto _ : state) {
        FileAccess* f = FileAccess::open("res://z.dat", FileAccess::READ);
        benchmark::DoNotOptimize(f->get_buffer(out.data(), out.size()));
        memdelete(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void BM_zlib_raw_inflate(benchmark::State& state) {
    std::vector<uint8_t> packed(compressBound(uLong(bench_files_content().size())));
    z_stream s = {};
    deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    s.next_in = const_cast<Bytef*>(bench_files_content().data());
    s.avail_in = uInt(bench_files_content().size());
    s.next_out = packed.data();
    s.avail_out = uInt(packed.size());
    deflate(&s, Z_FINISH);
    packed.resize(s.total_out);
    deflateEnd(&s);
    std::vector<uint8_t> out(bench_files_content().size());
    for (auto _ : state) {
        z_stream i = {};
        inflateInit2(&i, -15);
        i.next_in = packed.data();
        i.avail_in = uInt(packed.size());
        i.next_out = out.data();
        i.avail_out = uInt(out.size());
        inflate(&i, Z_FINISH);
        inflateEnd(&i);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

} // namespace

BENCHMARK(BM_FileAccessPack_64k_reads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileAccessUnix_64k_reads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackedData_lookup_100k);
BENCHMARK(BM_md5_of_path);
BENCHMARK(BM_FileAccessZip_deflated_read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zlib_raw_inflate)->Unit(benchmark::kMillisecond);
