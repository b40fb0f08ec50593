// Loaders and savers made from global script classes.

#include <gtest/gtest.h>

#include <string>

#include "core/class_db.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/script_language.h"
#include "tests/core/io/resource_files.h"
#include "tests/core/report_catcher.h"
#include "tests/support/toy_script.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

// A toy script whose instances are made of a chosen engine class.
class BasedToyScript : public orvik::test::ToyScript {
    ORVCLASS(BasedToyScript, orvik::test::ToyScript)

public:
    StringName base;
    StringName get_instance_base_type() const override { return base; }
};

// Reads "<base>.toy" into a script whose instances are of that engine class;
// "broken.toy" does not load, "plain.res" loads as no script.
class ScriptFileLoader : public ResourceFormatLoader {
    ORVCLASS(ScriptFileLoader, ResourceFormatLoader)

public:
    RES load(const String& p_path, const String&, Error* r_error) override {
        const String base = p_path.get_file().get_basename();
        if (base == "broken") return RES();
        if (p_path.get_extension() == "res") {
            Ref<Resource> res;
            res.instance();
            return res;
        }
        Ref<BasedToyScript> script;
        script.instance();
        script->base = base;
        if (r_error) *r_error = OK;
        return script;
    }
    void get_recognized_extensions(List<String>* p_extensions) const override {
        p_extensions->push_back("toy");
        p_extensions->push_back("res");
    }
};

class ScriptClassFormatsTest : public orvik::test::ResourceFilesTestBase {
protected:
    Ref<ScriptFileLoader> scripts;

    void SetUp() override {
        ResourceFilesTestBase::SetUp();
        static bool registered = [] {
            orvik::test::ensure_toy_script_class();
            ClassDB::register_class<Resource>();
            ClassDB::register_class<ResourceFormatLoader>();
            ClassDB::register_class<ResourceFormatSaver>();
            return true;
        }();
        (void)registered;
        scripts.instance();
        ResourceLoader::add_resource_format_loader(scripts);
    }
    void TearDown() override {
        ResourceLoader::remove_custom_loaders();
        ResourceSaver::remove_custom_savers();
        ResourceLoader::remove_resource_format_loader(scripts);
        ScriptServer::global_classes_clear();
        ResourceFilesTestBase::TearDown();
    }
};

TEST_F(ScriptClassFormatsTest, GlobalClassesBasedOnTheLoaderBaseBecomeLoaders) {
    ScriptServer::add_global_class("Direct", "ResourceFormatLoader", "ToyScript", "res://ResourceFormatLoader.toy");
    ScriptServer::add_global_class("Indirect", "Direct", "ToyScript", "res://ResourceFormatLoader.toy");
    ScriptServer::add_global_class("EngineDerived", "ImageLoaderLike", "ToyScript", "res://x/ResourceFormatLoader.toy");
    ScriptServer::add_global_class("Broken", "ResourceFormatLoader", "ToyScript", "res://broken.toy");
    ScriptServer::add_global_class("Again", "ResourceFormatLoader", "ToyScript", "res://y/ResourceFormatLoader.toy");

    ReportCatcher catcher;
    ResourceLoader::add_custom_loaders();
    // Direct and Indirect share a script: one loader; Broken fails; Again is added.
    EXPECT_EQ(ResourceLoader::get_loader_count(), 3);
    EXPECT_EQ(catcher.count(), 2u); // the broken script, reported by the load and by the check
    EXPECT_FALSE(ResourceLoader::add_custom_resource_format_loader("res://ResourceFormatLoader.toy"));
    EXPECT_EQ(catcher.count(), 2u); // already there: no report

    ResourceLoader::remove_custom_resource_format_loader("res://y/ResourceFormatLoader.toy");
    EXPECT_EQ(ResourceLoader::get_loader_count(), 2);
    ResourceLoader::remove_custom_loaders();
    EXPECT_EQ(ResourceLoader::get_loader_count(), 1); // the plain loader stays
}

TEST_F(ScriptClassFormatsTest, ScriptsThatAreNoLoadersAreRefused) {
    ReportCatcher catcher;
    EXPECT_FALSE(ResourceLoader::add_custom_resource_format_loader("res://Node.toy"));
    EXPECT_EQ(catcher.last().message, "Script does not inherit a CustomResourceLoader: res://Node.toy.");
    EXPECT_FALSE(ResourceLoader::add_custom_resource_format_loader("res://plain.res"));
    EXPECT_EQ(ResourceLoader::get_loader_count(), 1);

    EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://ResourceFormatLoader.toy"));
    EXPECT_EQ(catcher.last().message,
              "Script does not inherit a CustomResourceSaver: res://ResourceFormatLoader.toy.");
    EXPECT_TRUE(ResourceSaver::add_custom_resource_format_saver("res://ResourceFormatSaver.toy"));
    EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://ResourceFormatSaver.toy"));
    EXPECT_EQ(ResourceSaver::get_saver_count(), 1);
}

TEST_F(ScriptClassFormatsTest, AFullRegistryIsNoSuccess) {
    std::vector<Ref<ResourceFormatLoader>> fill;
    while (ResourceLoader::get_loader_count() < ResourceLoader::MAX_LOADERS) {
        Ref<ResourceFormatLoader> l;
        l.instance();
        ResourceLoader::add_resource_format_loader(l);
        fill.push_back(l);
    }
    ReportCatcher catcher;
    EXPECT_FALSE(ResourceLoader::add_custom_resource_format_loader("res://ResourceFormatLoader.toy"));
    EXPECT_EQ(ResourceLoader::get_loader_count(), ResourceLoader::MAX_LOADERS);
    for (Ref<ResourceFormatLoader>& l : fill) ResourceLoader::remove_resource_format_loader(l);
}

} // namespace
