#include "core/crypto/crypto_core.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

std::string hex(const unsigned char* p_bytes, size_t p_len) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < p_len; i++) {
        out += digits[p_bytes[i] >> 4];
        out += digits[p_bytes[i] & 15];
    }
    return out;
}

std::vector<uint8_t> unhex(const std::string& p_hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < p_hex.size(); i += 2) out.push_back(uint8_t(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
    return out;
}

const uint8_t* text_bytes(const std::string& p_text) {
    return reinterpret_cast<const uint8_t*>(p_text.data());
}

// Digest printed by a coreutils tool ("md5sum", "sha1sum", "sha256sum").
std::string coreutils_digest(const std::string& p_tool, const std::filesystem::path& p_file) {
    std::string cmd = p_tool + " '" + p_file.string() + "'";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return "";
    char buf[256] = {};
    std::string out = fgets(buf, sizeof(buf), pipe) ? buf : "";
    pclose(pipe);
    return out.substr(0, out.find(' '));
}

std::string one_shot(const std::string& p_kind, const std::string& p_data) {
    unsigned char out[32];
    int n = int(p_data.size());
    if (p_kind == "md5") {
        EXPECT_EQ(CryptoCore::md5(text_bytes(p_data), n, out), OK);
        return hex(out, 16);
    }
    if (p_kind == "sha1") {
        EXPECT_EQ(CryptoCore::sha1(text_bytes(p_data), n, out), OK);
        return hex(out, 20);
    }
    EXPECT_EQ(CryptoCore::sha256(text_bytes(p_data), n, out), OK);
    return hex(out, 32);
}

// Feeds the data in pieces of p_chunk bytes through the streaming context.
template <typename Ctx, int N>
std::string streamed(const std::string& p_data, size_t p_chunk) {
    Ctx ctx;
    unsigned char out[N];
    EXPECT_EQ(ctx.start(), OK);
    for (size_t i = 0; i < p_data.size(); i += p_chunk) {
        size_t len = std::min(p_chunk, p_data.size() - i);
        EXPECT_EQ(ctx.update(text_bytes(p_data) + i, len), OK);
    }
    EXPECT_EQ(ctx.finish(out), OK);
    return hex(out, N);
}

TEST(CryptoCoreDigest, PublishedVectors) {
    struct Case {
        const char* kind;
        std::string input;
        const char* digest;
    } cases[] = {
            {"md5", "", "d41d8cd98f00b204e9800998ecf8427e"},
            {"md5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
            {"sha1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
            {"sha1", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
            // 32 bytes: SHA-256, never the 28 of SHA-224.
            {"sha256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
            {"sha256", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    };
    for (const Case& c : cases) EXPECT_EQ(one_shot(c.kind, c.input), c.digest) << c.kind << " of '" << c.input << "'";
}

TEST(CryptoCoreDigest, MatchesCoreutilsOneShotAndStreamed) {
    orvik::test::TempDir dir;
    std::string data;
    for (int i = 0; i < 100000; i++) data += char((i * 7919) >> 3);
    auto file = dir.write("data.bin", data);

    std::string md5 = coreutils_digest("md5sum", file);
    std::string sha1 = coreutils_digest("sha1sum", file);
    std::string sha256 = coreutils_digest("sha256sum", file);
    ASSERT_EQ(md5.size(), 32u);

    EXPECT_EQ(one_shot("md5", data), md5);
    EXPECT_EQ(one_shot("sha1", data), sha1);
    EXPECT_EQ(one_shot("sha256", data), sha256);
    // The same bytes split over many updates give the same digest.
    for (size_t chunk : {size_t(1), size_t(63), size_t(4096), data.size()}) {
        EXPECT_EQ((streamed<CryptoCore::MD5Context, 16>(data, chunk)), md5) << chunk;
        EXPECT_EQ((streamed<CryptoCore::SHA1Context, 20>(data, chunk)), sha1) << chunk;
        EXPECT_EQ((streamed<CryptoCore::SHA256Context, 32>(data, chunk)), sha256) << chunk;
    }
}

TEST(CryptoCoreDigest, RestartAfterFinishAndEmptyInput) {
    CryptoCore::SHA256Context ctx;
    unsigned char out[32];
    ASSERT_EQ(ctx.start(), OK);
    ASSERT_EQ(ctx.update(text_bytes("junk"), 4), OK);
    ASSERT_EQ(ctx.finish(out), OK);
    // A new start begins an independent digest; start then finish is empty input.
    ASSERT_EQ(ctx.start(), OK);
    ASSERT_EQ(ctx.finish(out), OK);
    EXPECT_EQ(hex(out, 32), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(CryptoCoreAES, EcbMatchesFips197) {
    std::vector<uint8_t> plain = unhex("00112233445566778899aabbccddeeff");
    struct Case {
        std::string key;
        const char* cipher;
    } cases[] = {
            {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
            {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> key = unhex(c.key);
        CryptoCore::AESContext aes;
        uint8_t out[16], back[16];
        ASSERT_EQ(aes.set_encode_key(key.data(), key.size() * 8), OK);
        ASSERT_EQ(aes.encrypt_ecb(plain.data(), out), OK);
        EXPECT_EQ(hex(out, 16), c.cipher);
        ASSERT_EQ(aes.set_decode_key(key.data(), key.size() * 8), OK);
        ASSERT_EQ(aes.decrypt_ecb(out, back), OK);
        EXPECT_EQ(hex(back, 16), hex(plain.data(), 16));
    }
}

TEST(CryptoCoreAES, BadKeyLengthsFail) {
    uint8_t key[32] = {};
    CryptoCore::AESContext aes;
    EXPECT_EQ(aes.set_encode_key(key, 100), FAILED);
    // A count that would wrap to 128 in 32 bits is refused, not truncated.
    EXPECT_EQ(aes.set_encode_key(key, (uint64_t(1) << 32) + 128), FAILED);
}

TEST(CryptoCoreAES, CbcChainsAcrossCallsAndRejectsPartialBlocks) {
    uint8_t key[32];
    for (int i = 0; i < 32; i++) key[i] = uint8_t(i * 3);
    uint8_t plain[48];
    for (int i = 0; i < 48; i++) plain[i] = uint8_t(i);
    const uint8_t iv0[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

    CryptoCore::AESContext aes;
    ASSERT_EQ(aes.set_encode_key(key, 256), OK);
    uint8_t whole[48], split[48], iv_whole[16], iv_split[16];
    std::copy(iv0, iv0 + 16, iv_whole);
    std::copy(iv0, iv0 + 16, iv_split);
    ASSERT_EQ(aes.encrypt_cbc(48, iv_whole, plain, whole), OK);
    ASSERT_EQ(aes.encrypt_cbc(16, iv_split, plain, split), OK);
    ASSERT_EQ(aes.encrypt_cbc(32, iv_split, plain + 16, split + 16), OK);
    EXPECT_EQ(hex(whole, 48), hex(split, 48));
    EXPECT_EQ(hex(iv_whole, 16), hex(iv_split, 16));
    EXPECT_EQ(hex(iv_whole, 16), hex(whole + 32, 16)); // the IV holds the last ciphertext block

    uint8_t back[48], iv[16];
    std::copy(iv0, iv0 + 16, iv);
    ASSERT_EQ(aes.set_decode_key(key, 256), OK);
    ASSERT_EQ(aes.decrypt_cbc(48, iv, whole, back), OK);
    EXPECT_EQ(hex(back, 48), hex(plain, 48));

    EXPECT_EQ(aes.encrypt_cbc(17, iv, plain, back), FAILED);
}

TEST(CryptoCoreBase64, EncodeDecodeAndCapacity) {
    uint8_t out[16];
    uint64_t len = 99;
    EXPECT_EQ(CryptoCore::b64_encode(out, sizeof(out), &len, text_bytes("ab"), 2), OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), len), "YWI=");
    EXPECT_EQ(CryptoCore::b64_encode(out, sizeof(out), &len, text_bytes(""), 0), OK);
    EXPECT_EQ(len, 0u);
    // "abc" needs four characters plus the terminating zero.
    EXPECT_EQ(CryptoCore::b64_encode(out, 4, &len, text_bytes("abc"), 3), FAILED);
    EXPECT_EQ(CryptoCore::b64_encode(out, 5, &len, text_bytes("abc"), 3), OK);

    EXPECT_EQ(CryptoCore::b64_decode(out, sizeof(out), &len, text_bytes("YWJj"), 4), OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), len), "abc");
    EXPECT_EQ(CryptoCore::b64_decode(out, 2, &len, text_bytes("YWJj"), 4), FAILED);
    EXPECT_EQ(CryptoCore::b64_decode(out, sizeof(out), &len, text_bytes("YW*j"), 4), FAILED);
}

} // namespace

#include "core/ustring.h"
#include "tests/core/string_text.h"

namespace {

TEST(CryptoCoreBase64, EncodeStr) {
    struct Case {
        int len;
        const char* text;
    } cases[] = {{0, ""}, {1, "YQ=="}, {2, "YWI="}, {3, "YWJj"}};
    for (const Case& c : cases) EXPECT_EQ(orvik::test::u8(CryptoCore::b64_encode_str(text_bytes("abc"), c.len)), c.text);
    uint8_t data[57];
    for (int i = 0; i < 57; i++) data[i] = uint8_t(i * 5);
    String line = CryptoCore::b64_encode_str(data, 57);
    EXPECT_EQ(line.length(), 76);
    EXPECT_EQ(line.find("\n"), -1);
}

} // namespace
