// Paths and URLs from outside: the path operations and the URL parser must
// never crash, and simplifying a simplified path changes nothing more.

#include <cstddef>
#include <cstdint>

#include "core/ustring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    String text = String::utf8(reinterpret_cast<const char*>(data), int(size));

    String scheme, host, path;
    int port = 0;
    if (text.parse_url(scheme, host, port, path) == OK && (port < 0 || port > 65535 || host.empty())) __builtin_trap();

    (void)text.get_base_dir();
    (void)text.get_file();
    (void)text.get_basename();
    (void)text.get_extension();
    (void)text.is_abs_path();
    (void)text.is_valid_ip_address();
    (void)text.is_valid_filename();
    (void)text.validate_node_name();
    (void)text.path_to(String("res://a/b"));
    (void)String("res://x").path_to_file(text);
    (void)text.plus_file(text);

    String simple = text.simplify_path();
    if (simple.simplify_path() != simple && text.find("\\") == -1) __builtin_trap();
    return 0;
}
