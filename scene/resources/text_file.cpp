#include "scene/resources/text_file.h"

#include "core/os/file_access.h"

Error TextFile::load_text(const String& p_path) {
    Error err = OK;
    const String read = FileAccess::get_file_as_string(p_path, &err);
    ERR_FAIL_COND_V_MSG(err != OK, err, "Cannot load text file '" + p_path + "'.");
    text = read;
    path = p_path;
    return OK;
}

void TextFile::reload_from_file() {
    if (!path.empty()) load_text(path);
}
