#pragma once

// Running scripts in tests: the engine's core classes and the language set
// up once per test program, scripts compiled from text, and calls on them.

#include <initializer_list>
#include <string>

#include "core/class_db.h"
#include "core/engine.h"
#include "core/register_core_types.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_language.h"
#include "modules/ovscript/register_types.h"
#include "scene/register_scene_types.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/modules/ovscript/ovscript_test_support.h"

namespace orvik::test::ovscript {

inline void ensure_ovscript_language() {
    static bool done = [] {
        if (!ClassDB::class_exists("Resource")) register_core_types();
        // Scripts load other scripts by path through the real file system.
        for (FileAccess::AccessType t :
             {FileAccess::ACCESS_RESOURCES, FileAccess::ACCESS_USERDATA, FileAccess::ACCESS_FILESYSTEM})
            FileAccess::make_default<FileAccessUnix>(t);
        for (DirAccess::AccessType t :
             {DirAccess::ACCESS_RESOURCES, DirAccess::ACCESS_USERDATA, DirAccess::ACCESS_FILESYSTEM})
            DirAccess::make_default<DirAccessUnix>(t);
        // Game scripts extend nodes and the scene tree: the scene classes
        // are there before the language fills its table of engine classes.
        // (A running tree's settings and message queue are made by the
        // tests that run one, as other tests make their own settings.)
        if (!OS::get_singleton()) (new orvik::test::TestOS)->initialize_core();
        if (!Engine::get_singleton()) new Engine;
        if (!ClassDB::class_exists("Node")) register_scene_types();
        register_ovscript_types();
        OVScriptLanguage::get_singleton()->init();
        return true;
    }();
    (void)done;
}

// A script compiled from text; invalid (with the report caught) on errors.
inline Ref<OVScript> make_script(const std::string& p_source, const String& p_path = "") {
    Ref<OVScript> script = memnew(OVScript);
    if (!p_path.empty()) script->set_path(p_path);
    script->set_source_code(from_std(p_source));
    script->reload();
    return script;
}

// A call with its outcome.
struct CallResult {
    Variant value;
    Variant::CallError error;
};

inline CallResult call_on(Object* p_obj, const char* p_method, std::initializer_list<Variant> p_args = {}) {
    const Variant* ptrs[8] = {};
    int n = 0;
    for (const Variant& v : p_args) ptrs[n++] = &v;
    CallResult r;
    r.value = p_obj->call(p_method, ptrs, n, r.error);
    return r;
}

inline Variant call_ok(Object* p_obj, const char* p_method, std::initializer_list<Variant> p_args = {}) {
    const CallResult r = call_on(p_obj, p_method, p_args);
    EXPECT_EQ(r.error.error, Variant::CallError::CALL_OK) << p_method;
    return r.value;
}

// A new object carrying the script, made the way script code makes one.
inline Variant new_instance(const Ref<OVScript>& p_script, std::initializer_list<Variant> p_args = {}) {
    const Variant* ptrs[8] = {};
    int n = 0;
    for (const Variant& v : p_args) ptrs[n++] = &v;
    Variant::CallError err;
    return p_script->_new(ptrs, n, err);
}

// The engine's own start-up of the core (name table, value methods, core
// classes) stands in for the lighter set-up of the parser's tests.
class OVScriptRunTest : public ::testing::Test {
protected:
    void SetUp() override { ensure_ovscript_language(); }
};

} // namespace orvik::test::ovscript
