#include "modules/ovscript/register_types.h"

#include "core/class_db.h"
#include "modules/ovscript/ovscript_builtin_call.h"
#include "modules/ovscript/ovscript_language.h"
#include "modules/ovscript/ovscript_language_host.h"
#include "modules/ovscript/ovscript_loader.h"

static OVScriptLanguage* script_language_ov = nullptr;
static Ref<ResourceFormatLoaderOVScript> resource_loader_ov;
static Ref<ResourceFormatSaverOVScript> resource_saver_ov;
static OVScriptLanguageHost* script_language_host = nullptr;

void register_ovscript_types() {
    ClassDB::register_class<OVScript>();
    ClassDB::register_virtual_class<OVScriptFunctionState>();
    ClassDB::register_class<OVScriptNativeClass>();

    script_language_ov = memnew(OVScriptLanguage);
    ScriptServer::register_language(script_language_ov);
    // Scripts reach the built-in functions through the interpreter's road,
    // and the built-ins reach the language through its host.
    script_language_host = memnew(OVScriptLanguageHost);
    OVScriptFunctions::set_host(script_language_host);
    ovscript_set_builtin_call(&OVScriptFunctions::call);

    resource_loader_ov.instance();
    ResourceLoader::add_resource_format_loader(resource_loader_ov);
    resource_saver_ov.instance();
    ResourceSaver::add_resource_format_saver(resource_saver_ov);
}

void unregister_ovscript_types() {
    ovscript_set_builtin_call(nullptr);
    OVScriptFunctions::set_host(nullptr);
    if (script_language_host) memdelete(script_language_host);
    script_language_host = nullptr;
    ScriptServer::unregister_language(script_language_ov);
    if (script_language_ov) memdelete(script_language_ov);
    script_language_ov = nullptr;

    ResourceLoader::remove_resource_format_loader(resource_loader_ov);
    resource_loader_ov.unref();
    ResourceSaver::remove_resource_format_saver(resource_saver_ov);
    resource_saver_ov.unref();
}
