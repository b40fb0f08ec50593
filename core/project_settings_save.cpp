// Writing the settings files. What is written is chosen and grouped by
// section first; each form is then built whole in memory and saved through
// the file layer's safe save, which puts the new file in place only when
// every byte and the close succeeded, so a failed save keeps the old file.

#include "core/error_macros.h"
#include "core/io/marshalls.h"
#include "core/os/file_access.h"
#include "core/project_settings.h"
#include "core/variant_writer.h"

namespace {

// A plain section name is written as it is; any other in quotes, with the
// characters that would end the bracketed line escaped, so that it reads
// back unchanged.
String settings_section_text(const String& p_name) {
    String encoded = p_name.property_name_encode();
    if (encoded == p_name) return encoded;
    return encoded.replace("]", "\\u005d").replace("\n", "\\n").replace("\r", "\\r");
}

Error save_settings_file(const String& p_path, const uint8_t* p_data, int p_size) {
    Error err = OK;
    FileAccess* file = FileAccess::open(p_path, FileAccess::WRITE_SAFE, &err);
    if (!file) return err == OK ? ERR_FILE_CANT_OPEN : err;
    file->store_buffer(p_data, uint64_t(p_size));
    // The close is where the safe save learns whether the new file took
    // the old one's place; the file layer has reported a failure.
    file->close();
    err = file->get_error();
    memdelete(file);
    return err == OK || err == ERR_FILE_EOF ? OK : ERR_FILE_CANT_WRITE;
}

void append_settings_u32(Vector<uint8_t>& r_out, uint32_t p_value) {
    uint8_t bytes[4];
    encode_uint32(p_value, bytes);
    for (uint8_t b : bytes) r_out.push_back(b);
}

void append_settings_bytes(Vector<uint8_t>& r_out, const uint8_t* p_data, int p_size) {
    int at = r_out.size();
    r_out.resize(at + p_size);
    if (p_size > 0) memcpy(r_out.ptrw() + at, p_data, size_t(p_size));
}

} // namespace

Variant ProjectSettings::_value_to_save(const String& p_key, const Map<String, Variant>& p_custom) const {
    const Map<String, Variant>::Element* C = p_custom.find(p_key);
    return C ? C->get() : get(StringName(p_key));
}

Error ProjectSettings::save_custom(const String& p_path, const Map<String, Variant>& p_custom,
                                   const Vector<String>& p_custom_features, bool p_merge_with_current) {
    ERR_FAIL_COND_V_MSG(p_path == "", ERR_INVALID_PARAMETER, "Project settings save path cannot be empty.");

    const bool text_form = p_path.ends_with(".orvik") || p_path.ends_with("override.cfg");
    const bool binary_form = p_path.ends_with(".binary");
    if (!text_form && !binary_form) {
        ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, "Unknown config file format: " + p_path + ".");
    }

    Set<_VCSort> ordered;
    if (p_merge_with_current) {
        MutexGuard guard(lock);
        for (const StringName* K = props.next(nullptr); K; K = props.next(K)) {
            const VariantContainer& v = *props.getptr(*K);
            if (v.hide_from_editor) continue;
            const String key = *K;
            if (p_custom.has(key)) continue;
            // Values left at their default stay out of the file.
            if (v.value == v.initial_value) continue;
            _VCSort vc;
            vc.name = key;
            vc.order = v.order;
            ordered.insert(vc);
        }
    }
    for (const Map<String, Variant>::Element* E = p_custom.front(); E; E = E->next()) {
        _VCSort vc;
        vc.name = E->key();
        const VariantContainer* stored = props.getptr(StringName(vc.name));
        vc.order = stored ? stored->order : NO_ORDER_YET;
        ordered.insert(vc);
    }

    Map<String, List<String>> sections;
    for (const Set<_VCSort>::Element* E = ordered.front(); E; E = E->next()) {
        const String& key = E->get().name;
        const int slash = key.find("/");
        if (slash == -1) {
            sections[String()].push_back(key);
        } else {
            sections[key.substr(0, slash)].push_back(key.substr(slash + 1, key.length()));
        }
    }

    String features;
    for (int i = 0; i < p_custom_features.size(); i++) {
        if (i > 0) features += ",";
        features += p_custom_features[i].strip_edges().replace("\"", "");
    }

    if (text_form) return _save_settings_text(p_path, sections, p_custom, features);
    return _save_settings_binary(p_path, sections, p_custom, features);
}

Error ProjectSettings::_save_settings_text(const String& p_path, const Map<String, List<String>>& p_sections,
                                           const Map<String, Variant>& p_custom, const String& p_custom_features) {
    String text = "; Engine configuration file.\n"
                  "; It's best edited using the editor UI and not directly,\n"
                  "; since the parameters that go here are not all obvious.\n"
                  ";\n"
                  "; Format:\n"
                  ";   [section] ; section goes between []\n"
                  ";   param=value ; assign values to parameters\n"
                  "\n";
    text += "config_version=" + itos(CONFIG_VERSION) + "\n";
    if (!p_custom_features.empty()) {
        String quoted;
        VariantWriter::write_to_string(p_custom_features, quoted);
        text += "custom_features=" + quoted + "\n";
    }
    text += "\n";

    bool first = true;
    for (const Map<String, List<String>>::Element* E = p_sections.front(); E; E = E->next()) {
        if (!first) text += "\n";
        first = false;
        const String& section = E->key();
        if (!section.empty()) text += "[" + settings_section_text(section) + "]\n\n";
        for (const List<String>::Element* K = E->get().front(); K; K = K->next()) {
            const String& local = K->get();
            const String key = section.empty() ? local : section + "/" + local;
            String value_text;
            Error err = VariantWriter::write_to_string(_value_to_save(key, p_custom), value_text);
            ERR_FAIL_COND_V_MSG(err != OK, err, "Couldn't write the value of '" + key + "'.");
            text += local.property_name_encode() + "=" + value_text + "\n";
        }
    }

    const CharString utf8 = text.utf8();
    Error err = save_settings_file(p_path, reinterpret_cast<const uint8_t*>(utf8.get_data()), utf8.length());
    ERR_FAIL_COND_V_MSG(err != OK, err, "Couldn't save project.orvik - " + p_path + ".");
    return OK;
}

Error ProjectSettings::_save_settings_binary(const String& p_path, const Map<String, List<String>>& p_sections,
                                             const Map<String, Variant>& p_custom,
                                             const String& p_custom_features) {
    uint32_t count = 0;
    for (const Map<String, List<String>>::Element* E = p_sections.front(); E; E = E->next()) {
        count += uint32_t(E->get().size());
    }
    if (!p_custom_features.empty()) count++;

    Vector<uint8_t> out;
    append_settings_bytes(out, reinterpret_cast<const uint8_t*>("ECFG"), 4);
    append_settings_u32(out, count);

    Vector<uint8_t> encoded;
    // One entry: the key as a length-prefixed UTF-8 text, then the value's
    // length and its encoding.
    auto append_entry = [&](const String& p_key, const Variant& p_value, bool p_full_objects) -> Error {
        int len = 0;
        Error err = encode_variant(p_value, nullptr, len, p_full_objects);
        if (err != OK) return err;
        encoded.resize(len);
        err = encode_variant(p_value, encoded.ptrw(), len, p_full_objects);
        if (err != OK) return err;
        const CharString key = p_key.utf8();
        append_settings_u32(out, uint32_t(key.length()));
        append_settings_bytes(out, reinterpret_cast<const uint8_t*>(key.get_data()), key.length());
        append_settings_u32(out, uint32_t(len));
        append_settings_bytes(out, encoded.ptr(), len);
        return OK;
    };

    if (!p_custom_features.empty()) {
        Error err = append_entry("_custom_features", p_custom_features, false);
        if (err != OK) {
            ERR_FAIL_V(err);
        }
    }
    for (const Map<String, List<String>>::Element* E = p_sections.front(); E; E = E->next()) {
        const String& section = E->key();
        for (const List<String>::Element* K = E->get().front(); K; K = K->next()) {
            const String key = section.empty() ? K->get() : section + "/" + K->get();
            Error err = append_entry(key, _value_to_save(key, p_custom), true);
            ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Error when trying to encode Variant.");
        }
    }

    Error err = save_settings_file(p_path, out.ptr(), out.size());
    ERR_FAIL_COND_V_MSG(err != OK, err, "Couldn't save project.binary at " + p_path + ".");
    return OK;
}

Error ProjectSettings::save() {
    return save_custom(get_resource_path().plus_file("project.orvik"));
}

Error ProjectSettings::_save_custom_bnd(const String& p_file) {
    return save_custom(p_file);
}
