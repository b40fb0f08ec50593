#include "core/register_core_types.h"

#include <cstring>

#include "core/class_db.h"
#include "core/core_class_table.h"
#include "core/core_string_names.h"
#include "core/engine.h"
#include "core/global_constants.h"
#include "core/io/resource_loader.h"
#include "core/object.h"
#include "core/pool_vector.h"
#include "core/project_settings.h"
#include "core/resource.h"
#include "core/string_name.h"
#include "core/variant_call.h"

namespace {

// The most pool-array buffers that can exist at once.
constexpr uint32_t CORE_POOL_ALLOCS = 65536;

// The wrapper objects, by wrapper row; the platform's IP object.
Object* core_wrapper_objects[CORE_WRAPPER_COUNT] = {};
Object* core_ip = nullptr;

void core_register_step(CoreClassStep p_step) {
    for (const CoreClassRow& row : core_class_rows()) {
        // A pending row's class has not been built: it stays out of the class database.
        if ((row.steps & p_step) && row.register_class) row.register_class();
    }
}

void core_install_formats(bool p_crypto) {
    for (const CoreFormatRow& row : core_format_rows()) {
        if (row.crypto == p_crypto && row.install) row.install();
    }
}

void core_uninstall_format(const char* p_name) {
    for (const CoreFormatRow& row : core_format_rows()) {
        if (strcmp(row.name, p_name) == 0 && row.uninstall) row.uninstall();
    }
}

void core_create_wrappers() {
    const std::span<const CoreWrapperRow> rows = core_wrapper_rows();
    for (size_t i = 0; i < rows.size(); i++) {
        if (rows[i].create) core_wrapper_objects[i] = rows[i].create();
    }
}

void core_delete_wrappers() {
    // Each in creation order, but the geometry wrapper (the first) goes last.
    const size_t count = core_wrapper_rows().size();
    for (size_t n = 1; n <= count; n++) {
        Object*& object = core_wrapper_objects[n % count];
        if (object) memdelete(object);
        object = nullptr;
    }
}

} // namespace

Object* core_wrapper_object(const char* p_name) {
    const std::span<const CoreWrapperRow> rows = core_wrapper_rows();
    for (size_t i = 0; i < rows.size(); i++) {
        if (strcmp(rows[i].name, p_name) == 0) return core_wrapper_objects[i];
    }
    return nullptr;
}

void register_core_types() {
    MemoryPool::setup(CORE_POOL_ALLOCS);
    StringName::setup();
    register_global_constants();
    register_variant_methods();
    CoreStringNames::create();

    // Appended in table order: the loader list begins with the translation,
    // binary, importer and image loaders, the saver list with the binary saver.
    core_install_formats(false);
    core_register_step(CORE_STEP_TYPES);
    core_install_formats(true);
    core_register_step(CORE_STEP_TYPES_LATE);

    // Null when no factory is installed or one exists already; the "IP"
    // singleton is then published as null.
    core_ip = core_create_ip();
    core_create_wrappers();
}

void register_core_settings() {
    ProjectSettings* settings = ProjectSettings::get_singleton();
    ERR_FAIL_NULL(settings);
    struct CoreSetting {
        const char* name;
        Variant value;
        bool restart;
        PropertyHint hint;
        const char* hint_text;
    };
    const CoreSetting core_settings[] = {
        {"network/limits/tcp/connect_timeout_seconds", 30, false, PROPERTY_HINT_RANGE, "1,1800,1"},
        {"network/limits/packet_peer_stream/max_buffer_po2", 16, true, PROPERTY_HINT_RANGE, "0,64,1,or_greater"},
        {"network/ssl/certificates", "", false, PROPERTY_HINT_FILE, "*.crt"},
    };
    for (const CoreSetting& s : core_settings) {
        _GLOBAL_DEF(s.name, s.value, s.restart);
        settings->set_custom_property_info(
            s.name, PropertyInfo(s.value.get_type(), s.name, s.hint, s.hint_text, PROPERTY_USAGE_DEFAULT));
    }
}

void register_core_singletons() {
    core_register_step(CORE_STEP_SINGLETONS);

    Engine* engine = Engine::get_singleton();
    ERR_FAIL_NULL(engine);
    for (const CoreSingletonRow& row : core_singleton_rows()) {
        if (core_singleton_pending(row)) continue;
        Object* object = row.get ? row.get() : core_wrapper_object(row.wrapper);
        engine->add_singleton(Engine::Singleton(row.name, object));
    }
}

void unregister_core_types() {
    core_delete_wrappers();
    for (const char* format : {"resource_format_image", "resource_saver_binary", "resource_loader_binary",
                               "resource_format_importer", "resource_format_po", "resource_format_saver_crypto",
                               "resource_format_loader_crypto"}) {
        core_uninstall_format(format);
    }
    if (core_ip) memdelete(core_ip);
    core_ip = nullptr;

    // Each of these reports what is still alive and goes on.
    ResourceLoader::finalize();
    ClassDB::cleanup_defaults();
    ObjectDB::cleanup();
    unregister_variant_methods();
    unregister_global_constants();
    ClassDB::cleanup();
    ResourceCache::clear();

    CoreStringNames::free();
    StringName::cleanup();
    MemoryPool::cleanup();
}
