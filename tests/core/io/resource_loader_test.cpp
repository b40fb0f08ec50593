#include "core/io/resource_loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/io/resource_files.h"
#include "tests/core/report_catcher.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

// Reads files of one extension into plain resources named after the path
// that was asked for; can be told to fail or to ask for the same path
// again, and records what the queries hand it.
class ProbeLoader : public ResourceFormatLoader {
    ORVCLASS(ProbeLoader, ResourceFormatLoader)

public:
    String extension = "probe";
    std::atomic<int> loads{0};
    bool fail = false;
    bool reenter = false;
    RES inner;
    Error inner_error = OK;
    String last_query;
    std::vector<std::string> dependencies;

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
    void get_dependencies(const String& p_path, List<String>* p_dependencies, bool) override {
        last_query = p_path;
        for (const std::string& d : dependencies) p_dependencies->push_back(orvik::test::s8(d));
    }
    int get_import_order(const String& p_path) const override {
        const_cast<ProbeLoader*>(this)->last_query = p_path;
        return 7;
    }
};

std::string last_callback_path;
int callback_calls = 0;
void remember_path(RES, const String& p_path) {
    last_callback_path = u8(p_path);
    callback_calls++;
}

// Each test registers its own loaders and leaves the registry empty again.
class ResourceLoaderTest : public orvik::test::ResourceFilesTestBase {
protected:
    Ref<ProbeLoader> probe;
    void SetUp() override {
        ResourceFilesTestBase::SetUp();
        probe.instance();
        ResourceLoader::add_resource_format_loader(probe);
        callback_calls = 0;
    }
    void TearDown() override {
        ResourceLoader::remove_resource_format_loader(probe);
        ResourceLoader::set_load_callback(nullptr);
        EXPECT_EQ(ResourceLoader::get_loader_count(), 0);
        ResourceFilesTestBase::TearDown();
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
    EXPECT_EQ(probe->loads.load(), 1);
    EXPECT_EQ(last_callback_path, ""); // a cache hit calls nobody
    EXPECT_TRUE(ResourceLoader::exists("res://a.probe")); // cached: no file needed

    RES fresh = ResourceLoader::load("res://a.probe", "", true);
    ASSERT_TRUE(fresh.is_valid());
    EXPECT_NE(fresh, first);
    EXPECT_EQ(u8(fresh->get_path()), "");
    EXPECT_EQ(probe->loads.load(), 2);
    EXPECT_EQ(last_callback_path, "res://a.probe");

    first.unref();
    again.unref();
    EXPECT_FALSE(ResourceCache::has("res://a.probe"));
    EXPECT_FALSE(ResourceLoader::exists("res://a.probe")); // no file either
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

TEST_F(ResourceLoaderTest, TwoThreadsLoadingOnePathSeeNoCycle) {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&failures] {
            for (int i = 0; i < 50; i++) {
                RES r = ResourceLoader::load("res://shared.probe", "", false);
                if (r.is_null()) failures++;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(ResourceLoaderTest, LoadersAreAskedInOrderUntilOneReads) {
    Ref<ProbeLoader> failing;
    failing.instance();
    failing->fail = true;
    ResourceLoader::add_resource_format_loader(failing, true);
    ReportCatcher catcher;
    RES res = ResourceLoader::load("res://b.probe", "", true);
    EXPECT_TRUE(res.is_valid());
    EXPECT_EQ(failing->loads.load(), 1);
    EXPECT_EQ(probe->loads.load(), 1);
    EXPECT_EQ(catcher.count(), 0u);

    probe->fail = true;
    Error err = OK;
    res = ResourceLoader::load("res://b.probe", "", false, &err);
    EXPECT_TRUE(res.is_null());
    EXPECT_EQ(err, ERR_FILE_CORRUPT); // what the last loader left
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().message, "Failed loading resource: res://b.probe. Make sure resources have been "
                                      "imported by opening the project in the editor at least once.");
    EXPECT_FALSE(ResourceCache::has("res://b.probe"));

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

TEST_F(ResourceLoaderTest, StagedLoadOfACachedPathHoldsItsEntryUntilReleased) {
    RES cached = ResourceLoader::load("res://s.probe");
    ASSERT_TRUE(cached.is_valid());

    Error err = OK;
    Ref<ResourceInteractiveLoader> staged = ResourceLoader::load_interactive("res://s.probe", "", false, &err);
    ASSERT_TRUE(staged.is_valid());
    EXPECT_EQ(err, ERR_CANT_OPEN); // a cached hand-out leaves the error as it was set
    EXPECT_EQ(staged->get_stage(), 1);
    EXPECT_EQ(staged->get_stage_count(), 1);
    EXPECT_EQ(staged->poll(), ERR_FILE_EOF);
    EXPECT_EQ(staged->wait(), ERR_FILE_EOF);
    EXPECT_EQ(staged->get_resource(), cached);

    {
        ReportCatcher catcher;
        EXPECT_TRUE(ResourceLoader::load("res://s.probe").is_null());
        EXPECT_TRUE(catcher.mentions("is already being loaded"));
    }
    // Released on another thread: the entry made by this one still goes.
    std::thread([&staged] { staged.unref(); }).join();
    EXPECT_EQ(ResourceLoader::load("res://s.probe"), cached);
}

TEST_F(ResourceLoaderTest, StagedLoadThroughTheLoaders) {
    Ref<ResourceInteractiveLoader> staged = ResourceLoader::load_interactive("t.probe");
    ASSERT_TRUE(staged.is_valid());
    EXPECT_EQ(staged->wait(), ERR_FILE_EOF);
    EXPECT_EQ(u8(staged->get_resource()->get_name()), "res://t.probe");

    ReportCatcher catcher;
    probe->fail = true;
    EXPECT_TRUE(ResourceLoader::load_interactive("res://u.probe").is_null());
    EXPECT_EQ(catcher.last().message, "Failed loading resource: res://u.probe.");
    EXPECT_TRUE(ResourceLoader::load_interactive("res://u.none").is_null());
    EXPECT_EQ(catcher.last().message, "No loader found for resource: res://u.none.");
    // A failed staged load leaves no entry: the path can be asked again.
    probe->fail = false;
    staged.unref();
    EXPECT_TRUE(ResourceLoader::load("res://u.probe").is_valid());
}

TEST_F(ResourceLoaderTest, QueriesAskEveryOrTheFirstRecognisingLoader) {
    Ref<ProbeLoader> second;
    second.instance();
    probe->dependencies = {"res://dep.png"};
    second->dependencies = {"res://dep.png"};
    ResourceLoader::add_resource_format_loader(second);

    List<String> deps;
    ResourceLoader::get_dependencies("x.probe", &deps);
    EXPECT_EQ(deps.size(), 2); // every recognising loader appends
    EXPECT_EQ(u8(probe->last_query), "res://x.probe");

    // The import queries find the loader by the local path but hand it the path as asked.
    EXPECT_EQ(ResourceLoader::get_import_order("x.probe"), 7);
    EXPECT_EQ(u8(probe->last_query), "x.probe");
    EXPECT_EQ(ResourceLoader::get_import_order("x.none"), 0);
    EXPECT_TRUE(ResourceLoader::is_import_valid("x.probe"));
    EXPECT_FALSE(ResourceLoader::is_import_valid("x.none"));
    EXPECT_FALSE(ResourceLoader::is_imported("x.probe"));
    EXPECT_EQ(ResourceLoader::rename_dependencies("x.none", Map<String, String>()), OK);

    List<String> extensions;
    ResourceLoader::get_recognized_extensions_for_type("", &extensions);
    EXPECT_EQ(extensions.size(), 2);
    ResourceLoader::remove_resource_format_loader(second);
}

TEST_F(ResourceLoaderTest, FinalizeReportsUnfinishedLoads) {
    ASSERT_TRUE(ResourceLoader::_add_to_loading_map("res://one"));
    ASSERT_TRUE(ResourceLoader::_add_to_loading_map("res://two"));
    ReportCatcher catcher;
    ResourceLoader::finalize();
    EXPECT_EQ(catcher.count(), 2u);
    EXPECT_TRUE(catcher.mentions("Exited while resource is being loaded: res://one"));
    EXPECT_TRUE(ResourceLoader::_add_to_loading_map("res://one")); // the map was emptied
    ResourceLoader::_remove_from_loading_map("res://one");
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
