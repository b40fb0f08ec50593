#include "core/crypto/crypto_core.h"

#include "core/os/memory.h"

#include <mbedtls/aes.h>
#include <mbedtls/base64.h>
#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>

#include <climits>
#include <new>

namespace {

Error result(int p_library_result) {
    return p_library_result == 0 ? OK : FAILED;
}

// Library state lives on the engine heap without the size header. A context
// whose state could not be allocated stays null and every call on it fails.
template <typename T, void (*Init)(T*)>
void* new_state() {
    void* mem = Memory::alloc_static(sizeof(T), false);
    if (mem) Init(static_cast<T*>(mem));
    return mem;
}

template <typename T, void (*Free)(T*)>
void delete_state(void* p_state) {
    if (!p_state) return;
    Free(static_cast<T*>(p_state));
    Memory::free_static(p_state, false);
}

} // namespace

// MD5

CryptoCore::MD5Context::MD5Context() : ctx(new_state<mbedtls_md5_context, mbedtls_md5_init>()) {}

CryptoCore::MD5Context::~MD5Context() {
    delete_state<mbedtls_md5_context, mbedtls_md5_free>(ctx);
}

Error CryptoCore::MD5Context::start() {
    if (!ctx) return FAILED;
    return result(mbedtls_md5_starts_ret(static_cast<mbedtls_md5_context*>(ctx)));
}

Error CryptoCore::MD5Context::update(const uint8_t* p_src, uint64_t p_len) {
    if (!ctx) return FAILED;
    return result(mbedtls_md5_update_ret(static_cast<mbedtls_md5_context*>(ctx), p_src, p_len));
}

Error CryptoCore::MD5Context::finish(unsigned char r_hash[16]) {
    if (!ctx) return FAILED;
    return result(mbedtls_md5_finish_ret(static_cast<mbedtls_md5_context*>(ctx), r_hash));
}

// SHA-1

CryptoCore::SHA1Context::SHA1Context() : ctx(new_state<mbedtls_sha1_context, mbedtls_sha1_init>()) {}

CryptoCore::SHA1Context::~SHA1Context() {
    delete_state<mbedtls_sha1_context, mbedtls_sha1_free>(ctx);
}

Error CryptoCore::SHA1Context::start() {
    if (!ctx) return FAILED;
    return result(mbedtls_sha1_starts_ret(static_cast<mbedtls_sha1_context*>(ctx)));
}

Error CryptoCore::SHA1Context::update(const uint8_t* p_src, uint64_t p_len) {
    if (!ctx) return FAILED;
    return result(mbedtls_sha1_update_ret(static_cast<mbedtls_sha1_context*>(ctx), p_src, p_len));
}

Error CryptoCore::SHA1Context::finish(unsigned char r_hash[20]) {
    if (!ctx) return FAILED;
    return result(mbedtls_sha1_finish_ret(static_cast<mbedtls_sha1_context*>(ctx), r_hash));
}

// SHA-256 (the library's SHA-224/256 context, always started as SHA-256)

CryptoCore::SHA256Context::SHA256Context() : ctx(new_state<mbedtls_sha256_context, mbedtls_sha256_init>()) {}

CryptoCore::SHA256Context::~SHA256Context() {
    delete_state<mbedtls_sha256_context, mbedtls_sha256_free>(ctx);
}

Error CryptoCore::SHA256Context::start() {
    if (!ctx) return FAILED;
    return result(mbedtls_sha256_starts_ret(static_cast<mbedtls_sha256_context*>(ctx), 0));
}

Error CryptoCore::SHA256Context::update(const uint8_t* p_src, uint64_t p_len) {
    if (!ctx) return FAILED;
    return result(mbedtls_sha256_update_ret(static_cast<mbedtls_sha256_context*>(ctx), p_src, p_len));
}

Error CryptoCore::SHA256Context::finish(unsigned char r_hash[32]) {
    if (!ctx) return FAILED;
    return result(mbedtls_sha256_finish_ret(static_cast<mbedtls_sha256_context*>(ctx), r_hash));
}

// AES

CryptoCore::AESContext::AESContext() : ctx(new_state<mbedtls_aes_context, mbedtls_aes_init>()) {}

CryptoCore::AESContext::~AESContext() {
    delete_state<mbedtls_aes_context, mbedtls_aes_free>(ctx);
}

Error CryptoCore::AESContext::set_encode_key(const uint8_t* p_key, uint64_t p_bits) {
    // The library takes the bit count as an unsigned int; a wider value must
    // not wrap around into a length it accepts.
    if (!ctx || p_bits > UINT_MAX) return FAILED;
    return result(mbedtls_aes_setkey_enc(static_cast<mbedtls_aes_context*>(ctx), p_key, unsigned(p_bits)));
}

Error CryptoCore::AESContext::set_decode_key(const uint8_t* p_key, uint64_t p_bits) {
    if (!ctx || p_bits > UINT_MAX) return FAILED;
    return result(mbedtls_aes_setkey_dec(static_cast<mbedtls_aes_context*>(ctx), p_key, unsigned(p_bits)));
}

Error CryptoCore::AESContext::encrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]) {
    if (!ctx) return FAILED;
    return result(mbedtls_aes_crypt_ecb(static_cast<mbedtls_aes_context*>(ctx), MBEDTLS_AES_ENCRYPT, p_src, r_dst));
}

Error CryptoCore::AESContext::decrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]) {
    if (!ctx) return FAILED;
    return result(mbedtls_aes_crypt_ecb(static_cast<mbedtls_aes_context*>(ctx), MBEDTLS_AES_DECRYPT, p_src, r_dst));
}

Error CryptoCore::AESContext::encrypt_cbc(uint64_t p_length, uint8_t r_iv[16], const uint8_t* p_src, uint8_t* r_dst) {
    if (!ctx) return FAILED;
    return result(mbedtls_aes_crypt_cbc(static_cast<mbedtls_aes_context*>(ctx), MBEDTLS_AES_ENCRYPT, p_length, r_iv,
                                        p_src, r_dst));
}

Error CryptoCore::AESContext::decrypt_cbc(uint64_t p_length, uint8_t r_iv[16], const uint8_t* p_src, uint8_t* r_dst) {
    if (!ctx) return FAILED;
    return result(mbedtls_aes_crypt_cbc(static_cast<mbedtls_aes_context*>(ctx), MBEDTLS_AES_DECRYPT, p_length, r_iv,
                                        p_src, r_dst));
}

// One-shot operations. Callers never pass negative lengths.

Error CryptoCore::md5(const uint8_t* p_src, int p_src_len, unsigned char r_hash[16]) {
    return result(mbedtls_md5_ret(p_src, size_t(p_src_len), r_hash));
}

Error CryptoCore::sha1(const uint8_t* p_src, int p_src_len, unsigned char r_hash[20]) {
    return result(mbedtls_sha1_ret(p_src, size_t(p_src_len), r_hash));
}

Error CryptoCore::sha256(const uint8_t* p_src, int p_src_len, unsigned char r_hash[32]) {
    return result(mbedtls_sha256_ret(p_src, size_t(p_src_len), r_hash, 0));
}

Error CryptoCore::b64_encode(uint8_t* r_dst, int p_dst_len, uint64_t* r_len, const uint8_t* p_src, int p_src_len) {
    size_t written = 0;
    int ret = mbedtls_base64_encode(r_dst, size_t(p_dst_len), &written, p_src, size_t(p_src_len));
    *r_len = written;
    return result(ret);
}

Error CryptoCore::b64_decode(uint8_t* r_dst, int p_dst_len, uint64_t* r_len, const uint8_t* p_src, int p_src_len) {
    size_t written = 0;
    int ret = mbedtls_base64_decode(r_dst, size_t(p_dst_len), &written, p_src, size_t(p_src_len));
    *r_len = written;
    return result(ret);
}
