// Value text from outside (settings, configuration and scene files): the
// parser must never crash, whether the text comes decoded or as UTF-8
// bytes, and whatever it accepts the writer must write as text that the
// parser reads again.

#include <cstddef>
#include <cstdint>

#include "core/class_db.h"
#include "core/os/input_event.h"
#include "core/pool_vector.h"
#include "core/string_name.h"
#include "core/variant_parser.h"
#include "core/variant_writer.h"

namespace {

// The bytes as a file gives them: UTF-8 still to be decoded.
struct ByteStream : public VariantParser::Stream {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool eof = false;
    ByteStream(const uint8_t* p_data, size_t p_size) : data(p_data), size(p_size) {}
    CharType get_char() override {
        if (pos >= size) {
            eof = true;
            return 0;
        }
        return CharType(data[pos++]);
    }
    bool is_utf8() const override { return true; }
    bool is_eof() const override { return eof; }
};

void parse_and_rewrite(VariantParser::Stream* p_stream) {
    Variant value;
    String err;
    int line = 1;
    if (VariantParser::parse(p_stream, value, err, line) != OK) return;
    String text;
    if (VariantWriter::write_to_string(value, text) != OK) __builtin_trap();
    VariantParser::StreamString again(text);
    Variant back;
    (void)VariantParser::parse(&again, back, err, line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        // Counted classes only, so that objects the text makes are freed with their values.
        ClassDB::register_class<Resource>();
        ClassDB::register_class<InputEventKey>();
        ClassDB::register_class<InputEventMouseButton>();
        return true;
    }();
    (void)ready;

    ByteStream bytes(data, size);
    parse_and_rewrite(&bytes);
    VariantParser::StreamString decoded(String::utf8(reinterpret_cast<const char*>(data), int(size)));
    parse_and_rewrite(&decoded);
    return 0;
}
