#include "core/register_core_types.h"

#include "core/class_db.h"
#include "core/core_string_names.h"
#include "core/engine.h"
#include "core/func_ref.h"
#include "core/global_constants.h"
#include "core/image.h"
#include "core/io/image_loader.h"
#include "core/io/config_file.h"
#include "core/io/marshalls.h"
#include "core/io/pck_packer.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/translation_loader_po.h"
#include "core/io/xml_parser.h"
#include "core/math/expression.h"
#include "core/math/random_number_generator.h"
#include "core/math/triangle_mesh.h"
#include "core/os/input_event.h"
#include "core/os/input_event_mouse_motion.h"
#include "core/os/main_loop.h"
#include "core/os/time.h"
#include "core/pool_vector.h"
#include "core/project_settings.h"
#include "core/reference.h"
#include "core/script_language.h"
#include "core/string_name.h"
#include "core/translation.h"
#include "core/undo_redo.h"
#include "core/variant_call.h"

static Ref<TranslationLoaderPO> resource_format_po;
static Ref<ResourceFormatImporter> resource_format_importer;
static Ref<ResourceFormatLoaderImage> resource_format_image;
static Ref<ResourceFormatSaverBinary> resource_saver_binary;
static Ref<ResourceFormatLoaderBinary> resource_loader_binary;

void register_core_types() {
    MemoryPool::setup();
    StringName::setup();
    register_global_constants();

    // The global constants and the methods of the built-in value types are
    // registered here, between the name table and the core names, once
    // their registries exist.
    register_variant_methods();

    CoreStringNames::create();

    ClassDB::register_class<Reference>();
    ClassDB::register_class<WeakRef>();
    ClassDB::register_class<FuncRef>();
    ClassDB::register_class<RandomNumberGenerator>();
    ClassDB::register_class<Translation>();
    ClassDB::register_class<MainLoop>();
    ClassDB::register_class<Time>();
    ClassDB::register_class<TranslationServer>();
    ClassDB::register_class<PCKPacker>();
    ClassDB::register_class<UndoRedo>();

    ClassDB::register_class<Resource>();
    ClassDB::register_class<Image>();
    ClassDB::register_virtual_class<Script>();
    ClassDB::register_class<ResourceFormatLoader>();
    ClassDB::register_virtual_class<InputEvent>();
    ClassDB::register_virtual_class<InputEventWithModifiers>();
    ClassDB::register_class<InputEventKey>();
    ClassDB::register_virtual_class<InputEventMouse>();
    ClassDB::register_class<InputEventMouseButton>();
    ClassDB::register_class<InputEventMouseMotion>();
    ClassDB::register_class<InputEventJoypadMotion>();
    ClassDB::register_class<InputEventJoypadButton>();
    ClassDB::register_class<EncodedObjectAsID>();
    ClassDB::register_class<ConfigFile>();
    ClassDB::register_class<Expression>();
    ClassDB::register_class<TriangleMesh>();
    ClassDB::register_class<ProjectSettings>();

    // Resource loading and saving: the bases scripts extend, the importer
    // and the XML parser; the PO loader is the first core loader, the
    // import remap loader comes after the binary resource loader.
    ClassDB::register_class<ResourceFormatSaver>();
    ClassDB::register_virtual_class<ResourceInteractiveLoader>();
    ClassDB::register_virtual_class<ResourceImporter>();
    ClassDB::register_class<XMLParser>();
    resource_format_po.instance();
    ResourceLoader::add_resource_format_loader(resource_format_po);
    // Every resource class saves under "res" unless it names its own extension.
    ClassDB::add_resource_base_extension("res", "Resource");
    resource_saver_binary.instance();
    ResourceSaver::add_resource_format_saver(resource_saver_binary);
    resource_loader_binary.instance();
    ResourceLoader::add_resource_format_loader(resource_loader_binary);
    resource_format_importer.instance();
    ResourceLoader::add_resource_format_loader(resource_format_importer);
    // The image resource loader, behind the other core loaders.
    resource_format_image.instance();
    ResourceLoader::add_resource_format_loader(resource_format_image);
}

void register_core_singletons() {
    Engine* engine = Engine::get_singleton();
    if (!engine) return;
    if (ProjectSettings::get_singleton())
        engine->add_singleton(Engine::Singleton("ProjectSettings", ProjectSettings::get_singleton()));
    engine->add_singleton(Engine::Singleton("TranslationServer", TranslationServer::get_singleton()));
    engine->add_singleton(Engine::Singleton("Time", Time::get_singleton()));
}

void unregister_core_types() {
    ResourceLoader::remove_resource_format_loader(resource_format_po);
    resource_format_po.unref();
    ResourceLoader::remove_resource_format_loader(resource_format_importer);
    resource_format_importer.unref();
    ResourceLoader::remove_resource_format_loader(resource_format_image);
    resource_format_image.unref();
    ResourceLoader::remove_resource_format_loader(resource_loader_binary);
    resource_loader_binary.unref();
    ResourceSaver::remove_resource_format_saver(resource_saver_binary);
    resource_saver_binary.unref();

    ResourceLoader::finalize();
    // Reports resources still cached (one line each when verbose) and empties the table.
    ResourceCache::clear();

    ClassDB::cleanup_defaults();
    ObjectDB::cleanup();

    // The methods of the built-in value types and the global constants are
    // unregistered here, once they are registered.
    unregister_variant_methods();
    unregister_global_constants();

    ClassDB::cleanup();

    CoreStringNames::free();
    StringName::cleanup();
    MemoryPool::cleanup();
}
