// The built-ins that turn values into text or bytes and back, and load.

#include "core/io/marshalls.h"
#include "core/io/resource_loader.h"
#include "core/pool_vector.h"
#include "core/translation.h"
#include "core/variant_parser.h"
#include "core/variant_writer.h"
#include "modules/ovscript/ovscript_functions_call.h"

namespace {

using ovscript_builtins::check_count;
using ovscript_builtins::check_type;
using ovscript_builtins::fail_argument;

// The shared checks of var2bytes and bytes2var: one or two arguments, the
// second a bool.
bool ovserialize_check_flag(const Variant** p_args, int p_arg_count, Variant& r_ret, Variant::CallError& r_error) {
    if (!check_count(p_arg_count, 1, 2, r_ret, r_error)) return false;
    if (p_arg_count == 2 && !check_type(p_args, 1, Variant::BOOL, Variant::BOOL, r_ret, r_error)) return false;
    return true;
}

void ovserialize_var2bytes(const Variant** p_args, int p_arg_count, Variant& r_ret, Variant::CallError& r_error) {
    if (!ovserialize_check_flag(p_args, p_arg_count, r_ret, r_error)) return;
    const bool full_objects = p_arg_count == 2 && bool(*p_args[1]);
    const Variant value = *p_args[0];
    int length = 0;
    Error err = encode_variant(value, nullptr, length, full_objects);
    PoolVector<uint8_t> bytes;
    if (err == OK && length > 0) err = bytes.resize(length);
    if (err == OK && length > 0) {
        PoolVector<uint8_t>::Write w = bytes.write();
        err = w.ptr() ? encode_variant(value, w.ptr(), length, full_objects) : ERR_OUT_OF_MEMORY;
    }
    if (err != OK) {
        fail_argument(r_error, 0, Variant::NIL);
        r_ret = "Unexpected error encoding variable to bytes, likely unserializable type found (Object or RID).";
        return;
    }
    r_ret = bytes;
}

void ovserialize_bytes2var(const Variant** p_args, int p_arg_count, Variant& r_ret, Variant::CallError& r_error) {
    if (!ovserialize_check_flag(p_args, p_arg_count, r_ret, r_error)) return;
    if (!check_type(p_args, 0, Variant::POOL_BYTE_ARRAY, Variant::POOL_BYTE_ARRAY, r_ret, r_error)) return;
    const bool allow_objects = p_arg_count == 2 && bool(*p_args[1]);
    const PoolVector<uint8_t> bytes = *p_args[0];
    PoolVector<uint8_t>::Read r = bytes.read();
    Variant value;
    if (decode_variant(value, r.ptr(), bytes.size(), nullptr, allow_objects) != OK) {
        fail_argument(r_error, 0, Variant::POOL_BYTE_ARRAY);
        r_ret = RTR("Not enough bytes for decoding bytes, or invalid format.");
        return;
    }
    r_ret = value;
}

void ovserialize_str2var(const Variant& p_text, Variant& r_ret) {
    // A text that holds no value gives back the text itself.
    VariantParser::StreamString stream(p_text);
    r_ret = p_text;
    String error_text;
    int line = 0;
    VariantParser::parse(&stream, r_ret, error_text, line);
}

} // namespace

void ovscript_builtins::call_serialize(Function p_func, const Variant** p_args, int p_arg_count, Variant& r_ret,
                                       Variant::CallError& r_error) {
    using F = OVScriptFunctions;
    switch (p_func) {
        case F::VAR_TO_STR: {
            String text;
            VariantWriter::write_to_string(*p_args[0], text);
            r_ret = text;
            return;
        }
        case F::STR_TO_VAR:
            if (check_type(p_args, 0, Variant::STRING, Variant::STRING, r_ret, r_error))
                ovserialize_str2var(*p_args[0], r_ret);
            return;
        case F::VAR_TO_BYTES: ovserialize_var2bytes(p_args, p_arg_count, r_ret, r_error); return;
        case F::BYTES_TO_VAR: ovserialize_bytes2var(p_args, p_arg_count, r_ret, r_error); return;
        case F::RESOURCE_LOAD:
            if (check_type(p_args, 0, Variant::STRING, Variant::STRING, r_ret, r_error))
                r_ret = ResourceLoader::load(String(*p_args[0]));
            return;
        default: return;
    }
}
