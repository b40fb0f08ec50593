// The format loader base: its defaults, the answers of an attached script
// and the staged loads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dictionary.h"
#include "core/io/resource_loader.h"
#include "tests/core/io/resource_files.h"
#include "tests/core/report_catcher.h"
#include "tests/support/toy_script.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::ToyScript;
using orvik::test::u8;

// A staged load that answers a fixed list of poll codes.
class ScriptedStages : public ResourceInteractiveLoader {
    ORVCLASS(ScriptedStages, ResourceInteractiveLoader)

public:
    std::vector<Error> codes;
    size_t polls = 0;
    String local_path;
    RES resource;

    void set_local_path(const String& p_path) override { local_path = p_path; }
    Ref<Resource> get_resource() override { return resource; }
    Error poll() override { return polls < codes.size() ? codes[polls++] : ERR_FILE_EOF; }
    int get_stage() const override { return int(polls); }
    int get_stage_count() const override { return int(codes.size()); }
    void set_translation_remapped(bool) override {}
};

// Defines only the staged load; the whole load is the base's polling.
class StagedOnlyLoader : public ResourceFormatLoader {
    ORVCLASS(StagedOnlyLoader, ResourceFormatLoader)

public:
    std::vector<Error> codes;
    Ref<ScriptedStages> last;

    Ref<ResourceInteractiveLoader> load_interactive(const String&, const String&, Error* r_error) override {
        last.instance();
        last->codes = codes;
        last->resource.instance();
        if (r_error) *r_error = OK;
        return last;
    }
};

class FormatLoaderTest : public orvik::test::ResourceFilesTestBase {
protected:
    Ref<ResourceFormatLoader> plain;
    Ref<ToyScript> script;

    void SetUp() override {
        ResourceFilesTestBase::SetUp();
        orvik::test::ensure_toy_script_class();
        plain.instance();
        script.instance();
    }
    void TearDown() override {
        plain->set_script(RefPtr());
        ResourceFilesTestBase::TearDown();
    }
    void attach() { plain->set_script(script.get_ref_ptr()); }
    void answer(const char* p_method, Variant p_value) {
        script->add_method(p_method, [p_value](Object*, const Variant**, int, Variant::CallError&) { return p_value; });
    }
};

TEST_F(FormatLoaderTest, WithoutScriptOrOverrideTheDefaultsAnswer) {
    const String file = put("here.dat", "x");
    EXPECT_TRUE(plain->exists(file));
    EXPECT_FALSE(plain->exists("res://missing.dat"));
    EXPECT_TRUE(plain->is_import_valid(file));
    EXPECT_FALSE(plain->is_imported(file));
    EXPECT_EQ(plain->get_import_order(file), 0);
    EXPECT_EQ(u8(plain->get_import_group_file(file)), "");
    EXPECT_FALSE(plain->handles_type("Resource"));
    EXPECT_EQ(u8(plain->get_resource_type(file)), "");
    List<String> listed;
    plain->get_dependencies(file, &listed);
    plain->get_recognized_extensions(&listed);
    EXPECT_EQ(listed.size(), 0);
    EXPECT_EQ(plain->rename_dependencies(file, Map<String, String>()), OK);
}

TEST_F(FormatLoaderTest, ALoaderDefiningNeitherLoadFormFailsAtOnce) {
    ReportCatcher catcher;
    Error err = OK;
    EXPECT_TRUE(plain->load("res://a.dat", "res://a.dat", &err).is_null());
    EXPECT_EQ(err, ERR_UNAVAILABLE);
    EXPECT_EQ(catcher.count(), 1u);
    err = OK;
    EXPECT_TRUE(plain->load_interactive("res://a.dat", "res://a.dat", &err).is_null());
    EXPECT_EQ(err, ERR_UNAVAILABLE);
    EXPECT_EQ(catcher.count(), 2u);
    EXPECT_TRUE(catcher.mentions("defines neither 'load' nor 'load_interactive'"));
}

TEST_F(FormatLoaderTest, TheScriptAnswersWhatItDefines) {
    PoolStringArray extensions;
    extensions.push_back("toyres");
    extensions.push_back("TXT");
    answer("get_recognized_extensions", extensions);
    answer("handles_type", 1); // converted to bool
    answer("get_resource_type", "ToyResource");
    Dictionary seen;
    script->add_method("rename_dependencies", [&seen](Object*, const Variant** p_args, int, Variant::CallError&) {
        seen = *p_args[1];
        return Variant(int(ERR_FILE_CANT_WRITE));
    });
    script->add_method("get_dependencies", [](Object*, const Variant** p_args, int p_count, Variant::CallError&) {
        PoolStringArray deps;
        deps.push_back(String(*p_args[0]) + (p_count > 1 && bool(*p_args[1]) ? ":typed" : ""));
        return Variant(deps);
    });
    attach();

    EXPECT_TRUE(plain->recognize_path("res://a.txt"));
    EXPECT_TRUE(plain->recognize_path("res://a.toyres", "Anything"));
    EXPECT_FALSE(plain->recognize_path("res://a.png"));
    EXPECT_TRUE(plain->handles_type("Whatever"));
    EXPECT_EQ(u8(plain->get_resource_type("res://a.txt")), "ToyResource");

    List<String> deps;
    plain->get_dependencies("res://a.txt", &deps, true);
    ASSERT_EQ(deps.size(), 1);
    EXPECT_EQ(u8(deps.front()->get()), "res://a.txt:typed");

    EXPECT_EQ(plain->rename_dependencies("res://a.txt", Map<String, String>()), ERR_FILE_CANT_WRITE);
    EXPECT_EQ(seen.size(), 0); // an empty dictionary for no renames
    Map<String, String> renames;
    renames["res://old.png"] = "res://new.png";
    plain->rename_dependencies("res://a.txt", renames);
    EXPECT_EQ(u8(String(seen["res://old.png"])), "res://new.png");
}

TEST_F(FormatLoaderTest, AScriptLoadAnswersAResourceOrAnErrorCode) {
    struct Case {
        const char* name;
        Variant answer;
        bool resource;
        Error error;
    };
    Ref<Resource> made;
    made.instance();
    const Case cases[] = {
        {"resource", Variant(made), true, OK},
        {"error code", Variant(7), false, Error(7)},
        {"text", Variant("no resource"), false, OK},
    };
    attach();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer("load", c.answer);
        Error err = FAILED;
        RES got = plain->load("res://a.dat", "res://a.dat", &err);
        EXPECT_EQ(got.is_valid(), c.resource);
        EXPECT_EQ(err, c.error);
        err = FAILED;
        Ref<ResourceInteractiveLoader> staged = plain->load_interactive("res://a.dat", "res://a.dat", &err);
        EXPECT_EQ(staged.is_valid(), c.resource);
        if (staged.is_valid()) EXPECT_EQ(staged->get_resource(), made);
    }
}

TEST_F(FormatLoaderTest, TheDefaultLoadPollsTheStagedLoadToItsEnd) {
    Ref<StagedOnlyLoader> loader;
    loader.instance();
    loader->codes = {OK, OK, ERR_FILE_EOF};
    Error err = FAILED;
    RES got = loader->load("res://p.dat", "res://asked.dat", &err);
    EXPECT_TRUE(got.is_valid());
    EXPECT_EQ(err, OK);
    EXPECT_EQ(loader->last->polls, 3u);
    EXPECT_EQ(u8(loader->last->local_path), "res://asked.dat");

    loader->codes = {OK, ERR_FILE_CORRUPT};
    ReportCatcher catcher;
    got = loader->load("res://p.dat", "res://p.dat", &err);
    EXPECT_TRUE(got.is_null());
    EXPECT_EQ(err, ERR_FILE_CORRUPT);
    EXPECT_EQ(loader->last->polls, 2u);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().message, "Failed to load resource 'res://p.dat'.");
    EXPECT_EQ(loader->last->wait(), ERR_FILE_EOF);
}

} // namespace
