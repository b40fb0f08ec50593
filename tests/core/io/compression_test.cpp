#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zlib.h>
#include <zstd.h>

#include "core/io/compression.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_setup.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

typedef std::vector<uint8_t> Bytes;

const Compression::Mode COMP_ALL_MODES[] = {Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD,
                                       Compression::MODE_GZIP};

// Text-like data with repeats at many distances, then a noisy tail.
Bytes comp_sample(size_t p_size, uint32_t p_seed = 1) {
    Bytes out(p_size);
    uint32_t x = p_seed;
    for (size_t i = 0; i < p_size; i++) {
        x = x * 1103515245u + 12345u;
        if (i > 64 && (x >> 28) < 12) {
            out[i] = out[i - 1 - ((x >> 8) % 60)];
        } else {
            out[i] = uint8_t(x >> 16);
        }
    }
    return out;
}

Bytes comp_pack(const Bytes& p_src, Compression::Mode p_mode) {
    int bound = Compression::get_max_compressed_buffer_size(int(p_src.size()), p_mode);
    Bytes out(static_cast<size_t>(bound));
    int n = Compression::compress(out.data(), p_src.data(), int(p_src.size()), p_mode);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, bound);
    out.resize(size_t(n < 0 ? 0 : n));
    return out;
}

Bytes comp_bytes(const std::string& p_s) {
    return Bytes(p_s.begin(), p_s.end());
}

std::string comp_string(const Bytes& p_b) {
    return std::string(p_b.begin(), p_b.end());
}

Bytes comp_dynamic(const Bytes& p_src, int p_max, Compression::Mode p_mode, int* r_ret) {
    ensure_variant_setup();
    PoolVector<uint8_t> out;
    *r_ret = Compression::decompress_dynamic(&out, p_max, p_src.data(), int(p_src.size()), p_mode);
    PoolVector<uint8_t>::Read r = out.read();
    return Bytes(r.ptr(), r.ptr() + out.size());
}

} // namespace

TEST(Compression, EveryModeRoundTripsWithinItsBound) {
    Bytes flat(70000, 'a');
    for (Compression::Mode mode : COMP_ALL_MODES) {
        for (size_t size : {0, 1, 15, 16, 17, 300, 70000, 300000}) {
            for (const Bytes& src : {comp_sample(size, uint32_t(size)), Bytes(flat.begin(), flat.begin() + long(size > 70000 ? 70000 : size))}) {
                Bytes packed = comp_pack(src, mode);
                Bytes back(src.size());
                int n = Compression::decompress(back.data(), int(back.size()), packed.data(), int(packed.size()), mode);
                ASSERT_EQ(n, int(src.size())) << "mode " << mode << " size " << src.size();
                EXPECT_EQ(back, src) << "mode " << mode << " size " << src.size();
            }
        }
    }
}

TEST(Compression, FastLZPadsShortBuffersToSixteenBytes) {
    Bytes sixteen(16, 0);
    for (int size = 0; size < 16; size++) {
        Bytes src = comp_sample(size_t(size), 7);
        std::copy(src.begin(), src.end(), sixteen.begin());
        std::fill(sixteen.begin() + size, sixteen.end(), 0);
        EXPECT_EQ(comp_pack(src, Compression::MODE_FASTLZ), comp_pack(sixteen, Compression::MODE_FASTLZ)) << size;

        Bytes packed = comp_pack(src, Compression::MODE_FASTLZ);
        Bytes back(size_t(size) + 1, 0xEE);
        EXPECT_EQ(Compression::decompress(back.data(), size, packed.data(), int(packed.size()), Compression::MODE_FASTLZ),
                  size);
        EXPECT_TRUE(std::equal(src.begin(), src.end(), back.begin())) << size;
        EXPECT_EQ(back[size_t(size)], 0xEE) << "wrote past a short destination";
    }
}

TEST(Compression, FastLZDamageBelowSixteenBytesGivesZeroNotStaleBytes) {
    Bytes packed = comp_pack(comp_sample(8), Compression::MODE_FASTLZ);
    Bytes cut(packed.begin(), packed.end() - 3);
    uint8_t back[8];
    EXPECT_EQ(Compression::decompress(back, 8, cut.data(), int(cut.size()), Compression::MODE_FASTLZ), 0);
    uint8_t far_back[] = {0x04, 0x40, 0xFF, 0xFF}; // a match reaching before the block's start
    EXPECT_EQ(Compression::decompress(back, 8, far_back, 4, Compression::MODE_FASTLZ), 0);
}

TEST(Compression, BoundsMatchTheLibrariesAndTheFastLZRule) {
    EXPECT_EQ(Compression::get_max_compressed_buffer_size(0, Compression::MODE_FASTLZ), 66);
    EXPECT_EQ(Compression::get_max_compressed_buffer_size(100, Compression::MODE_FASTLZ), 106);
    EXPECT_EQ(Compression::get_max_compressed_buffer_size(500, Compression::MODE_FASTLZ), 530);
    for (int n : {0, 1000, 1 << 20}) {
        z_stream s = {};
        ASSERT_EQ(deflateInit2(&s, -1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        EXPECT_EQ(Compression::get_max_compressed_buffer_size(n, Compression::MODE_DEFLATE), int(deflateBound(&s, uLong(n))));
        deflateEnd(&s);
        ASSERT_EQ(deflateInit2(&s, -1, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
        EXPECT_EQ(Compression::get_max_compressed_buffer_size(n, Compression::MODE_GZIP), int(deflateBound(&s, uLong(n))));
        deflateEnd(&s);
        EXPECT_EQ(Compression::get_max_compressed_buffer_size(n, Compression::MODE_ZSTD), int(ZSTD_compressBound(size_t(n))));
    }
    ReportCatcher catcher;
    uint8_t buf[70] = {};
    EXPECT_EQ(Compression::get_max_compressed_buffer_size(10, Compression::Mode(4)), -1);
    EXPECT_EQ(Compression::compress(buf, buf, 10, Compression::Mode(4)), -1);
    EXPECT_EQ(Compression::decompress(buf, 10, buf, 10, Compression::Mode(-1)), -1);
    EXPECT_EQ(catcher.count(), 3u);
}

TEST(Compression, WrappersAreTheRealFormats) {
    Bytes src = comp_sample(5000);
    Bytes gz = comp_pack(src, Compression::MODE_GZIP);
    Bytes zl = comp_pack(src, Compression::MODE_DEFLATE);
    ASSERT_GE(gz.size(), 2u);
    EXPECT_EQ(gz[0], 0x1f);
    EXPECT_EQ(gz[1], 0x8b);
    EXPECT_EQ((zl[0] * 256 + zl[1]) % 31, 0); // a zlib header's check bits
    EXPECT_EQ(zl[0] & 0x0F, 8);

    ReportCatcher catcher;
    Bytes back(src.size());
    EXPECT_EQ(Compression::decompress(back.data(), int(back.size()), gz.data(), int(gz.size()), Compression::MODE_DEFLATE), -1);
    EXPECT_EQ(Compression::decompress(back.data(), int(back.size()), zl.data(), int(zl.size()), Compression::MODE_GZIP), -1);
}

TEST(Compression, ReadsAndWritesWhatTheStandardToolsDo) {
    TempDir dir;
    Bytes src = comp_sample(200000, 3);
    std::string plain = (dir / "plain").string();
    dir.write("plain", comp_string(src));
    ASSERT_EQ(run_command("gzip -9 -c " + plain + " > " + plain + ".gz"), 0);
    ASSERT_EQ(run_command("zstd -q -19 -c " + plain + " > " + plain + ".zst"), 0);
    ASSERT_EQ(run_command("python3 -c \"import sys,zlib; d=open(sys.argv[1],'rb').read(); "
                          "open(sys.argv[1]+'.zz','wb').write(zlib.compress(d,9))\" " + plain),
              0);
    struct Case {
        const char* ext;
        Compression::Mode mode;
    } cases[] = {{".gz", Compression::MODE_GZIP}, {".zst", Compression::MODE_ZSTD}, {".zz", Compression::MODE_DEFLATE}};
    for (const Case& c : cases) {
        Bytes packed = comp_bytes(read_file(plain + c.ext));
        Bytes back(src.size());
        EXPECT_EQ(Compression::decompress(back.data(), int(back.size()), packed.data(), int(packed.size()), c.mode),
                  int(src.size()))
                << c.ext;
        EXPECT_EQ(back, src) << c.ext;
        int ret = 1;
        if (c.mode != Compression::MODE_ZSTD) {
            EXPECT_EQ(comp_dynamic(packed, -1, c.mode, &ret), src) << c.ext;
            EXPECT_EQ(ret, 0);
        }
    }

    dir.write("ours.gz", comp_string(comp_pack(src, Compression::MODE_GZIP)));
    dir.write("ours.zst", comp_string(comp_pack(src, Compression::MODE_ZSTD)));
    ASSERT_EQ(run_command("gzip -dc " + (dir / "ours.gz").string() + " > " + plain + ".1"), 0);
    ASSERT_EQ(run_command("zstd -q -d -c " + (dir / "ours.zst").string() + " > " + plain + ".2"), 0);
    EXPECT_EQ(read_file(plain + ".1"), comp_string(src));
    EXPECT_EQ(read_file(plain + ".2"), comp_string(src));
}

TEST(Compression, ZstdFramesWithTheLargestWindowDecode) {
    TempDir dir;
    Bytes src = comp_sample(100000, 5);
    std::string plain = (dir / "plain").string();
    dir.write("plain", comp_string(src));
    // Through a pipe the size is unknown, so the frame keeps its 2^30 window.
    ASSERT_EQ(run_command("cat " + plain + " | zstd -q --long=30 -c > " + plain + ".zst"), 0);
    Bytes packed = comp_bytes(read_file(plain + ".zst"));
    for (bool ldm : {false, true}) {
        Compression::zstd_long_distance_matching = ldm;
        Compression::zstd_window_log_size = 30;
        Bytes back(src.size());
        int n = Compression::decompress(back.data(), int(back.size()), packed.data(), int(packed.size()),
                                        Compression::MODE_ZSTD);
        Compression::zstd_long_distance_matching = false;
        Compression::zstd_window_log_size = 27;
        EXPECT_EQ(n, int(src.size())) << ldm;
        EXPECT_EQ(back, src) << ldm;
    }
}

TEST(Compression, DamagedInputFailsCleanlyInEveryMode) {
    Bytes src = comp_sample(20000, 9);
    for (Compression::Mode mode : COMP_ALL_MODES) {
        Bytes packed = comp_pack(src, mode);
        Bytes truncated(packed.begin(), packed.begin() + long(packed.size() / 2));
        Bytes flipped = packed;
        for (size_t i = 3; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
        Bytes back(src.size());
        ReportCatcher catcher;
        for (const Bytes& bad : {truncated, flipped}) {
            int n = Compression::decompress(back.data(), int(back.size()), bad.data(), int(bad.size()), mode);
            if (mode == Compression::MODE_FASTLZ) {
                // The codec carries no checksum: damage shows as a refused block or other bytes.
                EXPECT_TRUE(n == 0 || back != src) << "mode " << mode;
            } else {
                EXPECT_LT(n, 0) << "mode " << mode;
            }
        }
        // Too small a destination is refused, not overrun.
        Bytes small(src.size() / 2 + 1, 0);
        Bytes guard = small;
        int n = Compression::decompress(small.data(), int(small.size()) - 1, packed.data(), int(packed.size()), mode);
        EXPECT_LE(n, 0) << "mode " << mode;
        EXPECT_EQ(small.back(), 0) << "mode " << mode;
    }
}

TEST(Compression, ZstdErrorsAreItsOwnNegativeCodes) {
    uint8_t junk[32] = {1, 2, 3, 4, 5};
    uint8_t out[64];
    int n = Compression::decompress(out, 64, junk, 32, Compression::MODE_ZSTD);
    EXPECT_LT(n, 0);
    EXPECT_NE(n, -1);
}

TEST(Compression, DynamicDecompressionHonoursItsMaximum) {
    Bytes src = comp_sample(100000, 11); // several growth steps
    for (Compression::Mode mode : {Compression::MODE_DEFLATE, Compression::MODE_GZIP}) {
        Bytes packed = comp_pack(src, mode);
        int ret = 1;
        EXPECT_EQ(comp_dynamic(packed, int(src.size()), mode, &ret), src);
        EXPECT_EQ(ret, 0);
        EXPECT_TRUE(comp_dynamic(packed, int(src.size()) - 1, mode, &ret).empty());
        EXPECT_EQ(ret, Z_BUF_ERROR);
        EXPECT_EQ(comp_dynamic(packed, -1, mode, &ret), src);
        EXPECT_EQ(ret, 0);

        Bytes cut(packed.begin(), packed.begin() + long(packed.size() / 2));
        EXPECT_TRUE(comp_dynamic(cut, -1, mode, &ret).empty());
        EXPECT_EQ(ret, Z_BUF_ERROR);

        Bytes bad = packed;
        bad[packed.size() / 3] ^= 0xFF;
        bad[packed.size() / 3 + 1] ^= 0xFF;
        ReportCatcher catcher;
        EXPECT_TRUE(comp_dynamic(bad, -1, mode, &ret).empty());
        EXPECT_LT(ret, 0);
    }
    Bytes tiny = comp_pack(Bytes(), Compression::MODE_DEFLATE);
    int ret = 1;
    EXPECT_TRUE(comp_dynamic(tiny, 0, Compression::MODE_DEFLATE, &ret).empty());
    EXPECT_EQ(ret, 0);

    ReportCatcher catcher;
    ensure_variant_setup();
    PoolVector<uint8_t> out;
    uint8_t one = 0;
    EXPECT_EQ(Compression::decompress_dynamic(&out, -1, &one, 0, Compression::MODE_DEFLATE), Z_DATA_ERROR);
    EXPECT_EQ(Compression::decompress_dynamic(&out, -1, &one, 1, Compression::MODE_ZSTD), -1);
    EXPECT_EQ(catcher.count(), 2u);
}
