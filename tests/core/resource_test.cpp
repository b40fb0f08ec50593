#include "core/resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/io/resource_loader.h"
#include "core/os/input_event.h"
#include "core/os/keyboard.h"
#include "core/print_string.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"
#include "tests/support/toy_script.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

class CountedPathResource : public Resource {
    ORVCLASS(CountedPathResource, Resource)

public:
    int path_changes = 0;

protected:
    void _resource_path_changed() override { path_changes++; }
};

class ResourceTest : public orvik::test::ObjectNamesTestBase {};

TEST_F(ResourceTest, PathsEnterAndLeaveTheCache) {
    CountedPathResource* a = memnew(CountedPathResource);
    a->set_path("res://a.tres");
    EXPECT_EQ(ResourceCache::get("res://a.tres"), a);
    EXPECT_EQ(a->path_changes, 1);
    a->set_path("res://a.tres"); // the same path: nothing happens
    EXPECT_EQ(a->path_changes, 1);
    a->set_path("res://b.tres");
    EXPECT_FALSE(ResourceCache::has("res://a.tres"));
    EXPECT_EQ(ResourceCache::get("res://b.tres"), a);
    a->set_path("");
    EXPECT_FALSE(ResourceCache::has("res://b.tres"));
    EXPECT_EQ(a->path_changes, 3);
    a->set_path("res://c.tres");
    memdelete(a);
    EXPECT_FALSE(ResourceCache::has("res://c.tres"));
    EXPECT_EQ(ResourceCache::get("res://never"), nullptr);
}

TEST_F(ResourceTest, APathHeldByAnotherIsRefusedUnlessTakenOver) {
    Resource* holder = memnew(Resource);
    holder->set_name("holder");
    holder->set_path("res://shared.tres");
    CountedPathResource* other = memnew(CountedPathResource);
    other->set_path("res://other.tres");
    {
        ReportCatcher catcher;
        other->set_path("res://shared.tres");
        ASSERT_EQ(catcher.count(), 1u);
        EXPECT_EQ(
            catcher.last().message,
            "Another resource is loaded from path 'res://shared.tres' (possible cyclic resource inclusion).");
    }
    EXPECT_EQ(u8(other->get_path()), "");
    EXPECT_FALSE(ResourceCache::has("res://other.tres"));
    EXPECT_EQ(ResourceCache::get("res://shared.tres"), holder);

    other->set_path("res://shared.tres", true);
    EXPECT_EQ(ResourceCache::get("res://shared.tres"), other);
    EXPECT_EQ(u8(holder->get_name()), "");
    EXPECT_EQ(u8(holder->get_path()), "res://shared.tres");
    // The displaced resource leaves the new holder's entry alone, whether it
    // moves away or goes: the next load must find the new holder.
    holder->set_path("res://elsewhere.tres");
    EXPECT_EQ(ResourceCache::get("res://shared.tres"), other);
    memdelete(holder);
    EXPECT_FALSE(ResourceCache::has("res://elsewhere.tres"));
    Resource* third = memnew(Resource);
    third->set_path("res://shared.tres", true);
    memdelete(other); // displaced, still carrying the path
    EXPECT_EQ(ResourceCache::get("res://shared.tres"), third);
    memdelete(third);
    EXPECT_FALSE(ResourceCache::has("res://shared.tres"));
}

TEST_F(ResourceTest, StoredPropertiesLeaveThePathOut) {
    Resource* res = memnew(Resource);
    res->set_name("stone");
    res->set_path("res://stone.tres");
    List<PropertyInfo> props;
    res->get_property_list(&props);
    std::string stored;
    for (const List<PropertyInfo>::Element* E = props.front(); E; E = E->next()) {
        if (E->get().usage & PROPERTY_USAGE_STORAGE) stored += u8(E->get().name) + " ";
    }
    EXPECT_EQ(stored, "resource_local_to_scene resource_name script ");
    EXPECT_EQ(u8(String(res->get("resource_name"))), "stone");
    EXPECT_EQ(u8(String(res->get("resource_path"))), "res://stone.tres");
    memdelete(res);
}

TEST_F(ResourceTest, InputEventFieldsAndModifiers) {
    InputEventKey* key = memnew(InputEventKey);
    EXPECT_EQ(key->get_device(), 0);
    EXPECT_FALSE(key->is_pressed());
    EXPECT_EQ(key->get_modifiers_mask(), 0u);
    key->set_control(true);
    key->set_shift(true);
    EXPECT_EQ(key->get_modifiers_mask(), 0x12000000u);
    key->set_scancode(KEY_A);
    EXPECT_EQ(key->get_scancode_with_modifiers(), uint32_t(KEY_A | KEY_MASK_SHIFT | KEY_MASK_CTRL));
    key->set_command(false);
    EXPECT_FALSE(key->get_control());
    EXPECT_TRUE(key->is_class("Resource"));
    // Properties are reached by name through the class database.
    bool valid = false;
    key->set("meta", true, &valid);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(key->get_metakey());
    memdelete(key);

    InputEventJoypadMotion* axis = memnew(InputEventJoypadMotion);
    axis->set_axis_value(-0.5f);
    EXPECT_TRUE(axis->is_pressed());
    axis->set_axis_value(0.49f);
    EXPECT_FALSE(axis->is_pressed());
    memdelete(axis);

    InputEventMouseButton* button = memnew(InputEventMouseButton);
    EXPECT_EQ(button->get_factor(), 1.0f);
    EXPECT_EQ(button->get_button_index(), 0);
    EXPECT_TRUE(button->is_action_type());
    memdelete(button);
}

// An object whose script records every method called on it by name.
struct ResourceListener {
    Ref<orvik::test::ToyScript> script;
    Object object;
    std::vector<std::string> heard;

    explicit ResourceListener(std::initializer_list<const char*> p_methods) {
        orvik::test::ensure_toy_script_class();
        script.instance();
        for (const char* name : p_methods) {
            const std::string n = name;
            script->add_method(name, [this, n](Object*, const Variant** p_args, int p_argcount, Variant::CallError&) {
                heard.push_back(n + "/" + std::to_string(p_argcount));
                if (p_argcount > 0) heard.push_back(orvik::test::u8(String(*p_args[0])));
                return Variant();
            });
        }
        object.set_script(script.get_ref_ptr());
    }
};

TEST_F(ResourceTest, OwnersHearChangesAndStaleOwnersAreReported) {
    RES res = memnew(Resource);
    ResourceListener first({"resource_changed"});
    Object* gone = memnew(Object);
    res->register_owner(&first.object);
    res->register_owner(gone);
    res->register_owner(&first.object); // once only
    memdelete(gone);
    {
        ReportCatcher catcher;
        res->notify_change_to_owners();
        ASSERT_EQ(catcher.count(), 1u);
        EXPECT_EQ(catcher.last().error, "Condition \"!obj\" is true. Continuing.");
        EXPECT_EQ(catcher.last().message, "Object was deleted, while still owning a resource.");
    }
    ASSERT_EQ(first.heard.size(), 2u);
    EXPECT_EQ(first.heard[0], "resource_changed/1");
    EXPECT_NE(first.heard[1].find("Resource"), std::string::npos);

    // An owner may let go of the resource while it hears the change.
    ResourceListener leaving({});
    leaving.script->add_method("resource_changed", [&](Object* p_owner, const Variant**, int, Variant::CallError&) {
        res->unregister_owner(p_owner);
        res->unregister_owner(&first.object);
        return Variant();
    });
    res->register_owner(&leaving.object);
    {
        ReportCatcher quiet;
        res->notify_change_to_owners();
        res->notify_change_to_owners();
    }
    EXPECT_EQ(first.heard.size(), 4u); // heard the first walk, gone for the second

    ReportCatcher catcher;
    res.unref(); // the stale id is still registered
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().error, "Resource is still owned.");
    EXPECT_EQ(catcher.last().type, ERR_HANDLER_WARNING);
}

TEST_F(ResourceTest, ChangedSignalAndLocalSceneSetup) {
    RES res = memnew(Resource);
    ResourceListener listener({"on_changed", "_setup_local_to_scene"});
    res->connect("changed", &listener.object, "on_changed");
    res->emit_changed();
    EXPECT_EQ(listener.heard, std::vector<std::string>{"on_changed/0"});

    // Without a script nothing is called; with one, its method is.
    res->setup_local_to_scene();
    Ref<orvik::test::ToyScript> script = listener.script;
    res->set_script(script.get_ref_ptr());
    res->setup_local_to_scene();
    EXPECT_EQ(listener.heard.back(), "_setup_local_to_scene/0");
    res->set_script(RefPtr());
}

TEST_F(ResourceTest, TranslationRemappedMembershipFollowsTheFlag) {
    RES a = memnew(Resource);
    RES b = memnew(Resource);
    a->set_as_translation_remapped(true);
    a->set_as_translation_remapped(true); // already a member: nothing happens
    b->set_as_translation_remapped(true);
    EXPECT_TRUE(a->is_translation_remapped());
    ASSERT_NE(ResourceLoader::remapped_list.first(), nullptr);
    EXPECT_EQ(ResourceLoader::remapped_list.first()->object(), b.ptr()); // added at the front
    b->set_as_translation_remapped(false);
    EXPECT_FALSE(b->is_translation_remapped());
    a.unref(); // destroyed while listed: leaves the list
    EXPECT_EQ(ResourceLoader::remapped_list.first(), nullptr);
}

TEST_F(ResourceTest, CacheListsHeldResourcesAndClearReportsThem) {
    RES a = memnew(Resource);
    RES b = memnew(Resource);
    a->set_path("res://list_a.tres");
    b->set_path("res://list_b.tres");
    List<RES> cached;
    ResourceCache::get_cached_resources(&cached);
    int found = 0;
    for (const List<RES>::Element* E = cached.front(); E; E = E->next()) {
        found += (E->get() == a || E->get() == b) ? 1 : 0;
    }
    EXPECT_EQ(found, 2);
    cached.clear();

    ReportCatcher catcher;
    ResourceCache::clear();
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_TRUE(catcher.mentions("Resources still in use at exit (run with --verbose for details)."));
    EXPECT_EQ(ResourceCache::get_cached_resource_count(), 0);
    catcher.clear();
    ResourceCache::clear(); // an empty table says nothing
    EXPECT_EQ(catcher.count(), 0u);
}

TEST_F(ResourceTest, VerboseClearPrintsEveryCachedPathWithItsClass) {
    orvik::test::TestOS& os = orvik::test::test_os();
    RES res = memnew(Resource);
    res->set_path("res://verbose_a.tres");
    struct Seen {
        std::vector<std::string> lines;
    } seen;
    PrintHandlerList handler;
    handler.callback = [](void* p_user, const String& p_text, bool) {
        const std::string text = p_text.utf8().get_data();
        if (text.find("verbose_a") != std::string::npos) static_cast<Seen*>(p_user)->lines.push_back(text);
    };
    handler.user_data = &seen;
    add_print_handler(&handler);
    os.set_stdout_verbose(true);
    testing::internal::CaptureStdout();
    {
        ReportCatcher catcher;
        ResourceCache::clear();
        EXPECT_EQ(catcher.count(), 1u);
    }
    testing::internal::GetCapturedStdout();
    os.set_stdout_verbose(false);
    remove_print_handler(&handler);
    EXPECT_EQ(seen.lines, std::vector<std::string>{"Resource still in use: res://verbose_a.tres (Resource)"});
}

// Reads any ".crate" path as a resource named "fresh" that has a script
// property; counts its loads.
class CrateReloadLoader : public ResourceFormatLoader {
    ORVCLASS(CrateReloadLoader, ResourceFormatLoader)

public:
    int loads = 0;
    RES load(const String&, const String&, Error* r_error) override {
        loads++;
        RES res = memnew(Resource);
        res->set_name("fresh");
        res->set_local_to_scene(true);
        if (r_error) *r_error = OK;
        return res;
    }
    void get_recognized_extensions(List<String>* p_extensions) const override { p_extensions->push_back("crate"); }
    bool handles_type(const String& p_type) const override { return p_type == "Resource"; }
};

TEST_F(ResourceTest, ReloadFromFileTakesStoredPropertiesButNotThePath) {
    Ref<CrateReloadLoader> loader = memnew(CrateReloadLoader);
    ResourceLoader::add_resource_format_loader(loader);
    RES res = memnew(Resource);
    res->set_name("stale");
    res->set_path("res://box.crate");
    res->reload_from_file();
    EXPECT_EQ(loader->loads, 1); // read again although cached under the path
    EXPECT_EQ(u8(res->get_name()), "fresh");
    EXPECT_TRUE(res->is_local_to_scene());
    EXPECT_EQ(u8(res->get_path()), "res://box.crate");
    EXPECT_EQ(ResourceCache::get("res://box.crate"), res.ptr());

    // Only resource files are reloaded: not sub-resources, not other schemes.
    for (const char* path : {"res://box.crate::2", "user://box.crate"}) {
        res->set_path(path);
        res->reload_from_file();
    }
    EXPECT_EQ(loader->loads, 1);
    res->set_path("");
    ResourceLoader::remove_resource_format_loader(loader);
}

} // namespace
