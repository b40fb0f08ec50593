// The built-in methods of String: every row forwards to the String
// operation of the same name, except the few that compute their result
// (length, empty, the byte exports) or fix an argument of the operation.

#include "core/pool_vector.h"
#include "core/variant_call.h"

namespace variant_call {

namespace {

const String& string_self(Variant& p_self) { return receiver<String>(p_self); }

// A byte array holding p_count bytes from p_bytes; empty when the pool has no
// record left for it (the resize reports that), so nothing is copied into a
// buffer that was never made.
PoolByteArray string_bytes(const void* p_bytes, int p_count) {
    PoolByteArray bytes;
    if (p_count <= 0) return bytes;
    if (bytes.resize(p_count) != OK || bytes.size() != p_count) return PoolByteArray();
    PoolByteArray::Write w = bytes.write();
    if (!w.ptr()) return PoolByteArray();
    memcpy(w.ptr(), p_bytes, size_t(p_count));
    return bytes;
}

void string_length(Variant& r_ret, Variant& p_self, const Variant**) {
    VariantPayload::set_int(r_ret, string_self(p_self).length());
}

void string_empty(Variant& r_ret, Variant& p_self, const Variant**) { r_ret = string_self(p_self).empty(); }

void string_xml_escape(Variant& r_ret, Variant& p_self, const Variant**) {
    r_ret = string_self(p_self).xml_escape(false);
}

void string_hex_to_int(Variant& r_ret, Variant& p_self, const Variant**) {
    r_ret = string_self(p_self).hex_to_int64(true);
}

void string_to_ascii(Variant& r_ret, Variant& p_self, const Variant**) {
    const String& s = string_self(p_self);
    if (s.empty()) {
        r_ret = PoolByteArray();
        return;
    }
    const CharString cs = s.ascii();
    r_ret = string_bytes(cs.get_data(), cs.length());
}

void string_to_utf8(Variant& r_ret, Variant& p_self, const Variant**) {
    const String& s = string_self(p_self);
    if (s.empty()) {
        r_ret = PoolByteArray();
        return;
    }
    const CharString cs = s.utf8();
    r_ret = string_bytes(cs.get_data(), cs.length());
}

// Each character as it lies in memory: four bytes, least significant first.
void string_to_wchar(Variant& r_ret, Variant& p_self, const Variant**) {
    const String& s = string_self(p_self);
    if (s.empty()) {
        r_ret = PoolByteArray();
        return;
    }
    r_ret = string_bytes(s.ptr(), s.length() * int(sizeof(CharType)));
}

} // namespace

void register_string_methods() {
    using V = Variant;
    MethodTable m(V::STRING);

    m.add("casecmp_to", bind<&String::casecmp_to>, V::INT, {{"to", V::STRING}});
    m.add("nocasecmp_to", bind<&String::nocasecmp_to>, V::INT, {{"to", V::STRING}});
    m.add("naturalnocasecmp_to", bind<&String::naturalnocasecmp_to>, V::INT, {{"to", V::STRING}});
    m.add("length", string_length, V::INT);
    m.add("substr", bind<&String::substr>, V::STRING, {{"from", V::INT}, {"len", V::INT}}, varray(-1));
    m.add("get_slice", bind<&String::get_slice>, V::STRING, {{"delimiter", V::STRING}, {"slice", V::INT}});
    m.add("find", bind<overload<const String&, int>(&String::find)>, V::INT, {{"what", V::STRING}, {"from", V::INT}},
          varray(0));
    m.add("count", bind<&String::count>, V::INT, {{"what", V::STRING}, {"from", V::INT}, {"to", V::INT}},
          varray(0, 0));
    m.add("countn", bind<&String::countn>, V::INT, {{"what", V::STRING}, {"from", V::INT}, {"to", V::INT}},
          varray(0, 0));
    m.add("find_last", bind<&String::find_last>, V::INT, {{"what", V::STRING}});
    m.add("findn", bind<&String::findn>, V::INT, {{"what", V::STRING}, {"from", V::INT}}, varray(0));
    m.add("rfind", bind<&String::rfind>, V::INT, {{"what", V::STRING}, {"from", V::INT}}, varray(-1));
    m.add("rfindn", bind<&String::rfindn>, V::INT, {{"what", V::STRING}, {"from", V::INT}}, varray(-1));
    m.add("match", bind<&String::match>, V::BOOL, {{"expr", V::STRING}});
    m.add("matchn", bind<&String::matchn>, V::BOOL, {{"expr", V::STRING}});
    m.add("begins_with", bind<overload<const String&>(&String::begins_with)>, V::BOOL, {{"text", V::STRING}});
    m.add("ends_with", bind<&String::ends_with>, V::BOOL, {{"text", V::STRING}});
    m.add("is_subsequence_of", bind<&String::is_subsequence_of>, V::BOOL, {{"text", V::STRING}});
    m.add("is_subsequence_ofi", bind<&String::is_subsequence_ofi>, V::BOOL, {{"text", V::STRING}});
    m.add("bigrams", bind<&String::bigrams>, V::POOL_STRING_ARRAY);
    m.add("similarity", bind<&String::similarity>, V::REAL, {{"text", V::STRING}});

    m.add("format", bind<&String::format>, V::STRING, {{"values", V::NIL}, {"placeholder", V::STRING}},
          varray("{_}"));
    m.add("replace", bind<overload<const String&, const String&>(&String::replace)>, V::STRING,
          {{"what", V::STRING}, {"forwhat", V::STRING}});
    m.add("replacen", bind<&String::replacen>, V::STRING, {{"what", V::STRING}, {"forwhat", V::STRING}});
    m.add("repeat", bind<&String::repeat>, V::STRING, {{"count", V::INT}});
    m.add("insert", bind<&String::insert>, V::STRING, {{"position", V::INT}, {"what", V::STRING}});
    m.add("capitalize", bind<&String::capitalize>, V::STRING);
    m.add("split", bind<&String::split>, V::POOL_STRING_ARRAY,
          {{"delimiter", V::STRING}, {"allow_empty", V::BOOL}, {"maxsplit", V::INT}}, varray(true, 0));
    m.add("rsplit", bind<&String::rsplit>, V::POOL_STRING_ARRAY,
          {{"delimiter", V::STRING}, {"allow_empty", V::BOOL}, {"maxsplit", V::INT}}, varray(true, 0));
    m.add("split_floats", bind<&String::split_floats>, V::POOL_REAL_ARRAY,
          {{"delimiter", V::STRING}, {"allow_empty", V::BOOL}}, varray(true));
    m.add("join", bind<&String::join>, V::STRING, {{"parts", V::POOL_STRING_ARRAY}});

    m.add("to_upper", bind<&String::to_upper>, V::STRING);
    m.add("to_lower", bind<&String::to_lower>, V::STRING);
    m.add("left", bind<&String::left>, V::STRING, {{"position", V::INT}});
    m.add("right", bind<&String::right>, V::STRING, {{"position", V::INT}});
    m.add("strip_edges", bind<&String::strip_edges>, V::STRING, {{"left", V::BOOL}, {"right", V::BOOL}},
          varray(true, true));
    m.add("strip_escapes", bind<&String::strip_escapes>, V::STRING);
    m.add("lstrip", bind<&String::lstrip>, V::STRING, {{"chars", V::STRING}});
    m.add("rstrip", bind<&String::rstrip>, V::STRING, {{"chars", V::STRING}});
    m.add("get_extension", bind<&String::get_extension>, V::STRING);
    m.add("get_basename", bind<&String::get_basename>, V::STRING);
    m.add("plus_file", bind<&String::plus_file>, V::STRING, {{"file", V::STRING}});
    m.add("ord_at", bind<&String::ord_at>, V::INT, {{"at", V::INT}});
    m.add("indent", bind<&String::indent>, V::STRING, {{"prefix", V::STRING}});
    m.add("dedent", bind<&String::dedent>, V::STRING);
    m.add("hash", bind<overload<>(&String::hash)>, V::INT);
    m.add("md5_text", bind<&String::md5_text>, V::STRING);
    m.add("sha1_text", bind<&String::sha1_text>, V::STRING);
    m.add("sha256_text", bind<&String::sha256_text>, V::STRING);
    m.add("md5_buffer", bind<&String::md5_buffer>, V::POOL_BYTE_ARRAY);
    m.add("sha1_buffer", bind<&String::sha1_buffer>, V::POOL_BYTE_ARRAY);
    m.add("sha256_buffer", bind<&String::sha256_buffer>, V::POOL_BYTE_ARRAY);
    m.add("empty", string_empty, V::BOOL);
    m.add("humanize_size", bind<&String::humanize_size>, V::STRING, {{"size", V::INT}});
    m.add("is_abs_path", bind<&String::is_abs_path>, V::BOOL);
    m.add("simplify_path", bind<&String::simplify_path>, V::STRING);
    m.add("is_rel_path", bind<&String::is_rel_path>, V::BOOL);
    m.add("get_base_dir", bind<&String::get_base_dir>, V::STRING);
    m.add("get_file", bind<&String::get_file>, V::STRING);
    m.add("xml_escape", string_xml_escape, V::STRING);
    m.add("xml_unescape", bind<&String::xml_unescape>, V::STRING);
    m.add("http_escape", bind<&String::http_escape>, V::STRING);
    m.add("http_unescape", bind<&String::http_unescape>, V::STRING);
    m.add("c_escape", bind<&String::c_escape>, V::STRING);
    m.add("c_unescape", bind<&String::c_unescape>, V::STRING);
    m.add("json_escape", bind<&String::json_escape>, V::STRING);
    m.add("percent_encode", bind<&String::percent_encode>, V::STRING);
    m.add("percent_decode", bind<&String::percent_decode>, V::STRING);
    m.add("validate_node_name", bind<&String::validate_node_name>, V::STRING);

    m.add("is_valid_identifier", bind<&String::is_valid_identifier>, V::BOOL);
    m.add("is_valid_integer", bind<&String::is_valid_integer>, V::BOOL);
    m.add("is_valid_float", bind<&String::is_valid_float>, V::BOOL);
    m.add("is_valid_hex_number", bind<&String::is_valid_hex_number>, V::BOOL, {{"with_prefix", V::BOOL}},
          varray(false));
    m.add("is_valid_html_color", bind<&String::is_valid_html_color>, V::BOOL);
    m.add("is_valid_ip_address", bind<&String::is_valid_ip_address>, V::BOOL);
    m.add("is_valid_filename", bind<&String::is_valid_filename>, V::BOOL);
    m.add("to_int", bind<&String::to_int64>, V::INT);
    m.add("to_float", bind<overload<>(&String::to_float)>, V::REAL);
    m.add("hex_to_int", string_hex_to_int, V::INT);
    m.add("pad_decimals", bind<&String::pad_decimals>, V::STRING, {{"digits", V::INT}});
    m.add("pad_zeros", bind<&String::pad_zeros>, V::STRING, {{"digits", V::INT}});
    m.add("trim_prefix", bind<&String::trim_prefix>, V::STRING, {{"prefix", V::STRING}});
    m.add("trim_suffix", bind<&String::trim_suffix>, V::STRING, {{"suffix", V::STRING}});

    m.add("to_ascii", string_to_ascii, V::POOL_BYTE_ARRAY);
    m.add("to_utf8", string_to_utf8, V::POOL_BYTE_ARRAY);
    m.add("to_wchar", string_to_wchar, V::POOL_BYTE_ARRAY);
    // Changes the receiver in place and gives nothing, though registered const.
    m.add("erase", bind<&String::erase>, NOTHING, {{"position", V::INT}, {"chars", V::INT}});
}

} // namespace variant_call
