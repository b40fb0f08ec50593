#pragma once

// Imported assets. A file P that an import step converted has a companion
// "P.import" whose remap section names the converted file and its type.
// ResourceFormatImporter is the format loader that answers for every path
// with such a companion: it reads the companion and loads, describes or
// lists the converted resource through the resource loader. It also keeps
// the registry of importers, which answers what can be imported and how.

#include "core/io/resource_loader.h"
#include "core/set.h"
#include "core/vector.h"

// One import step: which source extensions it takes and what it makes.
class ResourceImporter : public Reference {
    ORVCLASS(ResourceImporter, Reference)

protected:
    static void _bind_methods();

public:
    enum ImportOrder {
        IMPORT_ORDER_DEFAULT = 0,
        IMPORT_ORDER_SCENE = 100,
    };

    virtual String get_importer_name() const = 0;
    // Compared with lower-cased extensions as they stand.
    virtual void get_recognized_extensions(List<String>* p_extensions) const = 0;
    // The class of the resource it makes; empty for none.
    virtual String get_resource_type() const = 0;
    virtual float get_priority() const { return 1.0f; }
    virtual int get_import_order() const { return IMPORT_ORDER_DEFAULT; }
    virtual bool are_import_settings_valid(const String&) const { return true; }
    virtual String get_import_settings_string() const { return String(); }
};

class ResourceFormatImporter : public ResourceFormatLoader {
public:
    // What one reading of a companion file found.
    struct PathAndType {
        String path;
        String type;
        String importer;
        String group_file;
        Variant metadata;
    };

private:
    static ResourceFormatImporter* singleton;
    Vector<Ref<ResourceImporter>> importers;

    struct SortImporterByName {
        bool operator()(const Ref<ResourceImporter>& p_a, const Ref<ResourceImporter>& p_b) const {
            return p_a->get_importer_name() < p_b->get_importer_name();
        }
    };

    // Appends the importers' extensions not yet in the set, for the type when given.
    void _append_extensions(const String& p_type, List<String>* p_extensions) const;

public:
    static ResourceFormatImporter* get_singleton() { return singleton; }

    RES load(const String& p_path, const String& p_original_path = "", Error* r_error = nullptr) override;
    bool exists(const String& p_path) const override;
    void get_recognized_extensions(List<String>* p_extensions) const override;
    void get_recognized_extensions_for_type(const String& p_type, List<String>* p_extensions) const override;
    bool recognize_path(const String& p_path, const String& p_for_type = String()) const override;
    bool handles_type(const String&) const override { return true; }
    String get_resource_type(const String& p_path) const override;
    void get_dependencies(const String& p_path, List<String>* p_dependencies, bool p_add_types = false) override;
    bool is_import_valid(const String& p_path) const override;
    bool is_imported(const String& p_path) const override { return recognize_path(p_path); }
    int get_import_order(const String& p_path) const override;
    String get_import_group_file(const String& p_path) const override;
    virtual Variant get_resource_metadata(const String& p_path) const;
    virtual bool can_be_imported(const String& p_path) const;

    String get_internal_resource_path(const String& p_path) const;
    void get_internal_resource_path_list(const String& p_path, List<String>* r_paths);
    String get_import_base_path(const String& p_for_file) const;
    bool are_import_settings_valid(const String& p_path) const;
    String get_import_settings_hash() const;

    void add_importer(const Ref<ResourceImporter>& p_importer) { importers.push_back(p_importer); }
    void remove_importer(const Ref<ResourceImporter>& p_importer) { importers.erase(p_importer); }
    Ref<ResourceImporter> get_importer_by_name(const String& p_name) const;
    Ref<ResourceImporter> get_importer_by_extension(const String& p_extension) const;
    void get_importers_for_extension(const String& p_extension, List<Ref<ResourceImporter>>* r_importers);
    void get_importers(List<Ref<ResourceImporter>>* r_importers);

    // Reads the companion of the path into the record. The valid flag, when
    // given, turns false only for a companion that cannot be opened or
    // through its "valid" key.
    Error _get_path_and_type(const String& p_path, PathAndType& r_path_and_type, bool* r_valid = nullptr) const;

    ResourceFormatImporter();
    ~ResourceFormatImporter() override;
};
