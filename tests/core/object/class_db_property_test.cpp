#include "core/class_db.h"

#include <gtest/gtest.h>

#include "tests/core/report_catcher.h"
#include "tests/core/string_printer.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

int made_boxes = 0;

class CpBox : public Object {
    ORVCLASS(CpBox, Object)

public:
    static constexpr int DEPTH = 12;
    int width = 3;
    String label = "box";
    Variant slots[2] = {10, 20};
    int late = 1;
    String seen_call;

    CpBox() { made_boxes++; }
    void set_width(int p_width) { width = p_width; }
    int get_width() const { return width; }
    String get_label() const { return label; }
    void set_slot(int p_index, const Variant& p_value) { slots[p_index & 1] = p_value; }
    Variant get_slot(int p_index) const { return slots[p_index & 1]; }
    void set_late(int p_late) { late = p_late; }
    int get_late() const { return late; }

protected:
    static void _bind_methods();
    void _validate_property(PropertyInfo& p_property) const override {
        if (p_property.name == "label") p_property.hint_string = "checked";
    }
};

class CpTallBox : public CpBox {
    ORVCLASS(CpTallBox, CpBox)

public:
    int height = 5;
    void set_height(int p_height) { height = p_height; }
    int get_height() const { return height; }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("set_height", &CpTallBox::set_height);
        ClassDB::bind_method("get_height", &CpTallBox::get_height);
        ClassDB::add_property("CpTallBox", PropertyInfo(Variant::INT, "height"), "set_height", "get_height");
    }
};

// Cannot be instanced: no defaults can be gathered for it.
class CpShape : public Object {
    ORVCLASS(CpShape, Object)

protected:
    static void _bind_methods() {
        ClassDB::add_property("CpShape", PropertyInfo(Variant::INT, "corners"), "", "");
    }
};

void CpBox::_bind_methods() {
    ClassDB::bind_method("set_width", &CpBox::set_width);
    ClassDB::bind_method("get_width", &CpBox::get_width);
    ClassDB::bind_method("get_label", &CpBox::get_label);
    ClassDB::bind_method("set_slot", &CpBox::set_slot);
    ClassDB::bind_method("get_slot", &CpBox::get_slot);
    BIND_CONSTANT(DEPTH);
    ClassDB::add_property_group("CpBox", "Size", "size_");
    ClassDB::add_property("CpBox", PropertyInfo(Variant::INT, "width"), "set_width", "get_width");
    ClassDB::add_property("CpBox", PropertyInfo(Variant::STRING, "label"), "", "get_label");
    ClassDB::add_property("CpBox",
                          PropertyInfo(Variant::INT, "slot_1", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR),
                          "set_slot", "get_slot", 1);
    // Its methods are bound only after the property: they are reached by name.
    ClassDB::add_property("CpBox", PropertyInfo(Variant::INT, "late", PROPERTY_HINT_NONE, "", 0), "set_late",
                          "get_late");
    ClassDB::bind_method("set_late", &CpBox::set_late);
    ClassDB::bind_method("get_late", &CpBox::get_late);
}

class PropertyTest : public orvik::test::VariantTestBase {
protected:
    void SetUp() override {
        VariantTestBase::SetUp();
        static bool registered = [] {
            ClassDB::register_class<CpTallBox>();
            ClassDB::register_virtual_class<CpShape>();
            return true;
        }();
        (void)registered;
    }
};

} // namespace

TEST_F(PropertyTest, SettersAndGettersThroughTheChain) {
    CpTallBox* box = memnew(CpTallBox);
    bool valid = false;
    EXPECT_TRUE(ClassDB::set_property(box, "width", 8, &valid));
    EXPECT_TRUE(valid);
    EXPECT_EQ(box->width, 8);
    EXPECT_TRUE(ClassDB::set_property(box, "height", 9, &valid));
    EXPECT_EQ(box->height, 9);

    // Indexed: the setter gets the index and the value, the getter the index.
    EXPECT_TRUE(ClassDB::set_property(box, "slot_1", "one", &valid));
    EXPECT_EQ(u8(String(box->slots[1])), "one");
    Variant value;
    EXPECT_TRUE(ClassDB::get_property(box, "slot_1", value));
    EXPECT_EQ(u8(String(value)), "one");

    // Read-only: known, but the write is refused and changes nothing.
    valid = true;
    EXPECT_TRUE(ClassDB::set_property(box, "label", "new", &valid));
    EXPECT_FALSE(valid);
    EXPECT_EQ(u8(box->label), "box");

    // Bound after the property was added: set and read by name.
    EXPECT_TRUE(ClassDB::set_property(box, "late", 4, &valid));
    EXPECT_TRUE(valid);
    EXPECT_EQ(box->late, 4);
    EXPECT_TRUE(ClassDB::get_property(box, "late", value));
    EXPECT_EQ(int(value), 4);

    // A constant of the class reads as a property.
    EXPECT_TRUE(ClassDB::get_property(box, "DEPTH", value));
    EXPECT_EQ(int(value), 12);

    valid = true;
    EXPECT_FALSE(ClassDB::set_property(box, "nothing", 1, &valid));
    EXPECT_TRUE(valid); // left untouched
    value = 77;
    EXPECT_FALSE(ClassDB::get_property(box, "nothing", value));
    EXPECT_EQ(int(value), 77);

    // The object's own set and get go the same way.
    box->set("width", 30);
    EXPECT_EQ(int(box->get("width")), 30);

    ReportCatcher reports;
    EXPECT_FALSE(ClassDB::set_property(nullptr, "width", 1));
    EXPECT_TRUE(reports.has_error("Parameter \"p_object\" is null."));
    memdelete(box);
}

TEST_F(PropertyTest, PropertyQueries) {
    bool valid = false;
    EXPECT_EQ(ClassDB::get_property_index("CpTallBox", "slot_1", &valid), 1);
    EXPECT_TRUE(valid);
    EXPECT_EQ(ClassDB::get_property_index("CpTallBox", "nothing", &valid), -1);
    EXPECT_FALSE(valid);
    EXPECT_EQ(ClassDB::get_property_type("CpTallBox", "label", &valid), Variant::STRING);
    EXPECT_EQ(ClassDB::get_property_setter("CpTallBox", "width"), StringName("set_width"));
    EXPECT_EQ(ClassDB::get_property_getter("CpTallBox", "label"), StringName("get_label"));
    EXPECT_TRUE(ClassDB::has_property("CpTallBox", "width"));
    EXPECT_FALSE(ClassDB::has_property("CpTallBox", "width", true));
    EXPECT_FALSE(ClassDB::has_property("CpNever", "width"));

    ReportCatcher reports;
    ClassDB::add_property("CpNever", PropertyInfo(Variant::INT, "x"), "", "");
    ClassDB::add_property_group("CpNever", "G", "g_");
    EXPECT_EQ(reports.count(), 2u);
    EXPECT_EQ(reports.last().error, "Condition \"!type\" is true.");
}

TEST_F(PropertyTest, PropertyLists) {
    List<PropertyInfo> own;
    ClassDB::get_property_list("CpBox", &own, true);
    std::vector<std::string> listed;
    for (const List<PropertyInfo>::Element* E = own.front(); E; E = E->next())
        listed.push_back(u8(E->get().name));
    EXPECT_EQ(listed, (std::vector<std::string>{"Size", "width", "label", "slot_1", "late"}));
    EXPECT_EQ(own.front()->get().usage, uint32_t(PROPERTY_USAGE_GROUP));
    EXPECT_EQ(u8(own.front()->get().hint_string), "size_");

    // The object's full list: a category per class, root first, each entry
    // adjusted by the object, then the object's script.
    CpTallBox* box = memnew(CpTallBox);
    List<PropertyInfo> full;
    box->get_property_list(&full);
    listed.clear();
    std::string label_hint;
    for (const List<PropertyInfo>::Element* E = full.front(); E; E = E->next()) {
        listed.push_back(u8(E->get().name));
        if (E->get().name == "label") label_hint = u8(E->get().hint_string);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"CpBox", "Size", "width", "label", "slot_1", "late",
                                                "CpTallBox", "height", "script"}));
    EXPECT_EQ(label_hint, "checked");
    memdelete(box);
}

TEST_F(PropertyTest, DefaultValuesAreGatheredOnce) {
    ClassDB::set_property_default_value("CpTallBox", "width", 99); // placed by hand first: it wins
    const int made_before = made_boxes;
    bool valid = false;
    EXPECT_EQ(int(ClassDB::class_get_default_property_value("CpTallBox", "height", &valid)), 5);
    EXPECT_TRUE(valid);
    EXPECT_EQ(int(ClassDB::class_get_default_property_value("CpTallBox", "width", &valid)), 99);
    EXPECT_EQ(int(ClassDB::class_get_default_property_value("CpTallBox", "slot_1", &valid)), 20);
    // Usage without storage or editor bits is not gathered.
    ClassDB::class_get_default_property_value("CpTallBox", "late", &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(made_boxes, made_before + 1);

    EXPECT_EQ(ClassDB::class_get_default_property_value("CpShape", "corners", &valid).get_type(),
              Variant::NIL);
    EXPECT_FALSE(valid);

    ClassDB::cleanup_defaults();
    ClassDB::class_get_default_property_value("CpTallBox", "height", &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(made_boxes, made_before + 2); // gathered again after the defaults were dropped
}
