#include "core/io/config_file.h"

#include "core/class_db.h"
#include "core/os/file_access.h"
#include "core/variant_writer.h"

PoolStringArray ConfigFile::_get_sections() const {
    PoolStringArray arr;
    for (auto e = values.front(); e; e = e.next()) arr.push_back(e.key());
    return arr;
}

PoolStringArray ConfigFile::_get_section_keys(const String& p_section) const {
    PoolStringArray arr;
    auto section = values.find(p_section);
    ERR_FAIL_COND_V_MSG(!section, arr,
                        vformat("Cannot get keys from nonexistent section \"%s\".", p_section));
    for (auto e = section.get().front(); e; e = e.next()) arr.push_back(e.key());
    return arr;
}

void ConfigFile::set_value(const String& p_section, const String& p_key, const Variant& p_value) {
    if (p_value.get_type() == Variant::NIL) {
        auto section = values.find(p_section);
        if (!section) return;
        section.get().erase(p_key);
        if (section.get().empty()) values.erase(p_section);
        return;
    }
    if (!values.has(p_section)) values.insert(p_section, OrderedHashMap<String, Variant>());
    values[p_section][p_key] = p_value;
}

Variant ConfigFile::get_value(const String& p_section, const String& p_key, const Variant& p_default) const {
    auto section = values.find(p_section);
    if (section) {
        auto key = section.get().find(p_key);
        if (key) return key.get();
    }
    ERR_FAIL_COND_V_MSG(
        p_default.get_type() == Variant::NIL, Variant(),
        vformat("Couldn't find the given section \"%s\" and key \"%s\", and no default was given.", p_section,
                p_key));
    return p_default;
}

bool ConfigFile::has_section(const String& p_section) const {
    return values.has(p_section);
}

bool ConfigFile::has_section_key(const String& p_section, const String& p_key) const {
    auto section = values.find(p_section);
    return section && section.get().has(p_key);
}

void ConfigFile::get_sections(List<String>* r_sections) const {
    for (auto e = values.front(); e; e = e.next()) r_sections->push_back(e.key());
}

void ConfigFile::get_section_keys(const String& p_section, List<String>* r_keys) const {
    auto section = values.find(p_section);
    ERR_FAIL_COND_MSG(!section, vformat("Cannot get keys from nonexistent section \"%s\".", p_section));
    for (auto e = section.get().front(); e; e = e.next()) r_keys->push_back(e.key());
}

void ConfigFile::erase_section(const String& p_section) {
    ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot erase nonexistent section \"%s\".", p_section));
    values.erase(p_section);
}

void ConfigFile::erase_section_key(const String& p_section, const String& p_key) {
    auto section = values.find(p_section);
    ERR_FAIL_COND_MSG(!section,
                      vformat("Cannot erase key \"%s\" from nonexistent section \"%s\".", p_key, p_section));
    ERR_FAIL_COND_MSG(!section.get().has(p_key),
                      vformat("Cannot erase nonexistent key \"%s\" from section \"%s\".", p_key, p_section));
    section.get().erase(p_key);
}

String ConfigFile::_text() const {
    String text;
    for (auto e = values.front(); e; e = e.next()) {
        if (e != values.front()) text += "\n";
        text += "[" + e.key() + "]\n\n";
        for (auto f = e.get().front(); f; f = f.next()) {
            String value;
            VariantWriter::write_to_string(f.get(), value);
            text += f.key().property_name_encode() + "=" + value + "\n";
        }
    }
    return text;
}

Error ConfigFile::_internal_save(FileAccess* file) {
    file->store_string(_text());
    file->close();
    // The close is where a safe save learns whether the new file took the
    // old one's place; either way the object keeps its last error.
    Error err = file->get_error();
    memdelete(file);
    return err == ERR_FILE_EOF ? OK : err;
}

Error ConfigFile::save(const String& p_path) {
    Error err;
    FileAccess* file = FileAccess::open(p_path, FileAccess::WRITE_SAFE, &err);
    if (!file) return err;
    return _internal_save(file);
}

Error ConfigFile::_internal_load(const String& p_path, FileAccess* f) {
    VariantParser::StreamFile stream(f);
    Error err = _parse(p_path, &stream);
    f->close();
    memdelete(f);
    return err;
}

Error ConfigFile::load(const String& p_path) {
    Error err;
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ, &err);
    if (!f) return err;
    return _internal_load(p_path, f);
}

Error ConfigFile::parse(const String& p_data) {
    VariantParser::StreamString stream(p_data);
    return _parse("<string>", &stream);
}

Error ConfigFile::_parse(const String& p_path, VariantParser::Stream* p_stream) {
    String assign;
    Variant value;
    VariantParser::Tag next_tag;
    int lines = 0;
    String error_text;
    String section;
    while (true) {
        assign = String();
        next_tag.fields.clear();
        next_tag.name = String();
        Error err = VariantParser::parse_tag_assign_eof(p_stream, lines, error_text, next_tag, assign, value,
                                                        nullptr, true);
        if (err == ERR_FILE_EOF) return OK;
        if (err != OK) {
            ERR_PRINT(vformat("ConfigFile parse error at %s:%d: %s.", p_path, lines, error_text));
            return err;
        }
        if (!assign.empty()) {
            set_value(section, assign, value);
        } else if (!next_tag.name.empty()) {
            section = next_tag.name;
        }
    }
}

void ConfigFile::clear() {
    values.clear();
}

void ConfigFile::_bind_methods() {
    ClassDB::bind_method("set_value", &ConfigFile::set_value);
    ClassDB::bind_method("get_value", &ConfigFile::get_value, Variant());
    ClassDB::bind_method("has_section", &ConfigFile::has_section);
    ClassDB::bind_method("has_section_key", &ConfigFile::has_section_key);
    ClassDB::bind_method("get_sections", &ConfigFile::_get_sections);
    ClassDB::bind_method("get_section_keys", &ConfigFile::_get_section_keys);
    ClassDB::bind_method("erase_section", &ConfigFile::erase_section);
    ClassDB::bind_method("erase_section_key", &ConfigFile::erase_section_key);
    ClassDB::bind_method("load", &ConfigFile::load);
    ClassDB::bind_method("parse", &ConfigFile::parse);
    ClassDB::bind_method("save", &ConfigFile::save);
    ClassDB::bind_method("load_encrypted", &ConfigFile::load_encrypted);
    ClassDB::bind_method("load_encrypted_pass", &ConfigFile::load_encrypted_pass);
    ClassDB::bind_method("save_encrypted", &ConfigFile::save_encrypted);
    ClassDB::bind_method("save_encrypted_pass", &ConfigFile::save_encrypted_pass);
    ClassDB::bind_method("clear", &ConfigFile::clear);
}
