#include "core/io/resource_saver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/io/resource_files.h"
#include "tests/core/report_catcher.h"
#include "tests/support/toy_script.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::s8;
using orvik::test::u8;

// Saves nothing; answers with a set code and notes what it saw.
class ProbeSaver : public ResourceFormatSaver {
    ORVCLASS(ProbeSaver, ResourceFormatSaver)

public:
    std::string name;
    std::string extension = "tres";
    bool recognizes = true;
    Error result = OK;
    std::vector<std::string>* log = nullptr;
    std::string path_while_saving;

    Error save(const String& p_path, const RES& p_resource, uint32_t) override {
        if (log) log->push_back(name + ":" + u8(p_path));
        path_while_saving = u8(p_resource->get_path());
        return result;
    }
    bool recognize(const RES&) const override { return recognizes; }
    void get_recognized_extensions(const RES&, List<String>* p_extensions) const override {
        p_extensions->push_back(s8(extension));
    }
};

std::vector<std::string> saved_callbacks;
void note_saved(Ref<Resource>, const String& p_path) {
    saved_callbacks.push_back(u8(p_path));
}

class ResourceSaverTest : public orvik::test::ResourceFilesTestBase {
protected:
    std::vector<std::string> log;
    std::vector<Ref<ProbeSaver>> added;
    RES resource;

    void SetUp() override {
        ResourceFilesTestBase::SetUp();
        resource.instance();
        saved_callbacks.clear();
    }
    void TearDown() override {
        for (Ref<ProbeSaver>& s : added) ResourceSaver::remove_resource_format_saver(s);
        ResourceSaver::set_save_callback(nullptr);
        EXPECT_EQ(ResourceSaver::get_saver_count(), 0);
        ResourceFilesTestBase::TearDown();
    }
    Ref<ProbeSaver> add(const char* p_name, bool p_front = false) {
        Ref<ProbeSaver> s;
        s.instance();
        s->name = p_name;
        s->log = &log;
        ResourceSaver::add_resource_format_saver(s, p_front);
        added.push_back(s);
        return s;
    }
};

TEST_F(ResourceSaverTest, TheFirstSaverThatRecognisesAndListsTheExtensionSaves) {
    EXPECT_EQ(ResourceSaver::save("res://a.tres", resource), ERR_FILE_UNRECOGNIZED);

    Ref<ProbeSaver> blind = add("blind");
    blind->recognizes = false;
    Ref<ProbeSaver> other = add("other");
    other->extension = "png";
    Ref<ProbeSaver> first = add("first");
    first->result = ERR_FILE_CANT_WRITE;
    Ref<ProbeSaver> second = add("second");

    EXPECT_EQ(ResourceSaver::save("res://a.TRES", resource), OK);
    EXPECT_EQ(log, (std::vector<std::string>{"first:res://a.TRES", "second:res://a.TRES"}));

    second->result = ERR_FILE_CORRUPT;
    EXPECT_EQ(ResourceSaver::save("res://a.tres", resource), ERR_FILE_CORRUPT); // the last failure
    EXPECT_EQ(ResourceSaver::save("res://a.jpg", resource), ERR_FILE_UNRECOGNIZED);

    List<String> extensions;
    ResourceSaver::get_recognized_extensions(resource, &extensions);
    EXPECT_EQ(extensions.size(), 4); // every saver, recognising or not, with repeats
}

TEST_F(ResourceSaverTest, ChangingThePathLastsOnlyWhileTheSaverWrites) {
    Ref<ProbeSaver> saver = add("only");
    resource->set_path("res://old.tres");

    EXPECT_EQ(ResourceSaver::save("res://new.tres", resource, ResourceSaver::FLAG_CHANGE_PATH), OK);
    EXPECT_EQ(saver->path_while_saving, "res://new.tres");
    EXPECT_EQ(u8(resource->get_path()), "res://old.tres");

    // After a failure the resource has its own path again, and the cache
    // does not name the file that was never written.
    saver->result = ERR_FILE_CANT_WRITE;
    EXPECT_EQ(ResourceSaver::save("res://new.tres", resource, ResourceSaver::FLAG_CHANGE_PATH), ERR_FILE_CANT_WRITE);
    EXPECT_EQ(saver->path_while_saving, "res://new.tres");
    EXPECT_EQ(u8(resource->get_path()), "res://old.tres");
    EXPECT_FALSE(ResourceCache::has("res://new.tres"));
    EXPECT_EQ(ResourceCache::get("res://old.tres"), resource.ptr());

    saver->result = OK;
    EXPECT_EQ(ResourceSaver::save("res://other.tres", resource), OK);
    EXPECT_EQ(saver->path_while_saving, "res://old.tres"); // untouched without the flag
}

TEST_F(ResourceSaverTest, TheCallbackHearsOnlySuccessfulProjectSaves) {
    Ref<ProbeSaver> saver = add("only");
    ResourceSaver::set_save_callback(note_saved);
    const std::string absolute = (project / "abs.tres").string();
    ResourceSaver::save("res://a.tres", resource);
    ResourceSaver::save("user://b.tres", resource);
    ResourceSaver::save(s8(absolute), resource);
    saver->result = FAILED;
    ResourceSaver::save("res://c.tres", resource);
    EXPECT_EQ(saved_callbacks, (std::vector<std::string>{"res://a.tres"}));
}

TEST_F(ResourceSaverTest, RegistryOrderBoundsAndRemoval) {
    add("a");
    add("b");
    add("front", true);
    ResourceSaver::save("res://x.tres", resource);
    EXPECT_EQ(log.front(), "front:res://x.tres");

    // One saver twice: removed one occurrence at a time.
    Ref<ProbeSaver> twice = add("twice");
    ResourceSaver::add_resource_format_saver(twice);
    ResourceSaver::remove_resource_format_saver(twice);
    EXPECT_EQ(ResourceSaver::get_saver_count(), 4);

    ReportCatcher catcher;
    ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver>());
    EXPECT_EQ(catcher.last().message, "It's not a reference to a valid ResourceFormatSaver object.");
    Ref<ProbeSaver> stranger;
    stranger.instance();
    ResourceSaver::remove_resource_format_saver(stranger);
    EXPECT_EQ(catcher.count(), 2u);

    std::vector<Ref<ProbeSaver>> fill;
    while (ResourceSaver::get_saver_count() < ResourceSaver::MAX_SAVERS) fill.push_back(add("fill"));
    ResourceSaver::add_resource_format_saver(stranger);
    EXPECT_EQ(ResourceSaver::get_saver_count(), ResourceSaver::MAX_SAVERS);
    EXPECT_EQ(catcher.count(), 3u);
}

TEST_F(ResourceSaverTest, TheBaseAsksItsScript) {
    orvik::test::ensure_toy_script_class();
    Ref<ResourceFormatSaver> scripted;
    scripted.instance();
    EXPECT_EQ(scripted->save("res://a.tres", resource), ERR_METHOD_NOT_FOUND);
    EXPECT_FALSE(scripted->recognize(resource));

    Ref<orvik::test::ToyScript> script;
    script.instance();
    uint32_t flags_seen = 0;
    script->add_method("save", [&flags_seen](Object*, const Variant** p_args, int, Variant::CallError&) {
        flags_seen = uint32_t(int64_t(*p_args[2]));
        return Variant(int(ERR_FILE_NO_PERMISSION));
    });
    script->add_method("recognize", [](Object*, const Variant**, int, Variant::CallError&) { return Variant(true); });
    script->add_method("get_recognized_extensions", [](Object*, const Variant**, int, Variant::CallError&) {
        PoolStringArray list;
        list.push_back("toyres");
        return Variant(list);
    });
    scripted->set_script(script.get_ref_ptr());
    ResourceSaver::add_resource_format_saver(scripted);
    EXPECT_EQ(ResourceSaver::save("res://a.toyres", resource, ResourceSaver::FLAG_COMPRESS), ERR_FILE_NO_PERMISSION);
    EXPECT_EQ(flags_seen, uint32_t(ResourceSaver::FLAG_COMPRESS));
    ResourceSaver::remove_custom_savers();
    EXPECT_EQ(ResourceSaver::get_saver_count(), 0);
    scripted->set_script(RefPtr());
}

} // namespace
