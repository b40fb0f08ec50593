#include "core/core_class_table.h"

#include <array>
#include <cstring>

#include "core/bind/core_bind.h"
#include "core/class_db.h"
#include "core/compressed_translation.h"
#include "core/func_ref.h"
#include "core/input_map.h"
#include "core/image.h"
#include "core/io/config_file.h"
#include "core/io/image_loader.h"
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
#include "core/os/input.h"
#include "core/os/input_event.h"
#include "core/os/input_event_action.h"
#include "core/os/input_event_gesture.h"
#include "core/os/input_event_midi.h"
#include "core/os/input_event_mouse_motion.h"
#include "core/os/input_event_screen.h"
#include "core/os/main_loop.h"
#include "core/os/time.h"
#include "core/packed_data_container.h"
#include "core/project_settings.h"
#include "core/reference.h"
#include "core/resource.h"
#include "core/script_language.h"
#include "core/translation.h"
#include "core/undo_redo.h"

namespace {

template <class T, CoreClassKind K> void core_class_register() {
    if constexpr (K == CoreClassKind::INSTANTIABLE) {
        ClassDB::register_class<T>();
    } else if constexpr (K == CoreClassKind::VIRTUAL) {
        ClassDB::register_virtual_class<T>();
    } else {
        ClassDB::register_custom_instance_class<T>();
    }
}

template <class T, CoreClassKind K> constexpr Object* (*core_class_creator())() {
    if constexpr (K == CoreClassKind::INSTANTIABLE) return &ClassDB::creator<T>;
    if constexpr (K == CoreClassKind::CUSTOM_INSTANCE) return &ClassDB::_create_ptr_func<T>;
    return nullptr;
}

// A format loader held by the core: its one module reference, installed at
// the end of the loader list and removed again at clean-up.
template <class F> struct CoreLoaderSlot {
    inline static Ref<F> ref;
    static void install() {
        ref.instance();
        ResourceLoader::add_resource_format_loader(ref, false);
    }
    static void uninstall() {
        ResourceLoader::remove_resource_format_loader(ref);
        ref.unref();
    }
};

// The same for a format saver, at the end of the saver list.
template <class F> struct CoreSaverSlot {
    inline static Ref<F> ref;
    static void install() {
        ref.instance();
        ResourceSaver::add_resource_format_saver(ref, false);
    }
    static void uninstall() {
        ResourceSaver::remove_resource_format_saver(ref);
        ref.unref();
    }
};

template <class T> Object* core_wrapper_create() {
    return memnew(T);
}

} // namespace

#define CORE_CLASS(m_class, m_base, m_kind, m_steps)                                                           \
    CoreClassRow {                                                                                           \
        #m_class, m_base, CoreClassKind::m_kind, m_steps, &core_class_register<m_class, CoreClassKind::m_kind>, \
            core_class_creator<m_class, CoreClassKind::m_kind>()                                             \
    }
#define CORE_CLASS_PENDING(m_name, m_base, m_kind, m_steps)                                                    \
    CoreClassRow { m_name, m_base, CoreClassKind::m_kind, m_steps, nullptr, nullptr }

static constexpr int TYPES = CORE_STEP_TYPES;
static constexpr int LATE = CORE_STEP_TYPES_LATE;
static constexpr int SINGLETONS = CORE_STEP_SINGLETONS;

// In registration order: the steps walk the table from the top. IP is also
// registered with the singletons; that second pass only marks the same
// record exposed again, so its place among them does not matter.
static const std::array core_classes = {
    // register_core_types, before the crypto formats
    CORE_CLASS(Object, "", INSTANTIABLE, TYPES),
    CORE_CLASS(Script, "Resource", VIRTUAL, TYPES),
    CORE_CLASS(Reference, "Object", INSTANTIABLE, TYPES),
    CORE_CLASS(WeakRef, "Reference", INSTANTIABLE, TYPES),
    CORE_CLASS(Resource, "Reference", INSTANTIABLE, TYPES),
    CORE_CLASS(Image, "Resource", INSTANTIABLE, TYPES),
    CORE_CLASS(InputEvent, "Resource", VIRTUAL, TYPES),
    CORE_CLASS(InputEventWithModifiers, "InputEvent", VIRTUAL, TYPES),
    CORE_CLASS(InputEventKey, "InputEventWithModifiers", INSTANTIABLE, TYPES),
    CORE_CLASS(InputEventMouse, "InputEventWithModifiers", VIRTUAL, TYPES),
    CORE_CLASS(InputEventMouseButton, "InputEventMouse", INSTANTIABLE, TYPES),
    CORE_CLASS(InputEventMouseMotion, "InputEventMouse", INSTANTIABLE, TYPES),
    CORE_CLASS(InputEventJoypadButton, "InputEvent", INSTANTIABLE, TYPES),
    CORE_CLASS(InputEventJoypadMotion, "InputEvent", INSTANTIABLE, TYPES),
    CORE_CLASS(InputEventScreenDrag, "InputEvent", INSTANTIABLE, TYPES),
    CORE_CLASS(InputEventScreenTouch, "InputEvent", INSTANTIABLE, TYPES),
    CORE_CLASS(InputEventAction, "InputEvent", INSTANTIABLE, TYPES),
    CORE_CLASS(InputEventGesture, "InputEventWithModifiers", VIRTUAL, TYPES),
    CORE_CLASS(InputEventMagnifyGesture, "InputEventGesture", INSTANTIABLE, TYPES),
    CORE_CLASS(InputEventPanGesture, "InputEventGesture", INSTANTIABLE, TYPES),
    CORE_CLASS(InputEventMIDI, "InputEvent", INSTANTIABLE, TYPES),
    CORE_CLASS(FuncRef, "Reference", INSTANTIABLE, TYPES),
    CORE_CLASS_PENDING("StreamPeer", "Reference", VIRTUAL, TYPES),
    CORE_CLASS_PENDING("StreamPeerBuffer", "StreamPeer", INSTANTIABLE, TYPES),
    CORE_CLASS_PENDING("StreamPeerTCP", "StreamPeer", INSTANTIABLE, TYPES),
    CORE_CLASS_PENDING("TCP_Server", "Reference", INSTANTIABLE, TYPES),
    CORE_CLASS_PENDING("PacketPeerUDP", "PacketPeer", INSTANTIABLE, TYPES),
    CORE_CLASS_PENDING("UDPServer", "Reference", INSTANTIABLE, TYPES),
    CORE_CLASS_PENDING("PacketPeerDTLS", "PacketPeer", CUSTOM_INSTANCE, TYPES),
    CORE_CLASS_PENDING("DTLSServer", "Reference", CUSTOM_INSTANCE, TYPES),
    CORE_CLASS_PENDING("HashingContext", "Reference", INSTANTIABLE, TYPES),
    CORE_CLASS_PENDING("AESContext", "Reference", INSTANTIABLE, TYPES),
    CORE_CLASS_PENDING("X509Certificate", "Resource", CUSTOM_INSTANCE, TYPES),
    CORE_CLASS_PENDING("CryptoKey", "Resource", CUSTOM_INSTANCE, TYPES),
    CORE_CLASS_PENDING("HMACContext", "Reference", CUSTOM_INSTANCE, TYPES),
    CORE_CLASS_PENDING("Crypto", "Reference", CUSTOM_INSTANCE, TYPES),
    CORE_CLASS_PENDING("StreamPeerSSL", "StreamPeer", CUSTOM_INSTANCE, TYPES),

    // register_core_types, after the crypto formats
    CORE_CLASS_PENDING("IP", "Object", VIRTUAL, LATE | SINGLETONS),
    CORE_CLASS_PENDING("PacketPeer", "Reference", VIRTUAL, LATE),
    CORE_CLASS_PENDING("PacketPeerStream", "PacketPeer", INSTANTIABLE, LATE),
    CORE_CLASS_PENDING("NetworkedMultiplayerPeer", "PacketPeer", VIRTUAL, LATE),
    CORE_CLASS_PENDING("NetworkedMultiplayerCustom", "NetworkedMultiplayerPeer", INSTANTIABLE, LATE),
    CORE_CLASS_PENDING("MultiplayerAPI", "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(MainLoop, "Object", INSTANTIABLE, LATE),
    CORE_CLASS(Translation, "Resource", INSTANTIABLE, LATE),
    CORE_CLASS(PHashTranslation, "Translation", INSTANTIABLE, LATE),
    CORE_CLASS(UndoRedo, "Object", INSTANTIABLE, LATE),
    CORE_CLASS_PENDING("HTTPClient", "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(TriangleMesh, "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(ResourceInteractiveLoader, "Reference", VIRTUAL, LATE),
    CORE_CLASS(ResourceFormatLoader, "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(ResourceFormatSaver, "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(_File, "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(_Directory, "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(_Thread, "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(_Mutex, "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(_Semaphore, "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(XMLParser, "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(ConfigFile, "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(PCKPacker, "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(PackedDataContainer, "Resource", INSTANTIABLE, LATE),
    CORE_CLASS(PackedDataContainerRef, "Reference", VIRTUAL, LATE),
    CORE_CLASS_PENDING("AStar", "Reference", INSTANTIABLE, LATE),
    CORE_CLASS_PENDING("AStar2D", "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(EncodedObjectAsID, "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(RandomNumberGenerator, "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(JSONParseResult, "Reference", INSTANTIABLE, LATE),
    CORE_CLASS(ResourceImporter, "Reference", VIRTUAL, LATE),

    // register_core_singletons (IP above)
    CORE_CLASS(ProjectSettings, "Object", INSTANTIABLE, SINGLETONS),
    CORE_CLASS(_Geometry, "Object", INSTANTIABLE, SINGLETONS),
    CORE_CLASS(_ResourceLoader, "Object", INSTANTIABLE, SINGLETONS),
    CORE_CLASS(_ResourceSaver, "Object", INSTANTIABLE, SINGLETONS),
    CORE_CLASS(_OS, "Object", INSTANTIABLE, SINGLETONS),
    CORE_CLASS(_Engine, "Object", INSTANTIABLE, SINGLETONS),
    CORE_CLASS(_ClassDB, "Object", INSTANTIABLE, SINGLETONS),
    CORE_CLASS(_Marshalls, "Object", INSTANTIABLE, SINGLETONS),
    CORE_CLASS(TranslationServer, "Object", INSTANTIABLE, SINGLETONS),
    CORE_CLASS(Input, "Object", VIRTUAL, SINGLETONS),
    CORE_CLASS(InputMap, "Object", INSTANTIABLE, SINGLETONS),
    CORE_CLASS(_JSON, "Object", INSTANTIABLE, SINGLETONS),
    CORE_CLASS(Expression, "Reference", INSTANTIABLE, SINGLETONS),
    CORE_CLASS(Time, "Object", INSTANTIABLE, SINGLETONS),
};

#undef CORE_CLASS
#undef CORE_CLASS_PENDING

#define CORE_FORMAT_LOADER(m_name, m_class)                                                                    \
    CoreFormatRow { m_name, #m_class, false, false, &CoreLoaderSlot<m_class>::install, &CoreLoaderSlot<m_class>::uninstall }
#define CORE_FORMAT_SAVER(m_name, m_class)                                                                     \
    CoreFormatRow { m_name, #m_class, true, false, &CoreSaverSlot<m_class>::install, &CoreSaverSlot<m_class>::uninstall }
#define CORE_FORMAT_PENDING(m_name, m_class, m_saver, m_crypto)                                                \
    CoreFormatRow { m_name, m_class, m_saver, m_crypto, nullptr, nullptr }

// In installation order; the crypto pair comes after the first classes.
static const std::array core_formats = {
    CORE_FORMAT_LOADER("resource_format_po", TranslationLoaderPO),
    CORE_FORMAT_SAVER("resource_saver_binary", ResourceFormatSaverBinary),
    CORE_FORMAT_LOADER("resource_loader_binary", ResourceFormatLoaderBinary),
    CORE_FORMAT_LOADER("resource_format_importer", ResourceFormatImporter),
    CORE_FORMAT_LOADER("resource_format_image", ResourceFormatLoaderImage),
    CORE_FORMAT_PENDING("resource_format_saver_crypto", "ResourceFormatSaverCrypto", true, true),
    CORE_FORMAT_PENDING("resource_format_loader_crypto", "ResourceFormatLoaderCrypto", false, true),
};

#undef CORE_FORMAT_LOADER
#undef CORE_FORMAT_SAVER
#undef CORE_FORMAT_PENDING

// In creation order.
static const std::array core_wrappers = {
    CoreWrapperRow{"_geometry", "_Geometry", &core_wrapper_create<_Geometry>},
    CoreWrapperRow{"_resource_loader", "_ResourceLoader", &core_wrapper_create<_ResourceLoader>},
    CoreWrapperRow{"_resource_saver", "_ResourceSaver", &core_wrapper_create<_ResourceSaver>},
    CoreWrapperRow{"_os", "_OS", &core_wrapper_create<_OS>},
    CoreWrapperRow{"_engine", "_Engine", &core_wrapper_create<_Engine>},
    CoreWrapperRow{"_classdb", "_ClassDB", &core_wrapper_create<_ClassDB>},
    CoreWrapperRow{"_marshalls", "_Marshalls", &core_wrapper_create<_Marshalls>},
    CoreWrapperRow{"_json", "_JSON", &core_wrapper_create<_JSON>},
};

static_assert(core_wrappers.size() == CORE_WRAPPER_COUNT);

Object* core_create_ip() {
    return nullptr; // pending: the IP class has not been built
}

// In publication order.
static const std::array core_singletons = {
    CoreSingletonRow{"ProjectSettings", [] { return static_cast<Object*>(ProjectSettings::get_singleton()); }, nullptr},
    CoreSingletonRow{"IP", nullptr, nullptr},
    CoreSingletonRow{"Geometry", nullptr, "_geometry"},
    CoreSingletonRow{"ResourceLoader", nullptr, "_resource_loader"},
    CoreSingletonRow{"ResourceSaver", nullptr, "_resource_saver"},
    CoreSingletonRow{"OS", nullptr, "_os"},
    CoreSingletonRow{"Engine", nullptr, "_engine"},
    CoreSingletonRow{"ClassDB", nullptr, "_classdb"},
    CoreSingletonRow{"Marshalls", nullptr, "_marshalls"},
    CoreSingletonRow{"TranslationServer", [] { return static_cast<Object*>(TranslationServer::get_singleton()); },
                     nullptr},
    CoreSingletonRow{"Input", [] { return static_cast<Object*>(Input::get_singleton()); }, nullptr},
    CoreSingletonRow{"InputMap", [] { return static_cast<Object*>(InputMap::get_singleton()); }, nullptr},
    CoreSingletonRow{"JSON", nullptr, "_json"},
    CoreSingletonRow{"Time", [] { return static_cast<Object*>(Time::get_singleton()); }, nullptr},
};

std::span<const CoreClassRow> core_class_rows() {
    return core_classes;
}

std::span<const CoreFormatRow> core_format_rows() {
    return core_formats;
}

std::span<const CoreWrapperRow> core_wrapper_rows() {
    return core_wrappers;
}

std::span<const CoreSingletonRow> core_singleton_rows() {
    return core_singletons;
}

const CoreWrapperRow* core_wrapper_row(const char* p_name) {
    for (const CoreWrapperRow& row : core_wrappers) {
        if (strcmp(row.name, p_name) == 0) return &row;
    }
    return nullptr;
}

bool core_singleton_pending(const CoreSingletonRow& p_row) {
    if (p_row.get) return false;
    const CoreWrapperRow* wrapper = p_row.wrapper ? core_wrapper_row(p_row.wrapper) : nullptr;
    return !wrapper || !wrapper->create;
}
