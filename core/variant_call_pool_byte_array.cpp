// The conversions of PoolByteArray (a cut-out copy, text reads, hexadecimal
// text, compression) and PoolStringArray.join. Each reads the receiver under
// a read guard and builds a new array or String; none changes the receiver.

#include "core/io/compression.h"
#include "core/variant_call.h"

namespace variant_call {

namespace {

const PoolVector<uint8_t>& byte_self(Variant& p_self) {
    return receiver<PoolVector<uint8_t>>(p_self);
}

void pool_byte_subarray(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const int from = *p_args[0];
    const int to = *p_args[1];
    r_ret = byte_self(p_self).subarray(from, to);
}

// One character per byte up to the first zero, bytes above 0x7F read as
// signed 8-bit numbers, as 8-bit text always is.
void pool_byte_get_string_from_ascii(Variant& r_ret, Variant& p_self, const Variant**) {
    const PoolVector<uint8_t>& bytes = byte_self(p_self);
    const int size = bytes.size();
    String text;
    if (size > 0) {
        CharString chars;
        chars.resize(size + 1);
        PoolVector<uint8_t>::Read r = bytes.read();
        memcpy(chars.ptrw(), r.ptr(), size_t(size));
        chars.ptrw()[size] = 0;
        text = String(chars.get_data());
    }
    r_ret = text;
}

void pool_byte_get_string_from_utf8(Variant& r_ret, Variant& p_self, const Variant**) {
    const PoolVector<uint8_t>& bytes = byte_self(p_self);
    const int size = bytes.size();
    String text;
    if (size > 0) {
        PoolVector<uint8_t>::Read r = bytes.read();
        // Malformed text gives the empty String; the decoder has said why.
        if (text.parse_utf8(reinterpret_cast<const char*>(r.ptr()), size)) text = String();
    }
    r_ret = text;
}

void pool_byte_hex_encode(Variant& r_ret, Variant& p_self, const Variant**) {
    const PoolVector<uint8_t>& bytes = byte_self(p_self);
    const int size = bytes.size();
    String text;
    if (size > 0) {
        PoolVector<uint8_t>::Read r = bytes.read();
        text = String::hex_encode_buffer(r.ptr(), size);
    }
    r_ret = text;
}

void pool_byte_compress(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const PoolVector<uint8_t>& bytes = byte_self(p_self);
    const Compression::Mode mode = Compression::Mode(p_args[0]->operator int());
    const int size = bytes.size();
    PoolVector<uint8_t> out;
    if (size > 0) {
        const int bound = Compression::get_max_compressed_buffer_size(size, mode);
        PoolVector<uint8_t>::Read r = bytes.read();
        if (out.resize(bound) == OK) {
            int written;
            {
                PoolVector<uint8_t>::Write w = out.write();
                written = Compression::compress(w.ptr(), r.ptr(), size, mode);
            }
            out.resize(written < 0 ? 0 : written);
        } else if (uint32_t(mode) > uint32_t(Compression::MODE_GZIP)) {
            // The service reports a mode it does not know; it writes nothing then.
            uint8_t unused = 0;
            Compression::compress(&unused, r.ptr(), size, mode);
        }
    }
    r_ret = out;
}

// Named as the scripts' reports show the method.
void _call_PoolByteArray_decompress(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const PoolVector<uint8_t>& bytes = byte_self(p_self);
    const int buffer_size = *p_args[0];
    const Compression::Mode mode = Compression::Mode(p_args[1]->operator int());
    PoolVector<uint8_t> out;
    r_ret = out;
    if (buffer_size <= 0) ERR_FAIL_MSG("Decompression buffer size must be greater than zero.");
    const int size = bytes.size();
    if (size == 0) ERR_FAIL_MSG("Compressed buffer size must be greater than zero.");
    if (out.resize(buffer_size) != OK) return;
    int produced;
    {
        PoolVector<uint8_t>::Read r = bytes.read();
        PoolVector<uint8_t>::Write w = out.write();
        produced = Compression::decompress(w.ptr(), buffer_size, r.ptr(), size, mode);
    }
    out.resize(produced < 0 ? 0 : produced);
    r_ret = out;
}

void _call_PoolByteArray_decompress_dynamic(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const PoolVector<uint8_t>& bytes = byte_self(p_self);
    const int max_output_size = *p_args[0];
    const Compression::Mode mode = Compression::Mode(p_args[1]->operator int());
    PoolVector<uint8_t> out;
    int result;
    {
        PoolVector<uint8_t>::Read r = bytes.read();
        result = Compression::decompress_dynamic(&out, max_output_size, r.ptr(), bytes.size(), mode);
    }
    if (result != OK) {
        out.resize(0);
        r_ret = out;
        ERR_FAIL_MSG("Decompression failed.");
    }
    r_ret = out;
}

void pool_string_join(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const String delimiter = *p_args[0];
    r_ret = receiver<PoolVector<String>>(p_self).join(delimiter);
}

} // namespace

void register_pool_byte_array_methods() {
    using V = Variant;
    MethodTable bytes(V::POOL_BYTE_ARRAY);
    bytes.add("subarray", pool_byte_subarray, V::POOL_BYTE_ARRAY, {{"from", V::INT}, {"to", V::INT}});
    bytes.add("get_string_from_ascii", pool_byte_get_string_from_ascii, V::STRING);
    bytes.add("get_string_from_utf8", pool_byte_get_string_from_utf8, V::STRING);
    bytes.add("hex_encode", pool_byte_hex_encode, V::STRING);
    bytes.add("compress", pool_byte_compress, V::POOL_BYTE_ARRAY, {{"compression_mode", V::INT}}, varray(0));
    bytes.add("decompress", _call_PoolByteArray_decompress, V::POOL_BYTE_ARRAY,
              {{"buffer_size", V::INT}, {"compression_mode", V::INT}}, varray(0));
    bytes.add("decompress_dynamic", _call_PoolByteArray_decompress_dynamic, V::POOL_BYTE_ARRAY,
              {{"max_output_size", V::INT}, {"compression_mode", V::INT}}, varray(0));

    MethodTable strings(V::POOL_STRING_ARRAY);
    strings.add("join", pool_string_join, V::STRING, {{"delimiter", V::STRING}});
}

} // namespace variant_call
