// The binary MO form of a gettext catalogue: a header, then two tables of
// (length, offset) pairs, one for the source strings and one for their
// translations, every word little-endian. Nothing in the file is trusted:
// every table and string must lie inside the file.

#include "core/io/translation_loader_po.h"
#include "core/translation.h"

namespace {

// The fixed part: magic, revision halves, string count, two table offsets.
constexpr uint64_t MO_HEADER_SIZE = 20;
constexpr uint64_t MO_TABLE_ENTRY_SIZE = 8;
// A source string holds its context before this byte and the msgid after it.
constexpr uint8_t MO_CONTEXT_SEPARATOR = 0x04;

struct MoBytes {
    const uint8_t* data;
    uint64_t size;

    uint32_t u32(uint64_t p_at) const {
        return uint32_t(data[p_at]) | uint32_t(data[p_at + 1]) << 8 | uint32_t(data[p_at + 2]) << 16 |
               uint32_t(data[p_at + 3]) << 24;
    }
    uint16_t u16(uint64_t p_at) const { return uint16_t(data[p_at] | data[p_at + 1] << 8); }
    bool holds(uint64_t p_offset, uint64_t p_length) const { return p_offset <= size && p_length <= size - p_offset; }
};

// One string of a table: its bytes up to the first zero byte.
struct MoString {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0; // up to the first zero byte
};

bool mo_string_at(const MoBytes& p_file, uint64_t p_table, uint32_t p_index, MoString& r_string) {
    const uint64_t entry = p_table + MO_TABLE_ENTRY_SIZE * p_index;
    const uint32_t length = p_file.u32(entry);
    const uint32_t offset = p_file.u32(entry + 4);
    if (!p_file.holds(offset, length)) return false;
    r_string.bytes = p_file.data + offset;
    uint32_t n = 0;
    while (n < length && r_string.bytes[n] != 0) n++;
    r_string.length = n;
    return true;
}

String mo_utf8(const uint8_t* p_bytes, int p_length) {
    String s;
    s.parse_utf8(reinterpret_cast<const char*>(p_bytes), p_length);
    return s;
}

} // namespace

Error TranslationLoaderPO::_read_mo(const Vector<uint8_t>& p_bytes, const String& p_path, Translation* r_translation,
                                   String& r_header) {
    const MoBytes file{p_bytes.ptr(), uint64_t(p_bytes.size())};
    ERR_FAIL_COND_V_MSG(file.size < MO_HEADER_SIZE, ERR_FILE_CORRUPT,
                        "Corrupt MO file " + p_path + ": the header is cut short.");
    const uint16_t version_major = file.u16(4);
    const uint16_t version_minor = file.u16(6);
    ERR_FAIL_COND_V_MSG(version_major > 1, ERR_FILE_CORRUPT,
                        vformat("Unsupported MO file %s, version %d.%d.", p_path, version_major, version_minor));

    const uint32_t count = file.u32(8);
    const uint64_t source_table = file.u32(12);
    const uint64_t translated_table = file.u32(16);
    const uint64_t table_size = MO_TABLE_ENTRY_SIZE * count;
    ERR_FAIL_COND_V_MSG(!file.holds(source_table, table_size) || !file.holds(translated_table, table_size),
                        ERR_FILE_CORRUPT,
                        "Corrupt MO file " + p_path + ": " + itos(count) + " strings do not fit its tables.");

    for (uint32_t i = 0; i < count; i++) {
        MoString source, translated;
        ERR_FAIL_COND_V_MSG(!mo_string_at(file, source_table, i, source) ||
                                !mo_string_at(file, translated_table, i, translated),
                            ERR_FILE_CORRUPT,
                            "Corrupt MO file " + p_path + ": string " + itos(i) + " lies outside the file.");

        // The last separator before the msgid's end splits off the context.
        uint32_t id_start = 0;
        for (uint32_t k = 0; k < source.length; k++) {
            if (source.bytes[k] == MO_CONTEXT_SEPARATOR) id_start = k + 1;
        }
        const String msg_id = mo_utf8(source.bytes + id_start, int(source.length - id_start));
        const String context = id_start ? mo_utf8(source.bytes, int(id_start - 1)) : String();
        const String msg_str = mo_utf8(translated.bytes, int(translated.length));
        if (msg_id.empty()) {
            r_header = msg_str;
        } else {
            r_translation->add_context_message(msg_id, msg_str, context);
        }
    }
    return OK;
}
