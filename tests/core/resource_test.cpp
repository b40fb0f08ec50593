#include "core/resource.h"

#include <gtest/gtest.h>

#include "core/os/input_event.h"
#include "core/os/keyboard.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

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

class ResourceTest : public orvik::test::VariantTestBase {};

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
    // The displaced resource still removes the entry of its path when it goes.
    memdelete(holder);
    EXPECT_FALSE(ResourceCache::has("res://shared.tres"));
    memdelete(other);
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

} // namespace
