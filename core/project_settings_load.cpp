// Reading the settings files: the text form ("project.orvik",
// "override.cfg") and the binary form ("project.binary"). Both store every
// pair through the generic property write, so a later file overrides the
// values of an earlier one.

#include <cstring>

#include "core/error_macros.h"
#include "core/io/marshalls.h"
#include "core/os/file_access.h"
#include "core/project_settings.h"
#include "core/variant_parser.h"

namespace {

// The binary reader holds the whole file in one buffer indexed by int.
constexpr uint64_t MAX_SETTINGS_FILE_BYTES = 0x7FFFFFFF;

// A section name written in quotes (because it holds characters the plain
// form cannot carry) is read back through the string syntax of values.
String settings_section_name(const String& p_tag_name) {
    if (!p_tag_name.begins_with("\"")) return p_tag_name;
    VariantParser::StreamString stream(p_tag_name);
    VariantParser::Token token;
    int line = 0;
    String error_text;
    if (VariantParser::get_token(&stream, token, line, error_text) != OK) return p_tag_name;
    if (token.kind != VariantParser::TK_STRING) return p_tag_name;
    return token.value;
}

// Skips a UTF-8 byte-order mark that an editor put in front of the text.
void skip_settings_byte_order_mark(FileAccess* p_file) {
    uint8_t mark[3] = {};
    if (p_file->get_buffer(mark, 3) == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) return;
    p_file->seek(0);
}

} // namespace

Error ProjectSettings::_load_settings_text_or_binary(const String& p_text_path, const String& p_bin_path) {
    Error err = _load_settings_binary(p_bin_path);
    if (err == OK) return OK;
    if (err != ERR_FILE_NOT_FOUND) {
        ERR_PRINT("Couldn't load file '" + p_bin_path + "', error code " + itos(err) + ".");
    }

    err = _load_settings_text(p_text_path);
    if (err == OK) return OK;
    if (err != ERR_FILE_NOT_FOUND) {
        ERR_PRINT("Couldn't load file '" + p_text_path + "', error code " + itos(err) + ".");
    }
    return err;
}

Error ProjectSettings::_load_settings_text(const String& p_path) {
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ);
    if (!f) return ERR_FILE_NOT_FOUND;
    FileAccessRef file(f);
    skip_settings_byte_order_mark(f);

    VariantParser::StreamFile stream(f);
    String section;
    int config_version = 0;
    int lines = 0;
    while (true) {
        String assign;
        Variant value;
        VariantParser::Tag next_tag;
        String error_text;
        Error err = VariantParser::parse_tag_assign_eof(&stream, lines, error_text, next_tag, assign, value,
                                                        nullptr, true);
        if (err == ERR_FILE_EOF) {
            file->close();
            _convert_to_last_version(config_version);
            return OK;
        }
        if (err != OK) {
            ERR_PRINT("Error parsing " + p_path + " at line " + itos(lines) + ": " + error_text +
                      " File might be corrupted.");
            return err;
        }

        if (!assign.empty()) {
            if (section.empty() && assign == "config_version") {
                config_version = value;
                if (config_version > CONFIG_VERSION) {
                    file->close();
                    ERR_FAIL_V_MSG(ERR_FILE_CANT_OPEN,
                                   vformat("Can't open project at '%s', its `config_version` (%d) is from a more "
                                           "recent and incompatible version of the engine. Expected config "
                                           "version: %d.",
                                           p_path, config_version, CONFIG_VERSION));
                }
            } else if (section.empty()) {
                set(StringName(assign), value);
            } else {
                set(StringName(section + "/" + assign), value);
            }
        } else if (!next_tag.name.empty()) {
            section = settings_section_name(next_tag.name);
        }
    }
}

Error ProjectSettings::_load_settings_binary(const String& p_path) {
    Error err;
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ, &err);
    if (!f) return err;
    FileAccessRef file(f);

    uint8_t magic[4] = {};
    if (f->get_buffer(magic, 4) != 4 || memcmp(magic, "ECFG", 4) != 0) {
        file->close();
        ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Corrupted header in binary project.binary (not ECFG).");
    }

    // The entries are read in one piece and walked in memory.
    const uint64_t rest_len = f->get_len() - f->get_position();
    ERR_FAIL_COND_V_MSG(rest_len > MAX_SETTINGS_FILE_BYTES, ERR_FILE_CORRUPT,
                        "Binary project settings '" + p_path + "' are too large to be read.");
    Vector<uint8_t> data;
    data.resize(int(rest_len));
    const uint64_t end = f->get_buffer(data.ptrw(), rest_len);
    file->close();
    const uint8_t* bytes = data.ptr();

    // Every count and length is checked against the bytes that remain
    // before it is used: a damaged file stops here instead of reading past
    // its end or looping on what it claims.
    uint64_t pos = 0;
    ERR_FAIL_COND_V_MSG(end - pos < 4, ERR_FILE_CORRUPT,
                        "Corrupted binary project settings '" + p_path + "': the entry count is missing.");
    const uint32_t count = decode_uint32(bytes + pos);
    pos += 4;

    for (uint32_t i = 0; i < count; i++) {
        ERR_FAIL_COND_V_MSG(end - pos < 8, ERR_FILE_CORRUPT,
                            "Corrupted binary project settings '" + p_path + "': it ends before entry " +
                                itos(i) + " of " + itos(count) + ".");
        const uint32_t key_len = decode_uint32(bytes + pos);
        pos += 4;
        ERR_FAIL_COND_V_MSG(uint64_t(key_len) + 4 > end - pos, ERR_FILE_CORRUPT,
                            "Corrupted binary project settings '" + p_path + "': the key of entry " + itos(i) +
                                " runs past the end.");
        String key;
        key.parse_utf8(reinterpret_cast<const char*>(bytes + pos), int(key_len));
        pos += key_len;

        const uint32_t value_len = decode_uint32(bytes + pos);
        pos += 4;
        ERR_FAIL_COND_V_MSG(value_len > end - pos, ERR_FILE_CORRUPT,
                            "Corrupted binary project settings '" + p_path + "': the value of '" + key +
                                "' runs past the end.");
        Variant value;
        err = decode_variant(value, bytes + pos, int(value_len), nullptr, true);
        pos += value_len;
        ERR_CONTINUE_MSG(err != OK, "Error decoding property: " + key + ".");
        set(StringName(key), value);
    }
    return OK;
}

void ProjectSettings::_convert_to_last_version(int p_from_version) {
    if (p_from_version > 3) return;
    // Input actions were plain event arrays before they had a dead zone.
    MutexGuard guard(lock);
    for (const StringName* K = props.next(nullptr); K; K = props.next(K)) {
        Variant& value = props.getptr(*K)->value;
        if (!String(*K).begins_with("input/") || value.get_type() != Variant::ARRAY) continue;
        Dictionary action;
        action["deadzone"] = 0.5;
        action["events"] = Array(value);
        value = action;
    }
}
