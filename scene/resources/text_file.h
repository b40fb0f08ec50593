#pragma once

// TextFile: a plain text file held as a resource, its text and the path it
// was read from. A fresh one holds neither.

#include "core/resource.h"

class TextFile : public Resource {
    ORVCLASS(TextFile, Resource);

    String text;
    String path;

public:
    bool has_text() const { return !text.empty(); }
    String get_text() const { return text; }
    void set_text(const String& p_text) { text = p_text; }
    // Reads the file as UTF-8; on success keeps its text and its path.
    Error load_text(const String& p_path);
    void reload_from_file() override;
};
