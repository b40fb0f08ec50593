#include "core/io/resource_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

// Reads files of one extension into plain resources named after the path
// that was asked for; can be told to fail or to ask for the same path again.
class ProbeLoader : public ResourceFormatLoader {
    ORVCLASS(ProbeLoader, ResourceFormatLoader)

public:
    String extension = "probe";
    int loads = 0;
    bool fail = false;
    bool reenter = false;
    RES inner;
    Error inner_error = OK;

    RES load(const String& p_path, const String& p_original_path, Error* r_error) override {
        loads++;
        if (reenter) inner = ResourceLoader::load(p_path, "", false, &inner_error);
        if (fail) {
            if (r_error) *r_error = ERR_FILE_CORRUPT;
            return RES();
        }
        Ref<Resource> res;
        res.instance();
        res->set_name(p_original_path);
        if (r_error) *r_error = OK;
        return res;
    }
    void get_recognized_extensions(List<String>* p_extensions) const override {
        p_extensions->push_back(extension);
    }
};

std::string last_callback_path;
void remember_path(RES, const String& p_path) {
    last_callback_path = u8(p_path);
}

// Each test registers its own loaders and leaves the registry empty again.
class ResourceLoaderTest : public orvik::test::VariantTestBase {
protected:
    Ref<ProbeLoader> probe;
    void SetUp() override {
        VariantTestBase::SetUp();
        probe.instance();
        ResourceLoader::add_resource_format_loader(probe);
    }
    void TearDown() override {
        ResourceLoader::remove_resource_format_loader(probe);
        ResourceLoader::set_load_callback(nullptr);
        EXPECT_EQ(ResourceLoader::get_loader_count(), 0);
    }
};

TEST_F(ResourceLoaderTest, LoadsOnceAndThenFromTheCache) {
    ResourceLoader::set_load_callback(remember_path);
    Error err = FAILED;
    RES first = ResourceLoader::load("a.probe", "", false, &err);
    ASSERT_TRUE(first.is_valid());
    EXPECT_EQ(err, OK);
    EXPECT_EQ(u8(first->get_path()), "res://a.probe");
    EXPECT_EQ(u8(first->get_name()), "res://a.probe");
    EXPECT_EQ(last_callback_path, "a.probe");
    EXPECT_EQ(ResourceCache::get("res://a.probe"), first.ptr());

    last_callback_path.clear();
    err = FAILED;
    RES again = ResourceLoader::load("res://a.probe", "", false, &err);
    EXPECT_EQ(again, first);
    EXPECT_EQ(err, OK);
    EXPECT_EQ(probe->loads, 1);
    EXPECT_EQ(last_callback_path, ""); // a cache hit calls nobody

    RES fresh = ResourceLoader::load("res://a.probe", "", true);
    ASSERT_TRUE(fresh.is_valid());
    EXPECT_NE(fresh, first);
    EXPECT_EQ(u8(fresh->get_path()), "");
    EXPECT_EQ(probe->loads, 2);
    EXPECT_EQ(last_callback_path, "res://a.probe");

    first.unref();
    again.unref();
    EXPECT_FALSE(ResourceCache::has("res://a.probe"));
}

TEST_F(ResourceLoaderTest, AResourceAskingForItselfIsACycle) {
    probe->reenter = true;
    ReportCatcher catcher;
    RES outer = ResourceLoader::load("res://c.probe");
    ASSERT_TRUE(outer.is_valid());
    EXPECT_TRUE(probe->inner.is_null());
    EXPECT_EQ(probe->inner_error, ERR_CANT_OPEN);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().message, "Resource: 'res://c.probe' is already being loaded. Cyclic reference?");
    // The outer load finished and left no entry behind: the path loads again from the cache.
    probe->reenter = false;
    EXPECT_EQ(ResourceLoader::load("res://c.probe"), outer);
}

TEST_F(ResourceLoaderTest, LoadersAreAskedInOrderUntilOneReads) {
    Ref<ProbeLoader> failing;
    failing.instance();
    failing->fail = true;
    ResourceLoader::add_resource_format_loader(failing, true);
    ReportCatcher catcher;
    RES res = ResourceLoader::load("res://b.probe", "", true);
    EXPECT_TRUE(res.is_valid());
    EXPECT_EQ(failing->loads, 1);
    EXPECT_EQ(probe->loads, 1);
    EXPECT_EQ(catcher.count(), 0u);

    probe->fail = true;
    Error err = OK;
    res = ResourceLoader::load("res://b.probe", "", false, &err);
    EXPECT_TRUE(res.is_null());
    EXPECT_EQ(err, ERR_FILE_CORRUPT); // what the last loader left
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().message, "Failed loading resource: res://b.probe. Make sure resources have been "
                                      "imported by opening the project in the editor at least once.");

    res = ResourceLoader::load("res://b.other", "", false, &err);
    EXPECT_TRUE(res.is_null());
    EXPECT_EQ(err, ERR_CANT_OPEN);
    EXPECT_EQ(catcher.last().message, "No loader found for resource: res://b.other.");
    ResourceLoader::remove_resource_format_loader(failing);
}

TEST_F(ResourceLoaderTest, RegistryBoundsAndRemoval) {
    Ref<ProbeLoader> extra[ResourceLoader::MAX_LOADERS];
    for (int i = 1; i < ResourceLoader::MAX_LOADERS; i++) {
        extra[i].instance();
        ResourceLoader::add_resource_format_loader(extra[i]);
    }
    EXPECT_EQ(ResourceLoader::get_loader_count(), ResourceLoader::MAX_LOADERS);
    ReportCatcher catcher;
    Ref<ProbeLoader> one_too_many;
    one_too_many.instance();
    ResourceLoader::add_resource_format_loader(one_too_many);
    EXPECT_EQ(ResourceLoader::get_loader_count(), ResourceLoader::MAX_LOADERS);
    ResourceLoader::remove_resource_format_loader(one_too_many); // not registered
    EXPECT_EQ(catcher.count(), 2u);
    EXPECT_EQ(ResourceLoader::get_loader_count(), ResourceLoader::MAX_LOADERS);
    for (int i = 1; i < ResourceLoader::MAX_LOADERS; i++)
        ResourceLoader::remove_resource_format_loader(extra[i]);
    EXPECT_EQ(ResourceLoader::get_loader_count(), 1);
}

TEST_F(ResourceLoaderTest, PathsAreRecognisedByTheirLastExtension) {
    probe->extension = "png";
    EXPECT_TRUE(probe->recognize_path("res://icon.PNG"));
    probe->extension = "gz";
    EXPECT_TRUE(probe->recognize_path("res://a.tar.gz"));
    probe->extension = "tar.gz";
    EXPECT_FALSE(probe->recognize_path("res://a.tar.gz"));
    probe->extension = "";
    EXPECT_TRUE(probe->recognize_path("res://a.dir/file"));
    // A type hint the loader does not handle hides every extension.
    EXPECT_FALSE(probe->recognize_path("res://a.dir/file", "Texture"));
}

} // namespace
