// The core's start-up and clean-up as a whole, in a fresh copy of the test
// program: every class of the core class table against a golden catalogue
// (base, kind, order), what the class database then knows of each, the
// core settings, the published singletons, and a teardown that reports
// what is left alive and still finishes. The pending rows are listed.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/bind/core_bind.h"
#include "core/class_db.h"
#include "core/core_class_table.h"
#include "core/core_string_names.h"
#include "core/engine.h"
#include "core/global_constants.h"
#include "core/input_map.h"
#include "core/os/time.h"
#include "core/project_settings.h"
#include "core/register_core_types.h"
#include "core/translation.h"
#include "tests/core/fake_input.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"

namespace {

constexpr int I = int(CoreClassKind::INSTANTIABLE);
constexpr int V = int(CoreClassKind::VIRTUAL);
constexpr int C = int(CoreClassKind::CUSTOM_INSTANCE);
constexpr int T = CORE_STEP_TYPES;
constexpr int L = CORE_STEP_TYPES_LATE;
constexpr int S = CORE_STEP_SINGLETONS;

struct GoldenClass {
    const char* name;
    const char* base;
    int kind;
    int steps;
};

// The catalogue of the core's classes in registration order.
const GoldenClass golden_classes[] = {
    {"Object", "", I, T}, {"Script", "Resource", V, T}, {"Reference", "Object", I, T},
    {"WeakRef", "Reference", I, T}, {"Resource", "Reference", I, T}, {"Image", "Resource", I, T},
    {"InputEvent", "Resource", V, T}, {"InputEventWithModifiers", "InputEvent", V, T},
    {"InputEventKey", "InputEventWithModifiers", I, T}, {"InputEventMouse", "InputEventWithModifiers", V, T},
    {"InputEventMouseButton", "InputEventMouse", I, T}, {"InputEventMouseMotion", "InputEventMouse", I, T},
    {"InputEventJoypadButton", "InputEvent", I, T}, {"InputEventJoypadMotion", "InputEvent", I, T},
    {"InputEventScreenDrag", "InputEvent", I, T}, {"InputEventScreenTouch", "InputEvent", I, T},
    {"InputEventAction", "InputEvent", I, T}, {"InputEventGesture", "InputEventWithModifiers", V, T},
    {"InputEventMagnifyGesture", "InputEventGesture", I, T}, {"InputEventPanGesture", "InputEventGesture", I, T},
    {"InputEventMIDI", "InputEvent", I, T}, {"FuncRef", "Reference", I, T}, {"StreamPeer", "Reference", V, T},
    {"StreamPeerBuffer", "StreamPeer", I, T}, {"StreamPeerTCP", "StreamPeer", I, T},
    {"TCP_Server", "Reference", I, T}, {"PacketPeerUDP", "PacketPeer", I, T}, {"UDPServer", "Reference", I, T},
    {"PacketPeerDTLS", "PacketPeer", C, T}, {"DTLSServer", "Reference", C, T},
    {"HashingContext", "Reference", I, T}, {"AESContext", "Reference", I, T},
    {"X509Certificate", "Resource", C, T}, {"CryptoKey", "Resource", C, T}, {"HMACContext", "Reference", C, T},
    {"Crypto", "Reference", C, T}, {"StreamPeerSSL", "StreamPeer", C, T},

    {"IP", "Object", V, L | S}, {"PacketPeer", "Reference", V, L}, {"PacketPeerStream", "PacketPeer", I, L},
    {"NetworkedMultiplayerPeer", "PacketPeer", V, L},
    {"NetworkedMultiplayerCustom", "NetworkedMultiplayerPeer", I, L}, {"MultiplayerAPI", "Reference", I, L},
    {"MainLoop", "Object", I, L}, {"Translation", "Resource", I, L}, {"PHashTranslation", "Translation", I, L},
    {"UndoRedo", "Object", I, L}, {"HTTPClient", "Reference", I, L}, {"TriangleMesh", "Reference", I, L},
    {"ResourceInteractiveLoader", "Reference", V, L}, {"ResourceFormatLoader", "Reference", I, L},
    {"ResourceFormatSaver", "Reference", I, L}, {"_File", "Reference", I, L}, {"_Directory", "Reference", I, L},
    {"_Thread", "Reference", I, L}, {"_Mutex", "Reference", I, L}, {"_Semaphore", "Reference", I, L},
    {"XMLParser", "Reference", I, L}, {"ConfigFile", "Reference", I, L}, {"PCKPacker", "Reference", I, L},
    {"PackedDataContainer", "Resource", I, L}, {"PackedDataContainerRef", "Reference", V, L},
    {"AStar", "Reference", I, L}, {"AStar2D", "Reference", I, L}, {"EncodedObjectAsID", "Reference", I, L},
    {"RandomNumberGenerator", "Reference", I, L}, {"JSONParseResult", "Reference", I, L},
    {"ResourceImporter", "Reference", V, L},

    {"ProjectSettings", "Object", I, S}, {"_Geometry", "Object", I, S}, {"_ResourceLoader", "Object", I, S},
    {"_ResourceSaver", "Object", I, S}, {"_OS", "Object", I, S}, {"_Engine", "Object", I, S},
    {"_ClassDB", "Object", I, S}, {"_Marshalls", "Object", I, S}, {"TranslationServer", "Object", I, S},
    {"Input", "Object", V, S}, {"InputMap", "Object", I, S}, {"_JSON", "Object", I, S},
    {"Expression", "Reference", I, S}, {"Time", "Object", I, S},
};

const char* const golden_singletons[] = {"ProjectSettings", "IP",       "Geometry",          "ResourceLoader",
                                         "ResourceSaver",   "OS",       "Engine",            "ClassDB",
                                         "Marshalls",       "TranslationServer", "Input", "InputMap",
                                         "JSON",            "Time"};

// Classes that refuse, or report, a second object while set-up's one lives.
const std::set<std::string> singleton_classes = {"ProjectSettings", "InputMap", "TranslationServer", "Time"};

struct Checker {
    std::vector<std::string> failures;
    void check(bool p_ok, const std::string& p_what) {
        if (!p_ok) failures.push_back(p_what);
    }
};

void check_table_against_golden(Checker& c) {
    const std::span<const CoreClassRow> rows = core_class_rows();
    c.check(rows.size() == std::size(golden_classes), "the table has " + std::to_string(rows.size()) + " rows");
    std::set<std::string> names;
    for (size_t i = 0; i < rows.size() && i < std::size(golden_classes); i++) {
        const CoreClassRow& row = rows[i];
        const GoldenClass& g = golden_classes[i];
        const std::string at = std::string(row.name) + " (row " + std::to_string(i) + ")";
        c.check(std::string(row.name) == g.name, at + ": expected " + g.name);
        c.check(std::string(row.base) == g.base, at + ": base " + row.base);
        c.check(int(row.kind) == g.kind, at + ": kind");
        c.check(row.steps == g.steps, at + ": steps");
        c.check(names.insert(row.name).second, at + ": named twice");
        // A landed row carries what the class database stores.
        if (row.register_class) c.check((row.create != nullptr) == (g.kind != V), at + ": creation function");
        else c.check(row.create == nullptr, at + ": pending row with a creation function");
    }
}

void check_class(Checker& c, const CoreClassRow& p_row) {
    const std::string name = p_row.name;
    if (!p_row.register_class) {
        const StringName cls = name.c_str();
        c.check(!ClassDB::class_exists(cls) || !ClassDB::is_class_exposed(cls), name + ": pending but exposed");
        return;
    }
    c.check(ClassDB::class_exists(name.c_str()) && ClassDB::is_class_exposed(name.c_str()), name + ": not registered");
    c.check(orvik::test::U(ClassDB::get_parent_class(name.c_str())) == p_row.base, name + ": parent differs");
    const bool creatable = p_row.kind != CoreClassKind::VIRTUAL;
    c.check(ClassDB::can_instance(name.c_str()) == creatable, name + ": can_instance");
    if (singleton_classes.count(name)) return;

    orvik::test::ReportCatcher reports;
    Object* made = ClassDB::instance(name.c_str());
    if (p_row.kind == CoreClassKind::INSTANTIABLE) {
        c.check(made && orvik::test::U(made->get_class()) == name, name + ": instance is not of the class");
    } else if (p_row.kind == CoreClassKind::VIRTUAL) {
        c.check(!made && reports.has_message_containing("Class '" + name + "' or its base class cannot be instantiated."),
                name + ": a virtual class was created or not reported");
    } else {
        c.check(!made, name + ": made without a factory");
    }
    if (!made) return;
    if (Reference* ref = Object::cast_to<Reference>(made)) {
        Ref<Reference> owner(ref);
    } else {
        memdelete(made);
    }
}

void check_settings(Checker& c, ProjectSettings* p_settings) {
    // Network settings with their hints; only the buffer size needs a restart.
    struct SettingCase {
        const char* name;
        Variant value;
        bool restart;
        PropertyHint hint;
        const char* hint_text;
    };
    const SettingCase setting_cases[] = {
        {"network/limits/tcp/connect_timeout_seconds", 30, false, PROPERTY_HINT_RANGE, "1,1800,1"},
        {"network/limits/packet_peer_stream/max_buffer_po2", 16, true, PROPERTY_HINT_RANGE, "0,64,1,or_greater"},
        {"network/ssl/certificates", "", false, PROPERTY_HINT_FILE, "*.crt"},
    };
    List<PropertyInfo> properties;
    p_settings->get_property_list(&properties);
    for (const SettingCase& s : setting_cases) {
        c.check(p_settings->get_setting(s.name) == s.value, std::string(s.name) + ": default");
        const PropertyInfo* info = nullptr;
        for (const List<PropertyInfo>::Element* P = properties.front(); P; P = P->next())
            if (P->get().name == s.name) info = &P->get();
        c.check(info && info->type == s.value.get_type() && info->hint == s.hint &&
                    orvik::test::U(info->hint_string) == s.hint_text,
                std::string(s.name) + ": hint");
        c.check(info && bool(info->usage & PROPERTY_USAGE_RESTART_IF_CHANGED) == s.restart,
                std::string(s.name) + ": restart flag");
    }
}

void check_published(Checker& c, Engine* p_engine) {
    // Published after what was there before, in order, pending names left out.
    std::vector<std::string> expected = {"EarlyBird"};
    size_t index = 0;
    for (const CoreSingletonRow& row : core_singleton_rows()) {
        c.check(index < std::size(golden_singletons) && std::string(row.name) == golden_singletons[index],
                std::string(row.name) + ": singleton order");
        index++;
        if (!core_singleton_pending(row)) expected.push_back(row.name);
    }
    c.check(index == std::size(golden_singletons), "singleton count");
    List<Engine::Singleton> published;
    p_engine->get_singletons(&published);
    std::vector<std::string> got;
    for (const List<Engine::Singleton>::Element* E = published.front(); E; E = E->next())
        got.push_back(orvik::test::U(String(E->get().name)));
    c.check(got == expected, "published singletons differ");
}

std::string pending_rows() {
    std::string pending;
    for (const CoreClassRow& row : core_class_rows())
        if (!row.register_class) pending += std::string(" ") + row.name;
    for (const CoreFormatRow& row : core_format_rows())
        if (!row.install) pending += std::string(" ") + row.name;
    for (const CoreWrapperRow& row : core_wrapper_rows())
        if (!row.create) pending += std::string(" ") + row.name;
    return pending;
}

// The whole sequence as set-up and clean-up run it; exits 0 when all holds.
void run_start_up_and_clean_up() {
    Checker c;
    check_table_against_golden(c);
    c.check(GlobalConstants::get_global_constant_count() == 0, "constants before start-up");

    register_core_types();
    orvik::test::test_os();
    Engine* engine = memnew(Engine);
    ProjectSettings* settings = memnew(ProjectSettings);
    InputMap* input_map = memnew(InputMap);
    Time::get_singleton();
    register_core_settings();
    TranslationServer* translations = memnew(TranslationServer);
    orvik::test::FakeInput* input = memnew(orvik::test::FakeInput);
    engine->add_singleton(Engine::Singleton("EarlyBird", nullptr));
    register_core_singletons();

    for (const CoreClassRow& row : core_class_rows()) check_class(c, row);
    {
        List<String> extensions;
        ClassDB::get_extensions_for_type("Resource", &extensions);
        bool res = false;
        for (const List<String>::Element* E = extensions.front(); E; E = E->next()) res = res || E->get() == "res";
        c.check(res, "\"res\" does not name Resource");
    }
    check_settings(c, settings);
    check_published(c, engine);
    c.check(engine->get_singleton_object("InputMap") == input_map, "InputMap object");
    c.check(engine->get_singleton_object("Input") == input, "Input object");
    c.check(engine->get_singleton_object("ProjectSettings") == settings, "ProjectSettings object");
    c.check(engine->get_singleton_object("TranslationServer") == translations, "TranslationServer object");
    // A second marshalls object, made and freed by name above, left the first in place.
    c.check(_Marshalls::get_singleton() && _Marshalls::get_singleton() == core_wrapper_object("_marshalls") &&
                engine->get_singleton_object("Marshalls") == _Marshalls::get_singleton(),
            "Marshalls object");
    printf("pending:%s\n", pending_rows().c_str());

    // Clean-up frees its objects, then the core; a leaked object is reported
    // and the teardown still finishes.
    memdelete(input);
    memdelete(engine);
    memdelete(settings);
    memdelete(input_map);
    memdelete(Time::get_singleton());
    memdelete(translations);
    memnew(Object);
    {
        orvik::test::ReportCatcher reports;
        unregister_core_types();
        c.check(reports.mentions("ObjectDB instances leaked at exit"), "the leak was not reported");
    }
    c.check(CoreStringNames::get_singleton() == nullptr, "core names left");
    c.check(GlobalConstants::get_global_constant_count() == 0, "constants left");

    for (const std::string& f : c.failures) fprintf(stderr, "%s\n", f.c_str());
    fflush(nullptr);
    _exit(c.failures.empty() ? 0 : 1);
}

} // namespace

TEST(CoreClassTable, StartUpRegistersTheTableAndCleanUpFinishes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_start_up_and_clean_up(), ::testing::ExitedWithCode(0), "");
}
