#include "core/bind/core_bind.h"

#include "core/class_db.h"
#include "core/crypto/crypto_core.h"
#include "core/io/marshalls.h"
#include "core/singleton_slot.h"

// --- _Mutex and _Semaphore ------------------------------------------------------------

void _Mutex::_bind_methods() {
    ClassDB::bind_method("lock", &_Mutex::lock);
    ClassDB::bind_method("try_lock", &_Mutex::try_lock);
    ClassDB::bind_method("unlock", &_Mutex::unlock);
}

Error _Semaphore::wait() {
    semaphore.wait();
    return OK;
}

Error _Semaphore::post() {
    semaphore.post();
    return OK;
}

Error _Semaphore::try_wait() {
    return semaphore.try_wait() ? OK : ERR_BUSY;
}

void _Semaphore::_bind_methods() {
    ClassDB::bind_method("wait", &_Semaphore::wait);
    ClassDB::bind_method("post", &_Semaphore::post);
    ClassDB::bind_method("try_wait", &_Semaphore::try_wait);
}

// --- JSONParseResult ----------------------------------------------------------------

void JSONParseResult::_bind_methods() {
    typedef JSONParseResult C;
    ClassDB::bind_method("get_error", &C::get_error);
    ClassDB::bind_method("get_error_string", &C::get_error_string);
    ClassDB::bind_method("get_error_line", &C::get_error_line);
    ClassDB::bind_method("get_result", &C::get_result);
    ClassDB::bind_method("set_error", &C::set_error);
    ClassDB::bind_method("set_error_string", &C::set_error_string);
    ClassDB::bind_method("set_error_line", &C::set_error_line);
    ClassDB::bind_method("set_result", &C::set_result);
    const StringName cls = "JSONParseResult";
    // The code is an integer named by its enum, not an object.
    ClassDB::add_property(cls,
                          PropertyInfo(Variant::INT, "error", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_ENUM_CLASS,
                                       "Error"),
                          "set_error", "get_error");
    ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "error_string"), "set_error_string", "get_error_string");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "error_line"), "set_error_line", "get_error_line");
    ClassDB::add_property(cls,
                          PropertyInfo(Variant::NIL, "result", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_ANY_TYPE),
                          "set_result", "get_result");
}

// --- _Marshalls ---------------------------------------------------------------------

_Marshalls::_Marshalls() {
    singleton_claim(singleton, this);
}

_Marshalls::~_Marshalls() {
    singleton_release(singleton, this);
}

namespace {

// Decodes Base64 text into a buffer of three bytes per four characters plus
// p_extra; each character counts by its low eight bits. False when the text
// is not Base64 or does not fit.
bool marshalls_decode_base64(const String& p_str, int p_extra, PoolVector<uint8_t>& r_buffer, int& r_len) {
    const CharString text = p_str.ascii();
    const int length = text.length();
    r_buffer.resize(length / 4 * 3 + p_extra);
    PoolVector<uint8_t>::Write w = r_buffer.write();
    uint64_t decoded = 0;
    const Error err = CryptoCore::b64_decode(w.ptr(), r_buffer.size(), &decoded,
                                             reinterpret_cast<const uint8_t*>(text.get_data()), length);
    r_len = int(decoded);
    return err == OK;
}

} // namespace

String _Marshalls::variant_to_base64(const Variant& p_var, bool p_full_objects) {
    int len = 0;
    Error err = encode_variant(p_var, nullptr, len, p_full_objects, 0);
    ERR_FAIL_COND_V_MSG(err != OK, "", "Error when trying to encode Variant.");

    PoolVector<uint8_t> buffer;
    buffer.resize(len);
    PoolVector<uint8_t>::Write w = buffer.write();
    err = encode_variant(p_var, w.ptr(), len, p_full_objects, 0);
    ERR_FAIL_COND_V_MSG(err != OK, "", "Error when trying to encode Variant.");

    String ret = CryptoCore::b64_encode_str(w.ptr(), len);
    ERR_FAIL_COND_V(ret == "", ret);
    return ret;
}

Variant _Marshalls::base64_to_variant(const String& p_str, bool p_allow_objects) {
    PoolVector<uint8_t> buffer;
    int len = 0;
    ERR_FAIL_COND_V(!marshalls_decode_base64(p_str, 1, buffer, len), Variant());
    Variant v;
    PoolVector<uint8_t>::Read r = buffer.read();
    Error err = decode_variant(v, r.ptr(), len, nullptr, p_allow_objects, 0);
    ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
    return v;
}

String _Marshalls::raw_to_base64(const PoolVector<uint8_t>& p_arr) {
    PoolVector<uint8_t>::Read r = p_arr.read();
    String ret = CryptoCore::b64_encode_str(r.ptr(), p_arr.size());
    ERR_FAIL_COND_V(ret == "", ret);
    return ret;
}

PoolVector<uint8_t> _Marshalls::base64_to_raw(const String& p_str) {
    PoolVector<uint8_t> buffer;
    int len = 0;
    ERR_FAIL_COND_V(!marshalls_decode_base64(p_str, 1, buffer, len), PoolVector<uint8_t>());
    buffer.resize(len);
    return buffer;
}

String _Marshalls::utf8_to_base64(const String& p_str) {
    const CharString utf8 = p_str.utf8();
    String ret = CryptoCore::b64_encode_str(reinterpret_cast<const uint8_t*>(utf8.get_data()), utf8.length());
    ERR_FAIL_COND_V(ret == "", ret);
    return ret;
}

String _Marshalls::base64_to_utf8(const String& p_str) {
    PoolVector<uint8_t> buffer;
    int len = 0;
    ERR_FAIL_COND_V(!marshalls_decode_base64(p_str, 2, buffer, len), String());
    PoolVector<uint8_t>::Write w = buffer.write();
    w[len] = 0;
    return String::utf8(reinterpret_cast<const char*>(w.ptr()));
}

void _Marshalls::_bind_methods() {
    typedef _Marshalls C;
    ClassDB::bind_method("variant_to_base64", &C::variant_to_base64, false);
    ClassDB::bind_method("base64_to_variant", &C::base64_to_variant, false);
    ClassDB::bind_method("raw_to_base64", &C::raw_to_base64);
    ClassDB::bind_method("base64_to_raw", &C::base64_to_raw);
    ClassDB::bind_method("utf8_to_base64", &C::utf8_to_base64);
    ClassDB::bind_method("base64_to_utf8", &C::base64_to_utf8);
}
