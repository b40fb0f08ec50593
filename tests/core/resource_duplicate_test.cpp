#include <gtest/gtest.h>

#include "core/class_db.h"
#include "core/resource.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"

namespace {

using orvik::test::ReportCatcher;

// A resource with one property of each kind duplication treats apart: a
// number, a plain sub-resource, a sub-resource copied on duplication, an
// array and a value that is shown but not stored. It counts the writes of
// "sub" so a test can tell "left at its default" from "set to null".
class DupCrate : public Resource {
    ORVCLASS(DupCrate, Resource)

public:
    int value = 0;
    Variant sub;
    Variant copied;
    Array list;
    int shown = 0;
    int sub_writes = 0;

protected:
    bool _set(const StringName& p_name, const Variant& p_value) {
        const String n = p_name;
        if (n == "value") value = p_value;
        else if (n == "sub") sub = p_value, sub_writes++;
        else if (n == "copied") copied = p_value;
        else if (n == "list") list = p_value;
        else if (n == "shown") shown = p_value;
        else return false;
        return true;
    }
    bool _get(const StringName& p_name, Variant& r_ret) const {
        const String n = p_name;
        if (n == "value") r_ret = value;
        else if (n == "sub") r_ret = sub;
        else if (n == "copied") r_ret = copied;
        else if (n == "list") r_ret = list;
        else if (n == "shown") r_ret = shown;
        else return false;
        return true;
    }
    void _get_property_list(List<PropertyInfo>* p_list) const {
        p_list->push_back(PropertyInfo(Variant::INT, "value"));
        p_list->push_back(PropertyInfo(Variant::OBJECT, "sub"));
        p_list->push_back(PropertyInfo(Variant::OBJECT, "copied", PROPERTY_HINT_NONE, "",
                                       PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_COPY_ON_DUPLICATE));
        p_list->push_back(PropertyInfo(Variant::ARRAY, "list"));
        p_list->push_back(PropertyInfo(Variant::INT, "shown", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR));
    }
};

// Known to the class database only by a name it cannot create.
class DupUncreatable : public Resource {
    ORVCLASS(DupUncreatable, Resource)
};

Ref<DupCrate> dup_crate(int p_value) {
    Ref<DupCrate> c;
    c.instance();
    c->value = p_value;
    return c;
}

DupCrate* as_crate(const Variant& p_value) {
    return Object::cast_to<DupCrate>(p_value.operator Object*());
}

class ResourceDuplicateTest : public orvik::test::ObjectNamesTestBase {
protected:
    void SetUp() override {
        ObjectNamesTestBase::SetUp();
        static bool registered = [] {
            ClassDB::register_class<DupCrate>();
            ClassDB::register_virtual_class<DupUncreatable>();
            return true;
        }();
        (void)registered;
    }
};

TEST_F(ResourceDuplicateTest, ShallowSharesSubresourcesUnlessCopiedOnDuplicate) {
    Ref<DupCrate> orig = dup_crate(7);
    Ref<DupCrate> shared = dup_crate(1);
    Ref<DupCrate> own = dup_crate(2);
    Array inner;
    inner.push_back(5);
    orig->sub = shared;
    orig->copied = own;
    orig->list.push_back(inner);
    orig->shown = 9;
    orig->set_name("crate");
    orig->set_path("res://crate.tres");

    Ref<DupCrate> copy = orig->duplicate();
    ASSERT_TRUE(copy.is_valid());
    EXPECT_EQ(copy->value, 7);
    EXPECT_EQ(as_crate(copy->sub), shared.ptr());
    ASSERT_NE(as_crate(copy->copied), nullptr);
    EXPECT_NE(as_crate(copy->copied), own.ptr());
    EXPECT_EQ(as_crate(copy->copied)->value, 2);
    // The array is copied one level: its inner array is still shared.
    EXPECT_FALSE(copy->list == orig->list); // Array == compares identity
    EXPECT_TRUE(Array(copy->list[0]) == inner);
    EXPECT_EQ(copy->shown, 0);
    EXPECT_EQ(orvik::test::u8(copy->get_name()), "crate");
    EXPECT_TRUE(copy->get_path().empty());
    orig->set_path("");
}

TEST_F(ResourceDuplicateTest, DeepCopiesEverySubresourceAndSkipsNullObjects) {
    Ref<DupCrate> orig = dup_crate(1);
    Ref<DupCrate> twice = dup_crate(2);
    Array inner;
    orig->list.push_back(inner);
    // A sub-resource reached through two properties is copied twice: only
    // a cycle makes a copy reuse another.
    orig->sub = twice;
    orig->copied = twice;
    Ref<DupCrate> copy = orig->duplicate(true);
    EXPECT_NE(as_crate(copy->sub), twice.ptr());
    EXPECT_NE(as_crate(copy->copied), twice.ptr());
    EXPECT_NE(as_crate(copy->sub), as_crate(copy->copied));
    EXPECT_EQ(as_crate(copy->sub)->value, 2);
    EXPECT_FALSE(Array(copy->list[0]) == inner);

    // A null object, or an object that is not a resource, is not written.
    Object plain;
    orig->sub = Variant(static_cast<Object*>(nullptr));
    ASSERT_EQ(orig->sub.get_type(), Variant::OBJECT);
    orig->copied = Variant(&plain);
    copy = orig->duplicate(true);
    EXPECT_EQ(copy->sub_writes, 0);
    EXPECT_EQ(copy->copied.get_type(), Variant::NIL);
    orig->copied = Variant();
}

TEST_F(ResourceDuplicateTest, DeepCopyOfACycleEndsAndKeepsTheCycle) {
    Ref<DupCrate> a = dup_crate(1);
    Ref<DupCrate> b = dup_crate(2);
    a->sub = b;
    b->sub = a;
    Ref<DupCrate> a2 = a->duplicate(true);
    DupCrate* b2 = as_crate(a2->sub);
    ASSERT_NE(b2, nullptr);
    EXPECT_NE(b2, b.ptr());
    EXPECT_EQ(as_crate(b2->sub), a2.ptr());
    // Break both cycles so the counts can reach zero.
    b2->sub = Variant();
    b->sub = Variant();
}

TEST_F(ResourceDuplicateTest, LocalSceneCopiesShareOneCopyPerSubresource) {
    Object scene;
    Ref<DupCrate> orig = dup_crate(1);
    Ref<DupCrate> local = dup_crate(2);
    local->set_local_to_scene(true);
    Ref<DupCrate> common = dup_crate(3);
    orig->sub = local;
    orig->copied = local;
    orig->list.push_back(common);
    Resource::LocalSceneRemap remap;
    Ref<DupCrate> copy = orig->duplicate_for_local_scene(&scene, remap);
    ASSERT_TRUE(copy.is_valid());
    EXPECT_EQ(copy->get_local_scene(), &scene);
    DupCrate* local_copy = as_crate(copy->sub);
    ASSERT_NE(local_copy, nullptr);
    EXPECT_NE(local_copy, local.ptr());
    EXPECT_EQ(as_crate(copy->copied), local_copy);
    EXPECT_EQ(local_copy->get_local_scene(), &scene);
    EXPECT_TRUE(copy->list == orig->list); // shared, not copied
    EXPECT_EQ(remap[RES(local.ptr())].ptr(), local_copy);
    EXPECT_EQ(orig->get_local_scene(), nullptr);
}

TEST_F(ResourceDuplicateTest, LocalSceneHandlingOfACycleEnds) {
    Object scene;
    Ref<DupCrate> a = dup_crate(1);
    Ref<DupCrate> b = dup_crate(2);
    a->set_local_to_scene(true);
    b->set_local_to_scene(true);
    a->sub = b;
    b->sub = a;
    {
        Resource::LocalSceneRemap remap;
        Ref<DupCrate> a2 = a->duplicate_for_local_scene(&scene, remap);
        DupCrate* b2 = as_crate(a2->sub);
        ASSERT_NE(b2, nullptr);
        EXPECT_EQ(as_crate(b2->sub), a2.ptr());
        b2->sub = Variant();
    }
    {
        Resource::LocalSceneRemap remap;
        a->configure_for_local_scene(&scene, remap);
        EXPECT_EQ(a->get_local_scene(), &scene);
        EXPECT_EQ(b->get_local_scene(), &scene);
        EXPECT_EQ(remap.size(), 2);
    }
    b->sub = Variant();
}

TEST_F(ResourceDuplicateTest, AClassThatCannotBeCreatedGivesNoCopy) {
    Ref<DupUncreatable> res = memnew(DupUncreatable);
    ReportCatcher catcher;
    EXPECT_TRUE(res->duplicate().is_null());
    EXPECT_TRUE(catcher.has_error("Condition \"r.is_null()\" is true. Returned: Ref<Resource>()"));
    catcher.clear();
    Resource::LocalSceneRemap remap;
    Object scene;
    EXPECT_TRUE(res->duplicate_for_local_scene(&scene, remap).is_null());
    EXPECT_TRUE(catcher.has_error("Condition \"r.is_null()\" is true. Returned: Ref<Resource>()"));
}

} // namespace
