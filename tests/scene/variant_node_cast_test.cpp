// A value holding an object converts to a node or a control only when the
// object is a live one of that class, held through its tracker.

#include <gtest/gtest.h>

#include "core/variant.h"
#include "scene/gui/control.h"
#include "scene/main/node.h"
#include "tests/core/variant_setup.h"

namespace {

class VariantNodeCastTest : public orvik::test::VariantTestBase {};

class Counted : public Reference {};

// A canvas item is abstract; the least concrete one stands at the origin.
class PlainItem : public CanvasItem {
public:
    Transform2D get_transform() const override { return Transform2D(); }
};

TEST_F(VariantNodeCastTest, CastsByClass) {
    Node* node = memnew(Node);
    CanvasItem* item = memnew(PlainItem);
    Control* control = memnew(Control);
    Object* plain = memnew(Object);

    struct Case {
        Object* object;
        Node* as_node;
        Control* as_control;
    } cases[] = {
        {node, node, nullptr},
        {item, item, nullptr},
        {control, control, control},
        {plain, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Variant v = c.object;
        EXPECT_EQ(static_cast<Node*>(v), c.as_node) << c.object->get_class().utf8().get_data();
        EXPECT_EQ(static_cast<Control*>(v), c.as_control) << c.object->get_class().utf8().get_data();
    }

    memdelete(plain);
    memdelete(control);
    memdelete(item);
    memdelete(node);
}

TEST_F(VariantNodeCastTest, OtherValuesGiveNull) {
    const Variant values[] = {Variant(), Variant(5), Variant("node"), Variant(static_cast<Object*>(nullptr)),
                              Variant(memnew(Counted))};
    for (const Variant& v : values) {
        EXPECT_EQ(static_cast<Node*>(v), nullptr) << Variant::get_type_name(v.get_type()).utf8().get_data();
        EXPECT_EQ(static_cast<Control*>(v), nullptr);
    }
}

TEST_F(VariantNodeCastTest, DeletedNodeIsNull) {
    Control* control = memnew(Control);
    Variant v = static_cast<Object*>(control);
    memdelete(control);
    EXPECT_TRUE(v.is_invalid_object());
    EXPECT_EQ(static_cast<Node*>(v), nullptr);
    EXPECT_EQ(static_cast<Control*>(v), nullptr);
    EXPECT_EQ(static_cast<Object*>(v), nullptr);
}

TEST_F(VariantNodeCastTest, ObjectConversionStaysUnambiguous) {
    // With the node classes complete, a plain object pointer and a truth
    // value still pick their own conversions.
    Node* node = memnew(Node);
    Variant v = static_cast<Object*>(node);
    Object* as_object = v;
    EXPECT_EQ(as_object, node);
    EXPECT_TRUE(bool(v));
    memdelete(node);
}

} // namespace
