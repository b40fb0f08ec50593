// String: path, URL and name-checking operations. The engine writes paths
// with "/" but the splitting operations also accept backslashes; the known
// roots are "scheme://", a drive ("C:/" or "C:\"), a network share ("//srv/share/")
// and "/".

#include "core/error_list.h"
#include "core/ustring.h"

#include <cstdint>

const String String::invalid_node_name_characters = ". : @ / \" %";

namespace {

int last_separator(const String& p_path) {
    int slash = p_path.rfind("/");
    int backslash = p_path.rfind("\\");
    return slash > backslash ? slash : backslash;
}

// First "/" from p_from, or else the first backslash from p_from.
int find_separator(const String& p_path, int p_from) {
    int pos = p_path.find("/", p_from);
    return pos >= 0 ? pos : p_path.find("\\", p_from);
}

// A group of an IPv6 address (hex digits with an optional sign) holds a
// value from 0 to 0xFFFF. Read with saturation, so that an overlong group
// from outside is refused without an overflow report.
bool hex_group_fits(const String& p_group) {
    const CharType* s = p_group.ptr();
    const int len = p_group.length();
    int from = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    uint32_t value = 0;
    for (int i = from; i < len; i++) {
        const CharType c = s[i];
        const uint32_t digit = c <= '9' ? uint32_t(c - '0') : uint32_t((c | 0x20) - 'a' + 10);
        value = value * 16 + digit;
        if (value > 0xffff) return false;
    }
    return !(s[0] == '-' && value != 0);
}

// A valid integer (digits with an optional sign) clamped to 32 bits, as
// to_int() gives it, but without reporting the overflow: ports and address
// parts come from outside and an overlong one is simply out of range.
int clamped_decimal(const String& p_number) {
    const CharType* s = p_number.ptr();
    const int len = p_number.length();
    const bool negative = len > 0 && s[0] == '-';
    int from = (len > 0 && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    int64_t value = 0;
    for (int i = from; i < len; i++) {
        value = value * 10 + (s[i] - '0');
        if (value > int64_t(INT32_MAX) + 1) break; // already beyond either bound
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int(value);
}

} // namespace

String String::get_base_dir() const {
    int end = 0;

    // The root part: a scheme, a drive, a network share or "/".
    int pos = find("://");
    if (pos != -1) end = pos + 3;
    if (end == 0) {
        pos = find(":/");
        if (pos == -1) pos = find(":\\");
        if (pos != -1) end = pos + 2;
    }
    if (end == 0 && is_network_share_path()) {
        int server_end = find_separator(*this, 2);
        int share_end = find_separator(*this, server_end == -1 ? 0 : server_end + 1);
        if (share_end != -1) end = share_end + 1;
    }
    if (end == 0 && begins_with("/")) end = 1;

    String rs;
    String base;
    if (end != 0) {
        rs = substr(end, length());
        base = substr(0, end);
    } else {
        rs = *this;
    }

    int sep = last_separator(rs);
    if (sep == -1) return base;
    return base + rs.substr(0, sep);
}

String String::get_file() const {
    int sep = last_separator(*this);
    if (sep == -1) return *this;
    return substr(sep + 1, length());
}

String String::get_basename() const {
    int pos = rfind(".");
    if (pos < 0 || pos < last_separator(*this)) return *this;
    return substr(0, pos);
}

String String::get_extension() const {
    int pos = rfind(".");
    if (pos < 0 || pos < last_separator(*this)) return String();
    return substr(pos + 1, length());
}

String String::plus_file(const String& p_file) const {
    if (empty()) return p_file;
    if (operator[](length() - 1) == '/' || (p_file.size() > 0 && p_file.operator[](0) == '/')) return *this + p_file;
    return *this + "/" + p_file;
}

String String::simplify_path() const {
    String s = *this;
    String drive;
    if (s.begins_with("local://")) {
        drive = "local://";
        s = s.substr(8, s.length());
    } else if (s.begins_with("res://")) {
        drive = "res://";
        s = s.substr(6, s.length());
    } else if (s.begins_with("user://")) {
        drive = "user://";
        s = s.substr(7, s.length());
    } else if (is_network_share_path()) {
        drive = s.substr(0, 2);
        s = s.substr(2, s.length() - 2);
    } else if (s.begins_with("/") || s.begins_with("\\")) {
        drive = s.substr(0, 1);
        s = s.substr(1, s.length() - 1);
    } else {
        int p = s.find(":/");
        if (p == -1) p = s.find(":\\");
        // The first "/" is searched for even when the drive uses a
        // backslash, so a drive written only with backslashes has no drive part.
        if (p != -1 && p < s.find("/")) {
            drive = s.substr(0, p + 2);
            s = s.substr(p + 2, s.length());
        }
    }

    s = s.replace("\\", "/");
    // Each pass at least halves the runs of slashes, so this ends.
    while (true) {
        String compare = s.replace("//", "/");
        if (s == compare) break;
        s = compare;
    }
    Vector<String> dirs = s.split("/", false);

    for (int i = 0; i < dirs.size(); i++) {
        String d = dirs[i];
        if (d == ".") {
            dirs.remove(i);
            i--;
        } else if (d == "..") {
            if (i == 0) {
                dirs.remove(i);
                i--;
            } else {
                dirs.remove(i);
                dirs.remove(i - 1);
                i -= 2;
            }
        }
    }

    s = "";
    for (int i = 0; i < dirs.size(); i++) {
        if (i > 0) s += "/";
        s += dirs[i];
    }
    return drive + s;
}

String String::path_to(const String& p_path) const {
    String src = this->replace("\\", "/");
    String dst = p_path.replace("\\", "/");
    if (!src.ends_with("/")) src += "/";
    if (!dst.ends_with("/")) dst += "/";

    if (src.begins_with("res://") && dst.begins_with("res://")) {
        src = src.replace("res://", "/");
        dst = dst.replace("res://", "/");
    } else if (src.begins_with("user://") && dst.begins_with("user://")) {
        src = src.replace("user://", "/");
        dst = dst.replace("user://", "/");
    } else if (src.begins_with("/") && dst.begins_with("/")) {
        // nothing
    } else {
        // Compare the drive (or first component) of each.
        String src_begin = src.get_slicec('/', 0);
        String dst_begin = dst.get_slicec('/', 0);
        if (src_begin != dst_begin) return p_path; // impossible to do this
        src = src.substr(src_begin.length(), src.length());
        dst = dst.substr(dst_begin.length(), dst.length());
    }

    // Remove the leading and trailing slash and split.
    Vector<String> src_dirs = src.substr(1, src.length() - 2).split("/");
    Vector<String> dst_dirs = dst.substr(1, dst.length() - 2).split("/");

    int common_parent = 0;
    while (common_parent < src_dirs.size() && common_parent < dst_dirs.size() &&
           src_dirs[common_parent] == dst_dirs[common_parent]) {
        common_parent++;
    }

    String dir;
    for (int i = src_dirs.size() - 1; i >= common_parent; i--) dir += "../";
    for (int i = common_parent; i < dst_dirs.size(); i++) dir += dst_dirs[i] + "/";
    if (dir.length() == 0) dir = "./";
    return dir;
}

String String::path_to_file(const String& p_path) const {
    String src = this->replace("\\", "/");
    String dst = p_path.replace("\\", "/");
    String base_dir = dst.get_base_dir();
    String rel = src.path_to(base_dir);
    if (rel == base_dir) return p_path; // different roots
    return rel + dst.get_file();
}

bool String::is_abs_path() const {
    if (length() > 1) {
        return (operator[](0) == '/' || operator[](0) == '\\' || find(":/") != -1 || find(":\\") != -1);
    }
    if (length() == 1) return (operator[](0) == '/' || operator[](0) == '\\');
    return false;
}

bool String::is_rel_path() const {
    return !is_abs_path();
}

bool String::is_resource_file() const {
    return begins_with("res://") && find("::") == -1;
}

bool String::is_network_share_path() const {
    return begins_with("//") || begins_with("\\\\");
}

Error String::parse_url(String& r_scheme, String& r_host, int& r_port, String& r_path) const {
    // Credentials ("user:password@") are dropped.
    String base = *this;
    r_scheme = "";
    r_host = "";
    r_port = 0;
    r_path = "";

    int pos = base.find("://");
    if (pos != -1) {
        r_scheme = base.substr(0, pos + 3).to_lower();
        base = base.substr(pos + 3, base.length() - pos - 3);
    }
    pos = base.find("/");
    if (pos != -1) {
        r_path = base.substr(pos, base.length() - pos);
        base = base.substr(0, pos);
    }
    pos = base.find("@");
    if (pos != -1) base = base.substr(pos + 1, base.length() - pos - 1);

    if (base.begins_with("[")) {
        // An IPv6 literal: [host]:port
        int end = base.rfind("]");
        if (end == -1) return ERR_INVALID_PARAMETER;
        r_host = base.substr(1, end - 1);
        base = base.substr(end + 1, base.length() - end - 1);
    } else {
        if (base.get_slice_count(":") > 2) return ERR_INVALID_PARAMETER;
        pos = base.rfind(":");
        if (pos == -1) {
            r_host = base;
            base = "";
        } else {
            r_host = base.substr(0, pos);
            base = base.substr(pos, base.length() - pos);
        }
    }
    if (r_host.empty()) return ERR_INVALID_PARAMETER;
    r_host = r_host.to_lower();

    if (base.begins_with(":")) {
        base = base.substr(1, base.length() - 1);
        if (!base.is_valid_integer()) return ERR_INVALID_PARAMETER;
        r_port = clamped_decimal(base);
        if (r_port < 1 || r_port > 65535) return ERR_INVALID_PARAMETER;
    }
    return OK;
}

String String::validate_node_name() const {
    Vector<String> chars = String::invalid_node_name_characters.split(" ");
    String name = *this;
    for (int i = 0; i < chars.size(); i++) name = name.replace(chars[i], "");
    return name;
}

bool String::is_valid_filename() const {
    String stripped = strip_edges();
    if (*this != stripped) return false;
    if (stripped.empty()) return false;
    static const char* const forbidden[] = {":", "/", "\\", "?", "*", "\"", "|", "%", "<", ">"};
    for (const char* f : forbidden) {
        if (find(f) != -1) return false;
    }
    return true;
}

bool String::is_valid_ip_address() const {
    if (find(":") >= 0) {
        // IPv6: groups of up to four hex digits; a part that is not hex must
        // itself be an address (an embedded IPv4 tail).
        Vector<String> ip = split(":");
        for (int i = 0; i < ip.size(); i++) {
            String n = ip[i];
            if (n.empty()) continue;
            if (n.is_valid_hex_number(false)) {
                if (!hex_group_fits(n)) return false;
                continue;
            }
            if (!n.is_valid_ip_address()) return false;
        }
    } else {
        Vector<String> ip = split(".");
        if (ip.size() != 4) return false;
        for (int i = 0; i < ip.size(); i++) {
            String n = ip[i];
            if (!n.is_valid_integer()) return false;
            int val = clamped_decimal(n);
            if (val < 0 || val > 255) return false;
        }
    }
    return true;
}
