#include "core/io/resource_importer.h"

#include "core/class_db.h"
#include "core/os/file_access.h"
#include "core/os/os.h"
#include "core/project_settings.h"
#include "core/variant_parser.h"

ResourceFormatImporter* ResourceFormatImporter::singleton = nullptr;

ResourceFormatImporter::ResourceFormatImporter() {
    singleton = this;
}

ResourceFormatImporter::~ResourceFormatImporter() {
    // Forgotten with the instance, so that nothing reaches a released loader.
    if (singleton == this) singleton = nullptr;
}

void ResourceImporter::_bind_methods() {
    ClassDB::bind_integer_constant(get_class_static(), StringName(), "IMPORT_ORDER_DEFAULT", IMPORT_ORDER_DEFAULT);
    ClassDB::bind_integer_constant(get_class_static(), StringName(), "IMPORT_ORDER_SCENE", IMPORT_ORDER_SCENE);
}

// --- Reading the companion file ----------------------------------------------------------

namespace {

// One entry of a companion file's remap section; false at its end (the end
// of the file, a section of another name or an error, left in r_err).
struct ImportCompanionReader {
    VariantParser::StreamFile stream;
    int line = 0;
    String assign;
    Variant value;
    String error_text;
    Error err = OK;

    explicit ImportCompanionReader(FileAccess* p_file) : stream(p_file) {}

    bool next() {
        assign = String();
        value = Variant();
        VariantParser::Tag tag;
        err = VariantParser::parse_tag_assign_eof(&stream, line, error_text, tag, assign, value, nullptr, true);
        if (err != OK) return false;
        return !assign.empty() || tag.name == "remap";
    }
};

} // namespace

Error ResourceFormatImporter::_get_path_and_type(const String& p_path, PathAndType& r_path_and_type,
                                                 bool* r_valid) const {
    Error err;
    FileAccess* f = FileAccess::open(p_path + ".import", FileAccess::READ, &err);
    if (!f) {
        if (r_valid) *r_valid = false;
        return err;
    }
    if (r_valid) *r_valid = true;

    ImportCompanionReader reader(f);
    bool path_found = false;
    while (reader.next()) {
        const String& key = reader.assign;
        if (key.empty()) continue; // another "remap" header
        if (key.begins_with("path.") && !path_found) {
            const String feature = key.get_slicec('.', 1);
            if (OS::get_singleton() && OS::get_singleton()->has_feature(feature)) {
                r_path_and_type.path = reader.value;
                path_found = true;
            }
        } else if (key == "path" && !path_found) {
            r_path_and_type.path = reader.value;
            path_found = true;
        } else if (key == "type") {
            r_path_and_type.type = reader.value;
        } else if (key == "importer") {
            r_path_and_type.importer = reader.value;
        } else if (key == "group_file") {
            r_path_and_type.group_file = reader.value;
        } else if (key == "metadata") {
            r_path_and_type.metadata = reader.value;
        } else if (key == "valid") {
            if (r_valid) *r_valid = reader.value;
        }
    }
    memdelete(f);
    if (reader.err == ERR_FILE_EOF) return OK;
    if (reader.err != OK) {
        ERR_PRINT("ResourceFormatImporter::load - " + p_path + ".import:" + itos(reader.line) +
                  " error: " + reader.error_text);
        return reader.err;
    }
    if (r_path_and_type.path.empty() || r_path_and_type.type.empty()) return ERR_FILE_CORRUPT;
    return OK;
}

void ResourceFormatImporter::get_internal_resource_path_list(const String& p_path, List<String>* r_paths) {
    FileAccess* f = FileAccess::open(p_path + ".import", FileAccess::READ);
    if (!f) return;
    ImportCompanionReader reader(f);
    while (reader.next()) {
        if (reader.assign == "path" || reader.assign.begins_with("path.")) r_paths->push_back(reader.value);
    }
    memdelete(f);
    if (reader.err != OK && reader.err != ERR_FILE_EOF) {
        ERR_PRINT("ResourceFormatImporter::get_internal_resource_path_list - " + p_path + ".import:" +
                  itos(reader.line) + " error: " + reader.error_text);
    }
}

// --- Loader operations -----------------------------------------------------------------

RES ResourceFormatImporter::load(const String& p_path, const String&, Error* r_error) {
    PathAndType pat;
    const Error err = _get_path_and_type(p_path, pat);
    if (err != OK) {
        if (r_error) *r_error = err;
        return RES();
    }
    return ResourceLoader::_load(pat.path, p_path, pat.type, r_error);
}

bool ResourceFormatImporter::recognize_path(const String& p_path, const String&) const {
    return FileAccess::exists(p_path + ".import");
}

bool ResourceFormatImporter::exists(const String& p_path) const {
    return FileAccess::exists(p_path + ".import");
}

String ResourceFormatImporter::get_resource_type(const String& p_path) const {
    PathAndType pat;
    return _get_path_and_type(p_path, pat) == OK ? pat.type : String();
}

Variant ResourceFormatImporter::get_resource_metadata(const String& p_path) const {
    PathAndType pat;
    return _get_path_and_type(p_path, pat) == OK ? pat.metadata : Variant();
}

String ResourceFormatImporter::get_internal_resource_path(const String& p_path) const {
    PathAndType pat;
    return _get_path_and_type(p_path, pat) == OK ? pat.path : String();
}

void ResourceFormatImporter::get_dependencies(const String& p_path, List<String>* p_dependencies, bool p_add_types) {
    PathAndType pat;
    if (_get_path_and_type(p_path, pat) != OK) return;
    ResourceLoader::get_dependencies(pat.path, p_dependencies, p_add_types);
}

bool ResourceFormatImporter::is_import_valid(const String& p_path) const {
    bool valid = true;
    PathAndType pat;
    _get_path_and_type(p_path, pat, &valid);
    return valid;
}

String ResourceFormatImporter::get_import_group_file(const String& p_path) const {
    bool valid = true;
    PathAndType pat;
    _get_path_and_type(p_path, pat, &valid);
    return valid ? pat.group_file : String();
}

int ResourceFormatImporter::get_import_order(const String& p_path) const {
    Ref<ResourceImporter> importer;
    if (FileAccess::exists(p_path + ".import")) {
        PathAndType pat;
        if (_get_path_and_type(p_path, pat) == OK) importer = get_importer_by_name(pat.importer);
    } else {
        importer = get_importer_by_extension(p_path.get_extension().to_lower());
    }
    return importer.is_valid() ? importer->get_import_order() : 0;
}

bool ResourceFormatImporter::can_be_imported(const String& p_path) const {
    return ResourceFormatLoader::recognize_path(p_path);
}

bool ResourceFormatImporter::are_import_settings_valid(const String& p_path) const {
    bool valid = true;
    PathAndType pat;
    _get_path_and_type(p_path, pat, &valid);
    if (!valid) return false;
    for (int i = 0; i < importers.size(); i++) {
        if (importers[i]->get_importer_name() == pat.importer && !importers[i]->are_import_settings_valid(p_path)) {
            return false;
        }
    }
    return true;
}

// --- Importer registry -----------------------------------------------------------------

void ResourceFormatImporter::_append_extensions(const String& p_type, List<String>* p_extensions) const {
    Set<String> appended;
    for (int i = 0; i < importers.size(); i++) {
        if (!p_type.empty()) {
            const String made = importers[i]->get_resource_type();
            if (made.empty() || !ClassDB::is_parent_class(made, p_type)) continue;
        }
        List<String> local;
        importers[i]->get_recognized_extensions(&local);
        for (const List<String>::Element* F = local.front(); F; F = F->next()) {
            if (appended.has(F->get())) continue;
            p_extensions->push_back(F->get());
            appended.insert(F->get());
        }
    }
}

void ResourceFormatImporter::get_recognized_extensions(List<String>* p_extensions) const {
    _append_extensions(String(), p_extensions);
}

void ResourceFormatImporter::get_recognized_extensions_for_type(const String& p_type,
                                                                List<String>* p_extensions) const {
    if (p_type.empty()) {
        get_recognized_extensions(p_extensions);
        return;
    }
    _append_extensions(p_type, p_extensions);
}

Ref<ResourceImporter> ResourceFormatImporter::get_importer_by_name(const String& p_name) const {
    for (int i = 0; i < importers.size(); i++) {
        if (importers[i]->get_importer_name() == p_name) return importers[i];
    }
    return Ref<ResourceImporter>();
}

Ref<ResourceImporter> ResourceFormatImporter::get_importer_by_extension(const String& p_extension) const {
    Ref<ResourceImporter> best;
    float best_priority = 0.0f;
    const String extension = p_extension.to_lower();
    for (int i = 0; i < importers.size(); i++) {
        List<String> local;
        importers[i]->get_recognized_extensions(&local);
        for (const List<String>::Element* F = local.front(); F; F = F->next()) {
            if (extension == F->get() && importers[i]->get_priority() > best_priority) {
                best = importers[i];
                best_priority = importers[i]->get_priority();
            }
        }
    }
    return best;
}

void ResourceFormatImporter::get_importers_for_extension(const String& p_extension,
                                                         List<Ref<ResourceImporter>>* r_importers) {
    const String extension = p_extension.to_lower();
    for (int i = 0; i < importers.size(); i++) {
        List<String> local;
        importers[i]->get_recognized_extensions(&local);
        for (const List<String>::Element* F = local.front(); F; F = F->next()) {
            if (extension == F->get()) r_importers->push_back(importers[i]);
        }
    }
}

void ResourceFormatImporter::get_importers(List<Ref<ResourceImporter>>* r_importers) {
    for (int i = 0; i < importers.size(); i++) r_importers->push_back(importers[i]);
}

String ResourceFormatImporter::get_import_base_path(const String& p_for_file) const {
    const ProjectSettings* settings = ProjectSettings::get_singleton();
    const String data_path = settings ? settings->get_project_data_path() : String("res://.import");
    return data_path.plus_file(p_for_file.get_file() + "-" + p_for_file.md5_text());
}

String ResourceFormatImporter::get_import_settings_hash() const {
    Vector<Ref<ResourceImporter>> sorted = importers;
    sorted.sort_custom<SortImporterByName>();
    String text;
    for (int i = 0; i < sorted.size(); i++) {
        text += ":" + sorted[i]->get_importer_name() + ":" + sorted[i]->get_import_settings_string();
    }
    return text.md5_text();
}
