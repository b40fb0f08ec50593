#pragma once

// The engine's single adapter to mbedTLS for message digests, the AES block
// cipher and Base64. Every operation hands the caller's buffers to exactly
// one library call and turns the library's result into OK or FAILED; the
// library's own error code is not passed on and nothing is reported here.

#include "core/error_list.h"
#include "core/typedefs.h"

#include <cstdint>

class String;

class CryptoCore {
public:
    static constexpr int MD5_SIZE = 16;
    static constexpr int SHA1_SIZE = 20;
    static constexpr int SHA256_SIZE = 32;
    static constexpr int AES_BLOCK_SIZE = 16;

    // Streaming digests: start, any number of update, finish. A context may
    // be started again after finish for a new, independent digest.
    class MD5Context {
        void* ctx = nullptr;

    public:
        MD5Context();
        ~MD5Context();
        MD5Context(const MD5Context&) = delete;
        MD5Context& operator=(const MD5Context&) = delete;

        Error start();
        Error update(const uint8_t* p_src, uint64_t p_len);
        Error finish(unsigned char r_hash[16]);
    };

    class SHA1Context {
        void* ctx = nullptr;

    public:
        SHA1Context();
        ~SHA1Context();
        SHA1Context(const SHA1Context&) = delete;
        SHA1Context& operator=(const SHA1Context&) = delete;

        Error start();
        Error update(const uint8_t* p_src, uint64_t p_len);
        Error finish(unsigned char r_hash[20]);
    };

    // Always runs as SHA-256, never SHA-224.
    class SHA256Context {
        void* ctx = nullptr;

    public:
        SHA256Context();
        ~SHA256Context();
        SHA256Context(const SHA256Context&) = delete;
        SHA256Context& operator=(const SHA256Context&) = delete;

        Error start();
        Error update(const uint8_t* p_src, uint64_t p_len);
        Error finish(unsigned char r_hash[32]);
    };

    // Encrypting operations use the schedule of the last set_encode_key,
    // decrypting ones that of the last set_decode_key. After a CBC call the
    // IV holds the last ciphertext block, so a following call continues the
    // chain as if both runs had been one.
    class AESContext {
        void* ctx = nullptr;

    public:
        AESContext();
        ~AESContext();
        AESContext(const AESContext&) = delete;
        AESContext& operator=(const AESContext&) = delete;

        Error set_encode_key(const uint8_t* p_key, uint64_t p_bits);
        Error set_decode_key(const uint8_t* p_key, uint64_t p_bits);
        Error encrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]);
        Error decrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]);
        Error encrypt_cbc(uint64_t p_length, uint8_t r_iv[16], const uint8_t* p_src, uint8_t* r_dst);
        Error decrypt_cbc(uint64_t p_length, uint8_t r_iv[16], const uint8_t* p_src, uint8_t* r_dst);
    };

    static Error md5(const uint8_t* p_src, int p_src_len, unsigned char r_hash[16]);
    static Error sha1(const uint8_t* p_src, int p_src_len, unsigned char r_hash[20]);
    static Error sha256(const uint8_t* p_src, int p_src_len, unsigned char r_hash[32]);

    // Standard Base64 (RFC 4648) with "=" padding and no line breaks. The
    // encoder writes a terminating zero after the text, so it needs four
    // characters per started three-byte group plus one.
    static Error b64_encode(uint8_t* r_dst, int p_dst_len, uint64_t* r_len, const uint8_t* p_src, int p_src_len);
    static Error b64_decode(uint8_t* r_dst, int p_dst_len, uint64_t* r_len, const uint8_t* p_src, int p_src_len);
    // Empty on failure, and for a source too long for a 32-bit capacity.
    static String b64_encode_str(const uint8_t* p_src, int p_src_len);
};
