#include "modules/ovscript/register_types.h"

#include "core/class_db.h"
#include "modules/ovscript/ovscript_builtin_call.h"
#include "modules/ovscript/ovscript_language.h"
#include "modules/ovscript/ovscript_loader.h"

static OVScriptLanguage* script_language_ov = nullptr;
static Ref<ResourceFormatLoaderOVScript> resource_loader_ov;
static Ref<ResourceFormatSaverOVScript> resource_saver_ov;

void register_ovscript_types() {
    ovscript_set_builtin_call(&OVScriptFunctions::call);
    ClassDB::register_class<OVScript>();
    ClassDB::register_virtual_class<OVScriptFunctionState>();
    ClassDB::register_class<OVScriptNativeClass>();

    script_language_ov = memnew(OVScriptLanguage);
    ScriptServer::register_language(script_language_ov);

    resource_loader_ov.instance();
    ResourceLoader::add_resource_format_loader(resource_loader_ov);
    resource_saver_ov.instance();
    ResourceSaver::add_resource_format_saver(resource_saver_ov);
}

void unregister_ovscript_types() {
    ScriptServer::unregister_language(script_language_ov);
    if (script_language_ov) memdelete(script_language_ov);
    script_language_ov = nullptr;

    ResourceLoader::remove_resource_format_loader(resource_loader_ov);
    resource_loader_ov.unref();
    ResourceSaver::remove_resource_format_saver(resource_saver_ov);
    resource_saver_ov.unref();
}
