// The JSON, Engine, ClassDB, ResourceLoader and ResourceSaver singletons as
// scripts call them: JSON against Python's json, the engine's values and
// switches, class queries and instancing, and real saves and loads through
// the binary resource format.

#include <string>

#include "core/engine.h"
#include "core/io/resource_format_binary.h"
#include "core/resource.h"
#include "tests/core/bind/bind_test_support.h"
#include "tests/core/io/resource_files.h"
#include "tests/core/report_catcher.h"

using namespace orvik::test;

namespace {

class BindSingletonsTest : public ResourceFilesTestBase {
protected:
    static void SetUpTestSuite() {
        ObjectNamesTestBase::SetUpTestSuite();
        ClassDB::register_class<JSONParseResult>();
        ClassDB::register_class<_JSON>();
        ClassDB::register_class<_Engine>();
        ClassDB::register_class<_ClassDB>();
        ClassDB::register_class<_ResourceLoader>();
        ClassDB::register_class<_ResourceSaver>();
        ClassDB::register_class<_File>();
        ClassDB::register_class<Resource>();
    }
};

} // namespace

TEST_F(BindSingletonsTest, JsonPrintsAndParsesLikePython) {
    _JSON* json = memnew(_JSON);
    Dictionary d;
    d["b"] = 1;
    d["a"] = Array();
    EXPECT_EQ(U(bcall(json, "print", d)), "{\"b\":1,\"a\":[]}");
    EXPECT_EQ(U(bcall(json, "print", d, "", true)), "{\"a\":[],\"b\":1}");
    EXPECT_EQ(U(bcall(json, "print", d, "  ")), "{\n  \"b\": 1,\n  \"a\": [\n\n  ]\n}");

    struct Case {
        const char* text;
        int error;
        const char* error_string;
        int line;
    };
    const Case cases[] = {
        {"{\"k\": [1, 2.5, \"x\"]}", OK, "", 0},
        {"{\"k\": 1}\n", OK, "", 1},
        {"", ERR_PARSE_ERROR, "", 0},
        {"1 2", ERR_PARSE_ERROR, "Expected 'EOF'", 0},
        {"[\n1,\n?]", ERR_PARSE_ERROR, nullptr, 2},
    };
    for (const Case& c : cases) {
        ReportCatcher catcher;
        Ref<JSONParseResult> r = bcall(json, "parse", c.text);
        ASSERT_TRUE(r.is_valid()) << c.text;
        EXPECT_EQ(int(bcall(r.ptr(), "get_error")), c.error) << c.text;
        EXPECT_EQ(int(r->get_error_line()), c.line) << c.text;
        if (c.error_string) {
            EXPECT_EQ(U(r->get_error_string()), c.error_string) << c.text;
        }
        if (c.error == OK) {
            EXPECT_EQ(catcher.count(), 0u);
            continue;
        }
        EXPECT_EQ(r->get_result().get_type(), Variant::NIL);
        ASSERT_EQ(catcher.count(), 1u);
        EXPECT_EQ(catcher.last().error,
                  "Error parsing JSON at line " + std::to_string(c.line) + ": " + U(r->get_error_string()));
    }
    Ref<JSONParseResult> number = bcall(json, "parse", "3");
    EXPECT_EQ(number->get_result().get_type(), Variant::REAL);
    Ref<JSONParseResult> other = bcall(json, "parse", "3");
    other->set_error_line(9);
    EXPECT_EQ(number->get_error_line(), 0);

    // A document Python's json wrote reads back to the same values.
    project.write("py.json.py",
                  "import json,sys\njson.dump({'name': 'caf\\u00e9', 'n': [1, -2.5e3, True, None]}, "
                  "open(sys.argv[1], 'w'))\n");
    ASSERT_EQ(
        run_command("python3 " + (project / "py.json.py").string() + " " + (project / "py.json").string()),
        0);
    Ref<JSONParseResult> py = bcall(json, "parse", s8(read_file(project / "py.json")));
    ASSERT_EQ(int(py->get_error()), OK);
    const Dictionary got = py->get_result();
    EXPECT_EQ(u8(got["name"]), "caf\xc3\xa9");
    const Array n = got["n"];
    EXPECT_EQ(double(n[1]), -2500.0);
    EXPECT_EQ(n[3].get_type(), Variant::NIL);
    memdelete(json);
}

TEST_F(BindSingletonsTest, EngineValuesGoThroughTheEngine) {
    Engine engine;
    _Engine* e = memnew(_Engine);
    ReportCatcher catcher;
    bcall(e, "set_iterations_per_second", 30);
    for (int bad : {0, -5}) {
        bcall(e, "set_iterations_per_second", bad);
        EXPECT_EQ(catcher.last().message, "Engine iterations per second must be greater than 0.");
    }
    EXPECT_EQ(int(bcall(e, "get_iterations_per_second")), 30);
    e->set("target_fps", -1);
    EXPECT_EQ(int(e->get("target_fps")), 0);
    bcall(e, "set_physics_jitter_fix", -0.5);
    EXPECT_EQ(double(bcall(e, "get_physics_jitter_fix")), 0.0);
    for (double scale : {0.0, -1.0}) {
        bcall(e, "set_time_scale", scale);
        EXPECT_EQ(double(e->get("time_scale")), scale);
    }
    bcall(e, "set_editor_hint", true);
    EXPECT_FALSE(bool(e->get("editor_hint")));

    engine.add_singleton(Engine::Singleton("Probe", e));
    EXPECT_EQ(bcall(e, "get_singleton", "Probe").operator Object*(), e);
    catcher.clear();
    EXPECT_FALSE(bool(bcall(e, "has_singleton", "Nope")));
    EXPECT_EQ(catcher.count(), 0u);
    EXPECT_EQ(bcall(e, "get_singleton", "Nope").operator Object*(), nullptr);
    EXPECT_EQ(catcher.last().message, "Failed to retrieve non-existent singleton 'Nope'.");

    const Dictionary v = bcall(e, "get_version_info");
    EXPECT_EQ(int(v["hex"]), int(v["major"]) * 65536 + int(v["minor"]) * 256 + int(v["patch"]));

    List<PropertyInfo> props;
    e->get_property_list(&props);
    std::vector<std::string> names;
    for (const List<PropertyInfo>::Element* E = props.front(); E; E = E->next())
        names.push_back(U(E->get().name));
    EXPECT_EQ(
        std::vector<std::string>(names.begin(), names.begin() + 7),
        (std::vector<std::string>{"_Engine", "editor_hint", "print_error_messages", "iterations_per_second",
                                  "target_fps", "time_scale", "physics_jitter_fix"}));
    memdelete(e);
}

TEST_F(BindSingletonsTest, ClassQueriesAnswerAsScriptValues) {
    _ClassDB* db = memnew(_ClassDB);
    const PoolStringArray all = bcall(db, "get_class_list");
    int objects = 0;
    for (int i = 0; i < all.size(); i++) objects += all[i] == "Object" ? 1 : 0;
    EXPECT_EQ(objects, 1);
    const PoolStringArray heirs = bcall(db, "get_inheriters_from_class", "Reference");
    bool has_file = false;
    for (int i = 0; i < heirs.size(); i++) {
        EXPECT_NE(U(heirs[i]), "Reference");
        has_file = has_file || heirs[i] == "_File";
    }
    EXPECT_TRUE(has_file);

    ReportCatcher catcher;
    EXPECT_EQ(U(bcall(db, "get_parent_class", "Object")), "");
    EXPECT_TRUE(bool(bcall(db, "is_parent_class", "Nowhere", "Nowhere")));
    EXPECT_EQ(catcher.count(), 0u);
    EXPECT_TRUE(bool(bcall(db, "is_parent_class", "_File", "Reference")));

    {
        const Variant made = bcall(db, "instance", "_File");
        Reference* ref = Object::cast_to<Reference>(made.operator Object*());
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->reference_get_count(), 1);
    }
    EXPECT_EQ(bcall(db, "instance", "Nowhere").get_type(), Variant::NIL);

    const Array methods = bcall(db, "class_get_method_list", "_File", true);
    ASSERT_GT(methods.size(), 40);
    for (int i = 0; i < methods.size(); i++) EXPECT_EQ(Dictionary(methods[i]).size(), 1);
    const Array inherited = bcall(db, "class_get_method_list", "_File");
    EXPECT_GT(inherited.size(), methods.size());

    catcher.clear();
    EXPECT_FALSE(bool(bcall(db, "class_has_integer_constant", "_File", "NOPE")));
    EXPECT_EQ(catcher.count(), 0u);
    EXPECT_EQ(int(bcall(db, "class_get_integer_constant", "_File", "NOPE")), 0);
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(int(bcall(db, "class_get_integer_constant", "_File", "WRITE_READ")), 7);
    EXPECT_EQ(U(bcall(db, "class_get_category", "_File")), "");

    Ref<_File> f = memnew(_File);
    EXPECT_EQ(int(bcall(db, "class_set_property", f.ptr(), "endian_swap", true)), OK);
    EXPECT_TRUE(f->get_endian_swap());
    EXPECT_TRUE(bool(bcall(db, "class_get_property", f.ptr(), "endian_swap")));
    EXPECT_EQ(int(bcall(db, "class_get_property", f.ptr(), "READ")), 1);
    EXPECT_EQ(int(bcall(db, "class_set_property", f.ptr(), "nothing", 1)), ERR_UNAVAILABLE);
    memdelete(db);
}

TEST_F(BindSingletonsTest, ResourcesSaveAndLoadThroughTheBinaryFormat) {
    Ref<ResourceFormatSaverBinary> saver;
    saver.instance();
    Ref<ResourceFormatLoaderBinary> loader;
    loader.instance();
    ResourceSaver::add_resource_format_saver(saver);
    ResourceLoader::add_resource_format_loader(loader);
    _ResourceLoader* rl = memnew(_ResourceLoader);
    _ResourceSaver* rs = memnew(_ResourceSaver);
    ReportCatcher catcher;

    EXPECT_EQ(int(bcall(rs, "save", "res://none.res", Variant())), ERR_INVALID_PARAMETER);
    EXPECT_EQ(catcher.last().message, "Can't save empty resource to path 'res://none.res'.");
    EXPECT_EQ(PoolStringArray(bcall(rs, "get_recognized_extensions", Variant())).size(), 0);
    EXPECT_EQ(catcher.last().message, "It's not a reference to a valid Resource object.");

    Ref<Resource> res(memnew(Resource));
    res->set_name("saved");
    EXPECT_EQ(int(bcall(rs, "save", "res://a.unknownext", res)), ERR_FILE_UNRECOGNIZED);
    EXPECT_EQ(int(bcall(rs, "save", "res://a.res", res, 33)), OK);
    EXPECT_GT(PoolStringArray(bcall(rs, "get_recognized_extensions", res)).size(), 0);

    EXPECT_FALSE(bool(bcall(rl, "has_cached", "res://a.res")));
    EXPECT_TRUE(bool(bcall(rl, "exists", "res://a.res")));
    Ref<Resource> back = bcall(rl, "load", "res://a.res");
    ASSERT_TRUE(back.is_valid());
    EXPECT_EQ(U(back->get_name()), "saved");
    EXPECT_TRUE(bool(bcall(rl, "has_cached", "res://a.res")));
    Ref<Resource> again = bcall(rl, "load", "res://a.res");
    EXPECT_EQ(again.ptr(), back.ptr());
    Ref<Resource> fresh = bcall(rl, "load", "res://a.res", "", true);
    EXPECT_NE(fresh.ptr(), back.ptr());

    catcher.clear();
    for (int i = 0; i < 2; i++) EXPECT_TRUE(bool(bcall(rl, "has", "res://a.res")));
    EXPECT_EQ(catcher.count(), 2u);
    EXPECT_EQ(catcher.last().type, ERR_HANDLER_WARNING);

    EXPECT_EQ(bcall(rl, "load", "missing.res").operator Object*(), nullptr);
    EXPECT_TRUE(catcher.has_message_containing("Error loading resource: 'missing.res'."));
    EXPECT_EQ(PoolStringArray(bcall(rl, "get_dependencies", "res://x.unknownext")).size(), 0);
    EXPECT_EQ(PoolStringArray(bcall(rl, "get_recognized_extensions_for_type", "NoSuchType")).size(), 0);

    back.unref();
    again.unref();
    fresh.unref();
    memdelete(rl);
    memdelete(rs);
    ResourceSaver::remove_resource_format_saver(saver);
    ResourceLoader::remove_resource_format_loader(loader);
}
