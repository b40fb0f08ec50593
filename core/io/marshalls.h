#pragma once

// The binary encoding of loose values: a self-describing, little-endian run
// of 4-byte-aligned words, used for binary settings, packets, the debugger
// and the script built-ins that turn values into bytes. Every value starts
// with a header word (type code in bits 0-7, bit 16 a per-type flag); every
// value, nested ones included, takes a multiple of 4 bytes.
//
// Also here: the little-endian byte helpers the binary formats share, and
// EncodedObjectAsID, which stands in for an object that was sent by id.

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/error_list.h"
#include "core/reference.h"
#include "core/ustring.h"
#include "core/variant.h"

static_assert(std::endian::native == std::endian::little,
              "the byte helpers and pool-array copies assume a little-endian host");

// --- Little-endian helpers (return the bytes written) ---------------------------

inline unsigned int encode_uint16(uint16_t p_uint, uint8_t* p_arr) {
    memcpy(p_arr, &p_uint, 2);
    return 2;
}
inline unsigned int encode_uint32(uint32_t p_uint, uint8_t* p_arr) {
    memcpy(p_arr, &p_uint, 4);
    return 4;
}
inline unsigned int encode_uint64(uint64_t p_uint, uint8_t* p_arr) {
    memcpy(p_arr, &p_uint, 8);
    return 8;
}
inline unsigned int encode_float(float p_float, uint8_t* p_arr) {
    memcpy(p_arr, &p_float, 4);
    return 4;
}
inline unsigned int encode_double(double p_double, uint8_t* p_arr) {
    memcpy(p_arr, &p_double, 8);
    return 8;
}

inline uint16_t decode_uint16(const uint8_t* p_arr) {
    uint16_t v;
    memcpy(&v, p_arr, 2);
    return v;
}
inline uint32_t decode_uint32(const uint8_t* p_arr) {
    uint32_t v;
    memcpy(&v, p_arr, 4);
    return v;
}
inline uint64_t decode_uint64(const uint8_t* p_arr) {
    uint64_t v;
    memcpy(&v, p_arr, 8);
    return v;
}
inline float decode_float(const uint8_t* p_arr) {
    float v;
    memcpy(&v, p_arr, 4);
    return v;
}
inline double decode_double(const uint8_t* p_arr) {
    double v;
    memcpy(&v, p_arr, 8);
    return v;
}

// --- The value encoding --------------------------------------------------------

// Header bit 16: a 64-bit payload for int and float, an instance id for Object.
constexpr uint32_t ENCODE_FLAG_64 = 1 << 16;
constexpr uint32_t ENCODE_FLAG_OBJECT_AS_ID = 1 << 16;
constexpr uint32_t ENCODE_TYPE_MASK = 0xFF;

// Writes the encoding of p_variant into r_buffer, or, with a null buffer,
// only measures it. r_len is set to 0 first and to the whole length on
// success. Callers measure, allocate r_len bytes, then encode the unchanged
// value again. p_full_objects false sends objects by instance id.
Error encode_variant(const Variant& p_variant, uint8_t* r_buffer, int& r_len, bool p_full_objects = false,
                     int p_depth = 0);

// Reads one value from the first p_len bytes. r_variant changes only on
// success; *r_len (when given) receives the bytes consumed. Bytes after the
// value are not looked at. A PoolByteArray whose trailing padding is cut off
// still decodes, and *r_len then counts the missing padding too: callers that
// step through a buffer clamp their position to its end.
Error decode_variant(Variant& r_variant, const uint8_t* p_buffer, int p_len, int* r_len = nullptr,
                     bool p_allow_objects = false, int p_depth = 0);

// One string record: u32 UTF-8 length, the bytes, zero padding to 4. With a
// null r_cursor only the length is added to r_len; otherwise the record is
// written there and the cursor moves past it.
void _encode_string(const String& p_string, uint8_t*& r_cursor, int& r_len);
// Reads one string record, moving p_cursor and shrinking p_len past it; adds
// the record's length to *r_len when given.
Error _decode_string(const uint8_t*& p_cursor, int& p_len, int* r_len, String& r_string);

// What a decoded object sent by instance id becomes.
class EncodedObjectAsID : public Reference {
    ORVCLASS(EncodedObjectAsID, Reference);

    uint64_t id = 0;

protected:
    static void _bind_methods();

public:
    void set_object_id(uint64_t p_id) { id = p_id; }
    uint64_t get_object_id() const { return id; }

    EncodedObjectAsID() = default;
};
