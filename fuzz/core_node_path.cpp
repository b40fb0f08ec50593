// Node path text from outside (scene files, scripts): parsing must never
// crash, and a parsed path must survive a round trip through its text form.

#include <cstddef>
#include <cstdint>

#include "core/node_path.h"
#include "core/string_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        StringName::setup();
        return true;
    }();
    (void)ready;

    String text = String::utf8(reinterpret_cast<const char*>(data), int(size));
    NodePath path(text);
    if (path.is_empty()) return 0;

    NodePath again{String(path)};
    if (again != path || again.hash() != path.hash()) __builtin_trap();

    NodePath simplified = path.simplified();
    (void)String(simplified);
    (void)path.get_as_property_path();
    (void)path.get_concatenated_subnames();
    NodePath copy = path;
    copy.prepend_period();
    if (NodePath(String(path)) != path) __builtin_trap(); // in-place changes stay with the copy
    if (path.is_absolute()) (void)path.rel_path_to(NodePath("/root/a/b"));
    return 0;
}
