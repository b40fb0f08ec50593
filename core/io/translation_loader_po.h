#pragma once

// Gettext message catalogues as Translation resources: the PO text form
// and the binary MO form, told apart by the file's first four bytes, not by
// its extension.

#include "core/io/resource_loader.h"

class FileAccess;
class Translation;

class TranslationLoaderPO : public ResourceFormatLoader {
public:
    // Reads the catalogue from the open file, which it takes over and closes
    // on every path. With p_use_context the messages are kept apart by context.
    static RES load_translation(FileAccess* p_file, bool p_use_context, Error* r_error = nullptr);

    RES load(const String& p_path, const String& p_original_path = "", Error* r_error = nullptr) override;
    void get_recognized_extensions(List<String>* p_extensions) const override;
    bool handles_type(const String& p_type) const override;
    String get_resource_type(const String& p_path) const override;

    // The catalogue's parts once read, before they become a Translation.
    // Exposed for the readers of the two forms, which live apart.
    static Error _read_mo(const Vector<uint8_t>& p_bytes, const String& p_path, Translation* r_translation,
                          String& r_header);
    static Error _read_po(const Vector<uint8_t>& p_bytes, const String& p_path, Translation* r_translation,
                         String& r_header);
};
