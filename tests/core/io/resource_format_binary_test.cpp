#include "core/io/resource_format_binary.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/class_db.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/quat.h"
#include "core/math/transform.h"
#include "core/math/transform_2d.h"
#include "core/node_path.h"
#include "tests/core/io/resource_files.h"
#include "tests/core/report_catcher.h"
#include "tests/support/source_paths.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

// A resource with one value of any type, one resource slot and a name.
class BinaryProbe : public Resource {
    ORVCLASS(BinaryProbe, Resource)

public:
    Variant value;
    RES child;
    void set_value(const Variant& p_value) { value = p_value; }
    Variant get_value() const { return value; }
    void set_child(const RES& p_child) { child = p_child; }
    RES get_child() const { return child; }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("set_value", &BinaryProbe::set_value);
        ClassDB::bind_method("get_value", &BinaryProbe::get_value);
        ClassDB::bind_method("set_child", &BinaryProbe::set_child);
        ClassDB::bind_method("get_child", &BinaryProbe::get_child);
        ClassDB::add_property("BinaryProbe", PropertyInfo(Variant::NIL, "value", PROPERTY_HINT_NONE, "",
                                                          PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ANY_TYPE),
                              "set_value", "get_value");
        ClassDB::add_property("BinaryProbe",
                              PropertyInfo(Variant::OBJECT, "child", PROPERTY_HINT_RESOURCE_TYPE, "Resource"),
                              "set_child", "get_child");
    }
};

class ResourceFormatBinaryTest : public orvik::test::ResourceFilesTestBase {
protected:
    Ref<ResourceFormatLoaderBinary> loader;
    Ref<ResourceFormatSaverBinary> saver;

    void SetUp() override {
        ResourceFilesTestBase::SetUp();
        static bool registered = [] {
            ClassDB::register_class<Resource>();
            ClassDB::register_class<BinaryProbe>();
            ClassDB::add_resource_base_extension("res", "Resource");
            return true;
        }();
        (void)registered;
        loader.instance();
        saver.instance();
        ResourceLoader::add_resource_format_loader(loader);
        ResourceSaver::add_resource_format_saver(saver);
    }
    void TearDown() override {
        ResourceLoader::remove_resource_format_loader(loader);
        ResourceSaver::remove_resource_format_saver(saver);
        ResourceLoader::set_abort_on_missing_resources(true);
        ResourceFilesTestBase::TearDown();
    }

    Ref<BinaryProbe> probe(const Variant& p_value) {
        Ref<BinaryProbe> p;
        p.instance();
        p->value = p_value;
        return p;
    }
    std::string bytes_of(const char* p_name) { return orvik::test::read_file(project / p_name); }
};

Array every_value() {
    Array a;
    PoolByteArray bytes;
    for (int i = 0; i < 5; i++) bytes.push_back(uint8_t(i + 250));
    PoolIntArray ints;
    ints.push_back(-7);
    ints.push_back(0x12345678);
    PoolRealArray reals;
    reals.push_back(0.25f);
    reals.push_back(-3.5f);
    PoolStringArray strings;
    strings.push_back("");
    strings.push_back(String::utf8("héllo"));
    PoolVector2Array v2s;
    v2s.push_back(Vector2(1, 2));
    PoolVector3Array v3s;
    v3s.push_back(Vector3(1, 2, 3));
    PoolColorArray colors;
    colors.push_back(Color(0.5, 0.25, 1, 0.75));
    Dictionary d;
    d["key"] = 5;
    d[7] = Array();
    const Variant values[] = {
        Variant(),
        true,
        2147483647,
        int64_t(2147483648LL),
        int64_t(-2147483649LL),
        0.5,
        0.1,
        String("text"),
        String(""),
        Vector2(1.5, -2),
        Rect2(1, 2, 3, 4),
        Vector3(1, 2, 3),
        Plane(1, 0, 0, 4),
        Quat(0, 0, 0, 1),
        AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
        Basis(),
        Transform(Basis(), Vector3(7, 8, 9)),
        Transform2D(),
        Color(1, 0.5, 0.25, 1),
        NodePath("/root/a:b:c"),
        NodePath("rel/path"),
        d,
        bytes,
        ints,
        reals,
        strings,
        v2s,
        v3s,
        colors,
    };
    for (const Variant& v : values) a.push_back(v);
    return a;
}

TEST_F(ResourceFormatBinaryTest, EveryValueTypeReadsBackInEveryForm) {
    const Array values = every_value();
    struct Form {
        const char* name;
        uint32_t flags;
        const char* magic;
    };
    const Form forms[] = {
        {"plain", 0, "RSRC"},
        {"big-endian", ResourceSaver::FLAG_SAVE_BIG_ENDIAN, "RSRC"},
        {"compressed", ResourceSaver::FLAG_COMPRESS, "RSCC"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        ASSERT_EQ(ResourceSaver::save("res://values.res", probe(values), form.flags), OK);
        EXPECT_EQ(bytes_of("values.res").substr(0, 4), form.magic);
        Ref<BinaryProbe> back = ResourceLoader::load("res://values.res", "", true);
        ASSERT_TRUE(back.is_valid());
        const Array got = back->value;
        ASSERT_EQ(got.size(), values.size());
        for (int i = 0; i < values.size(); i++) {
            SCOPED_TRACE(u8(String(values[i])));
            EXPECT_EQ(got[i].get_type(), values[i].get_type());
            EXPECT_EQ(u8(String(got[i])), u8(String(values[i]))); // containers compare by content
            if (values[i].get_type() == Variant::REAL) EXPECT_EQ(double(got[i]), double(values[i]));
        }
    }
    // The flag word stays little-endian; what follows is big-endian.
    ResourceSaver::save("res://values.res", probe(1), ResourceSaver::FLAG_SAVE_BIG_ENDIAN);
    EXPECT_EQ(bytes_of("values.res").substr(4, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(bytes_of("values.res").substr(12, 4), std::string("\0\0\0\x03", 4));
    EXPECT_EQ(u8(ResourceLoader::get_resource_type("res://values.res")), "BinaryProbe");
}

TEST_F(ResourceFormatBinaryTest, EmbeddedAndExternalResources) {
    std::filesystem::create_directories(project / "sub");
    Ref<BinaryProbe> dep = probe(String("on its own"));
    ASSERT_EQ(ResourceSaver::save("res://sub/dep.res", dep), OK);
    dep->set_path("res://sub/dep.res");

    Ref<BinaryProbe> inner = probe(String("inner"));
    inner->child = dep;
    Ref<BinaryProbe> main = probe(String("main"));
    main->child = inner;
    ASSERT_EQ(ResourceSaver::save("res://sub/main.res", main, ResourceSaver::FLAG_RELATIVE_PATHS), OK);
    EXPECT_EQ(inner->get_subindex(), 1);
    dep.unref();

    List<String> deps;
    ResourceLoader::get_dependencies("res://sub/main.res", &deps, true);
    ASSERT_EQ(deps.size(), 1);
    EXPECT_EQ(u8(deps.front()->get()), "./dep.res::BinaryProbe"); // relative, as stored

    Ref<ResourceInteractiveLoader> staged = ResourceLoader::load_interactive("res://sub/main.res");
    ASSERT_TRUE(staged.is_valid());
    EXPECT_EQ(staged->get_stage_count(), 3);
    EXPECT_EQ(staged->poll(), OK); // the dependency
    EXPECT_EQ(staged->poll(), OK); // the embedded resource
    EXPECT_TRUE(staged->get_resource().is_null());
    EXPECT_EQ(staged->poll(), OK); // the main resource
    EXPECT_EQ(staged->poll(), ERR_FILE_EOF);
    Ref<BinaryProbe> loaded = staged->get_resource();
    ASSERT_TRUE(loaded.is_valid());
    Ref<BinaryProbe> loaded_inner = loaded->child;
    ASSERT_TRUE(loaded_inner.is_valid());
    EXPECT_EQ(u8(loaded_inner->get_path()), "res://sub/main.res::1");
    Ref<BinaryProbe> loaded_dep = loaded_inner->child;
    ASSERT_TRUE(loaded_dep.is_valid());
    EXPECT_EQ(u8(String(loaded_dep->value)), "on its own");
    EXPECT_EQ(u8(loaded_dep->get_path()), "res://sub/dep.res");
}

TEST_F(ResourceFormatBinaryTest, MissingDependencies) {
    Ref<BinaryProbe> dep = probe(1);
    ASSERT_EQ(ResourceSaver::save("res://gone.res", dep), OK);
    dep->set_path("res://gone.res");
    ASSERT_EQ(ResourceSaver::save("res://needs.res", probe(dep)), OK);
    dep.unref();
    std::filesystem::remove(project / "gone.res");

    ReportCatcher catcher;
    Error err = OK;
    EXPECT_TRUE(ResourceLoader::load("res://needs.res", "", true, &err).is_null());
    EXPECT_TRUE(catcher.mentions("Can't load dependency: res://gone.res."));

    ResourceLoader::set_abort_on_missing_resources(false);
    Ref<BinaryProbe> loaded = ResourceLoader::load("res://needs.res", "", true);
    ASSERT_TRUE(loaded.is_valid());
    EXPECT_TRUE(RES(loaded->value).is_null());
}

TEST_F(ResourceFormatBinaryTest, RenamingDependenciesInPlace) {
    for (uint32_t flags : {0u, uint32_t(ResourceSaver::FLAG_RELATIVE_PATHS), uint32_t(ResourceSaver::FLAG_COMPRESS)}) {
        SCOPED_TRACE(flags);
        Ref<BinaryProbe> a = probe(String("a"));
        Ref<BinaryProbe> b = probe(String("b"));
        ASSERT_EQ(ResourceSaver::save("res://a.res", a), OK);
        ASSERT_EQ(ResourceSaver::save("res://b.res", b), OK);
        a->set_path("res://a.res");
        ASSERT_EQ(ResourceSaver::save("res://user.res", probe(a), flags), OK);
        a.unref();
        b.unref();

        Map<String, String> renames;
        renames["res://a.res"] = "res://b.res";
        ASSERT_EQ(ResourceLoader::rename_dependencies("res://user.res", renames), OK);
        EXPECT_FALSE(std::filesystem::exists(project / "user.res.depren"));
        Ref<BinaryProbe> user = ResourceLoader::load("res://user.res", "", true);
        ASSERT_TRUE(user.is_valid());
        Ref<BinaryProbe> dep = user->value;
        ASSERT_TRUE(dep.is_valid());
        EXPECT_EQ(u8(String(dep->value)), "b");
    }
}

TEST_F(ResourceFormatBinaryTest, DamagedFilesAreRefusedWhereverTheyEnd) {
    ASSERT_EQ(ResourceSaver::save("res://good.res", probe(every_value())), OK);
    const std::string good = bytes_of("good.res");
    ReportCatcher catcher;

    struct Case {
        const char* name;
        size_t at;
        std::string bytes;
        Error error;
    };
    const Case cases[] = {
        {"magic", 0, "RSCX", ERR_FILE_UNRECOGNIZED},
        {"major version", 12, std::string("\x04\0\0\0", 4), ERR_FILE_UNRECOGNIZED},
        {"format version", 20, std::string("\x04\0\0\0", 4), ERR_FILE_UNRECOGNIZED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        bad.replace(c.at, c.bytes.size(), c.bytes);
        put("bad.res", bad);
        Error err = OK;
        Ref<ResourceInteractiveLoader> staged = loader->load_interactive("res://bad.res", "", &err);
        ASSERT_TRUE(staged.is_valid());
        EXPECT_EQ(staged->poll(), c.error);
        EXPECT_EQ(u8(loader->get_resource_type("res://bad.res")), "");
    }
    // Every cut of the file (the trailing magic is never read) and every
    // flipped byte of its tables fails or loads, never reads outside it.
    for (size_t cut = 0; cut + 4 < good.size(); cut += 7) {
        put("cut.res", good.substr(0, cut));
        Ref<ResourceInteractiveLoader> staged = loader->load_interactive("res://cut.res", "", nullptr);
        if (staged.is_valid()) EXPECT_NE(staged->wait(), ERR_FILE_EOF) << cut;
    }
    for (size_t at = 24; at < good.size() && at < 400; at++) {
        std::string bad = good;
        bad[at] = char(0xff);
        put("flip.res", bad);
        Ref<ResourceInteractiveLoader> staged = loader->load_interactive("res://flip.res", "", nullptr);
        if (staged.is_valid()) staged->wait();
    }
}

TEST_F(ResourceFormatBinaryTest, FilesWrittenByHandFromTheLayoutRead) {
    const std::string script = orvik::test::source_dir() + "/tests/core/io/resource_format_binary_fixtures.py";
    ASSERT_EQ(orvik::test::run_command("python3 '" + script + "' '" + project.path().string() + "'"), 0);
    ResourceLoader::set_abort_on_missing_resources(false);
    for (const char* path : {"res://plain.res", "res://packed.res"}) {
        SCOPED_TRACE(path);
        ReportCatcher catcher;
        RES res = ResourceLoader::load(path, "", true);
        ASSERT_TRUE(res.is_valid());
        EXPECT_EQ(u8(res->get_name()), "main");
        List<String> deps;
        ResourceLoader::get_dependencies(path, &deps);
        ASSERT_EQ(deps.size(), 1);
        EXPECT_EQ(u8(deps.front()->get()), "res://missing.res");
    }
}

TEST_F(ResourceFormatBinaryTest, AFailedSaveKeepsTheOldFile) {
    ASSERT_EQ(ResourceSaver::save("res://keep.res", probe(1)), OK);
    const std::string before = bytes_of("keep.res");
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(int(ResourceSaver::save("res://keep.res", probe(every_value()))));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), int(ERR_CANT_CREATE));
    EXPECT_EQ(bytes_of("keep.res"), before);
}

} // namespace
