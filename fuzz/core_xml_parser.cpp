// Markup from outside: the parser never fails on it, always ends, and every
// query on every node stays inside the data.

#include <cstddef>
#include <cstdint>

#include "core/io/xml_parser.h"
#include "core/string_name.h"
#include "silent_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(4096);
        StringName::setup();
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    static PrintOutput quiet{silent, silent, silent_error, nullptr};
    _set_print_output(&quiet);
    Vector<uint8_t> bytes;
    bytes.resize(int(size > 0x7FFFFFF ? 0x7FFFFFF : size));
    for (int i = 0; i < bytes.size(); i++) bytes.ptrw()[i] = data[i];
    Ref<XMLParser> parser;
    parser.instance();
    parser->open_buffer(bytes);
    // Every read moves forward at least one byte, so the data bounds the loop.
    uint64_t reads = 0;
    uint64_t last_offset = 0;
    while (parser->read() == OK) {
        if (reads++ > size) __builtin_trap();
        if (reads > 1 && parser->get_node_offset() < last_offset) __builtin_trap();
        last_offset = parser->get_node_offset();
        for (int i = 0; i < parser->get_attribute_count(); i++) {
            (void)parser->get_attribute_value_safe(parser->get_attribute_name(i));
        }
        if (parser->get_node_type() == XMLParser::NODE_ELEMENT && (reads & 7) == 0) parser->skip_section();
    }
    if (parser->seek(size / 2) == OK) (void)parser->get_node_offset();
    _set_print_output(nullptr);
    return 0;
}
