#pragma once

// A configuration of named sections holding named keys with values, read
// and written as text: "[section]" headers and "key=value" lines, the values
// in the text syntax of values. Sections and keys keep the order in which
// they were first added; storing null erases a key.

#include "core/error_list.h"
#include "core/list.h"
#include "core/ordered_hash_map.h"
#include "core/reference.h"
#include "core/variant.h"
#include "core/variant_parser.h"

class FileAccess;

class ConfigFile : public Reference {
    ORVCLASS(ConfigFile, Reference);

    OrderedHashMap<String, OrderedHashMap<String, Variant>> values;

    PoolStringArray _get_sections() const;
    PoolStringArray _get_section_keys(const String& p_section) const;
    // Writes the text to the open file, closes and deletes it; any write or
    // close failure is returned.
    Error _internal_save(FileAccess* file);
    // Parses from the open file, closes and deletes it.
    Error _internal_load(const String& p_path, FileAccess* f);
    Error _parse(const String& p_path, VariantParser::Stream* p_stream);
    // The configuration text: headers, an empty line after each, key lines.
    String _text() const;
    // The encrypted forms take either a key or a password.
    Error _load_encrypted(const String& p_path, const Vector<uint8_t>* p_key, const String* p_password);
    Error _save_encrypted(const String& p_path, const Vector<uint8_t>* p_key, const String* p_password);

protected:
    static void _bind_methods();

public:
    void set_value(const String& p_section, const String& p_key, const Variant& p_value);
    Variant get_value(const String& p_section, const String& p_key,
                      const Variant& p_default = Variant()) const;

    bool has_section(const String& p_section) const;
    bool has_section_key(const String& p_section, const String& p_key) const;

    void get_sections(List<String>* r_sections) const;
    void get_section_keys(const String& p_section, List<String>* r_keys) const;

    void erase_section(const String& p_section);
    void erase_section_key(const String& p_section, const String& p_key);

    // Saving writes a sibling temporary file and renames it over the target
    // only when every write and the close succeeded: a failed save leaves
    // the old file as it was and returns the error.
    Error save(const String& p_path);
    Error load(const String& p_path);
    Error parse(const String& p_data);

    // The same text inside an AES-256 encrypted file; the key must be 32 bytes.
    Error load_encrypted(const String& p_path, const Vector<uint8_t>& p_key);
    Error load_encrypted_pass(const String& p_path, const String& p_password);
    Error save_encrypted(const String& p_path, const Vector<uint8_t>& p_key);
    Error save_encrypted_pass(const String& p_path, const String& p_password);

    void clear();

    ConfigFile() = default;
};
