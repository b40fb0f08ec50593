// Replacing a resource path before it is read: the translated variant for
// the current locale, the project's path remap table and ".remap" files.

#include "core/io/resource_loader.h"
#include "core/os/file_access.h"
#include "core/project_settings.h"
#include "core/translation.h"
#include "core/variant_parser.h"

HashMap<String, Vector<String>>& ResourceLoader::translation_remaps() {
    static auto* table = new HashMap<String, Vector<String>>();
    return *table;
}

HashMap<String, String>& ResourceLoader::path_remaps() {
    static auto* table = new HashMap<String, String>();
    return *table;
}

namespace {

// The variant of a translation-remapped path for the locale: an entry of the
// exact locale wins; otherwise the first entry of the same language.
String remap_pick_translation(const Vector<String>& p_entries, const String& p_path, const String& p_locale) {
    const String language = TranslationServer::get_language_code(p_locale);
    String result = p_path;
    bool near_match = false;
    for (int i = 0; i < p_entries.size(); i++) {
        const String& entry = p_entries[i];
        const int split = entry.rfind(":");
        if (split == -1) continue;
        const String locale = entry.right(split + 1).strip_edges();
        if (locale == p_locale) return entry.left(split);
        if (near_match) continue;
        // A locale too short to hold a language code is no near match.
        if (locale.length() >= 2 && TranslationServer::get_language_code(locale) == language) {
            result = entry.left(split);
            near_match = true;
        }
    }
    return result;
}

// The target a ".remap" file beside the path names, or the path itself.
String remap_read_file(const String& p_asked, const String& p_path) {
    FileAccess* f = FileAccess::open(p_path + ".remap", FileAccess::READ);
    if (!f) return p_path;
    String result = p_path;
    VariantParser::StreamFile stream(f);
    int line = 0;
    while (true) {
        String assign;
        Variant value;
        VariantParser::Tag tag;
        String error_text;
        const Error err =
            VariantParser::parse_tag_assign_eof(&stream, line, error_text, tag, assign, value, nullptr, true);
        if (err == ERR_FILE_EOF) break;
        if (err != OK) {
            ERR_PRINT("Parse error: " + p_asked + ".remap:" + itos(line) + " error: " + error_text + ".");
            break;
        }
        if (assign == "path") {
            result = value;
            break;
        }
        if (!assign.empty() || tag.name != "remap") break;
    }
    memdelete(f);
    return result;
}

} // namespace

String ResourceLoader::_path_remap(const String& p_path, bool* r_translation_remapped) {
    String result = p_path;

    if (const Vector<String>* entries = translation_remaps().getptr(p_path)) {
        const TranslationServer* server = TranslationServer::get_singleton();
        const String locale = server ? server->get_locale() : String();
        ERR_FAIL_COND_V_MSG(locale.length() < 2, p_path,
                            "Could not remap path '" + p_path + "' for translation as configured locale '" +
                                locale + "' is invalid.");
        result = remap_pick_translation(*entries, p_path, locale);
        if (r_translation_remapped) *r_translation_remapped = true;
    }

    if (const String* target = path_remaps().getptr(result)) return *target;
    return remap_read_file(p_path, result);
}

void ResourceLoader::load_translation_remaps() {
    const ProjectSettings* settings = ProjectSettings::get_singleton();
    if (!settings || !settings->has_setting("locale/translation_remaps")) return;
    const Dictionary remaps = settings->get("locale/translation_remaps");
    List<Variant> keys;
    remaps.get_key_list(&keys);
    for (const List<Variant>::Element* E = keys.front(); E; E = E->next()) {
        const Array entries = remaps[E->get()];
        Vector<String> variants;
        for (int i = 0; i < entries.size(); i++) variants.push_back(entries[i]);
        translation_remaps()[String(E->get())] = variants;
    }
}

void ResourceLoader::reload_translation_remaps() {
    List<RES> to_reload;
    {
        ShardedReadLockGuard guard(ResourceCache::lock);
        for (SelfList<Resource>* E = remapped_list.first(); E; E = E->next()) {
            RES held(E->object());
            // A resource already being released is not reloaded.
            if (held.is_valid()) to_reload.push_back(held);
        }
    }
    for (List<RES>::Element* E = to_reload.front(); E; E = E->next()) E->get()->reload_from_file();
}

void ResourceLoader::clear_translation_remaps() {
    translation_remaps().clear();
    while (SelfList<Resource>* E = remapped_list.first()) remapped_list.remove(E);
}

void ResourceLoader::load_path_remaps() {
    const ProjectSettings* settings = ProjectSettings::get_singleton();
    if (!settings || !settings->has_setting("path_remap/remapped_paths")) return;
    const PoolStringArray remaps = settings->get("path_remap/remapped_paths");
    ERR_FAIL_COND(remaps.size() & 1);
    PoolStringArray::Read r = remaps.read();
    for (int i = 0; i < remaps.size(); i += 2) path_remaps()[r[i]] = r[i + 1];
}

void ResourceLoader::clear_path_remaps() {
    path_remaps().clear();
}
