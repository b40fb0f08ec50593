#include <gtest/gtest.h>

#include "core/class_db.h"
#include "core/image.h"
#include "core/method_bind.h"
#include "tests/core/image_builders.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"

namespace {

using orvik::test::Bytes;
using orvik::test::bytes_of;
using orvik::test::image_of;
using orvik::test::ReportCatcher;
using orvik::test::u8;

class ImageBindTest : public orvik::test::ImageTestBase {
protected:
    void SetUp() override {
        ImageTestBase::SetUp();
        static bool registered = [] {
            ClassDB::register_class<Image>();
            return true;
        }();
        (void)registered;
    }
};

TEST_F(ImageBindTest, CreatedByNameIsEmpty) {
    Object* obj = ClassDB::instance("Image");
    ASSERT_NE(obj, nullptr);
    Ref<Image> img(Object::cast_to<Image>(obj));
    EXPECT_TRUE(bool(img->call("is_empty")));
    EXPECT_EQ(int(img->call("get_width")), 0);
    EXPECT_EQ(u8(img->get_class()), "Image");
    for (const char* name : {"Image", "Resource", "Reference", "Object"}) EXPECT_TRUE(img->is_class(name)) << name;
    EXPECT_FALSE(img->is_class("Texture"));
    EXPECT_EQ(ClassDB::get_parent_class("Image"), StringName("Resource"));
}

TEST_F(ImageBindTest, DefaultsOfTheBoundMethods) {
    Ref<Image> img = image_of(2, 1, Image::FORMAT_L8, {0, 255});
    img->call("resize", 4, 1);
    EXPECT_EQ(bytes_of(img), (Bytes{0, 63, 191, 255})); // bilinear
    img->call("resize_to_po2");
    EXPECT_EQ(img->get_width(), 4);
    EXPECT_EQ(int(img->call("generate_mipmaps")), OK);
    EXPECT_TRUE(img->has_mipmaps());
    EXPECT_EQ(int(img->call("save_exr", "x.exr")), ERR_UNAVAILABLE);

    ReportCatcher catcher;
    EXPECT_EQ(int(img->call("compress", 6, 0, 0.7)), ERR_INVALID_PARAMETER);
    EXPECT_EQ(int(img->call("compress", -1, 0, 0.7)), ERR_INVALID_PARAMETER);
    // 5 selects the BPTC hook, which nothing installs.
    EXPECT_EQ(int(img->call("compress", 5, 0, 0.7)), ERR_UNAVAILABLE);

    Ref<Image> other = image_of(1, 1, Image::FORMAT_L8, {1});
    catcher.clear();
    Ref<Resource> not_an_image;
    not_an_image.instance();
    other->call("copy_from", Variant(not_an_image));
    EXPECT_TRUE(catcher.mentions("It's not a reference to a valid Image object."));
    EXPECT_EQ(bytes_of(other), Bytes{1});

    img->call("create", 3, 2, false, int(Image::FORMAT_RGB8));
    EXPECT_EQ(img->get_data().size(), 18);
    img->call("create_from_data", 1, 1, false, int(Image::FORMAT_L8), Variant(orvik::test::pool_bytes({42})));
    EXPECT_EQ(bytes_of(img), Bytes{42});
}

TEST_F(ImageBindTest, ConstantsAndTypeInformation) {
    EXPECT_EQ(ClassDB::get_integer_constant("Image", "FORMAT_MAX"), 37);
    EXPECT_EQ(ClassDB::get_integer_constant("Image", "COMPRESS_ETC2"), 4);
    EXPECT_EQ(ClassDB::get_integer_constant("Image", "COMPRESS_SOURCE_LAYERED"), 3);
    EXPECT_EQ(ClassDB::get_integer_constant("Image", "MAX_WIDTH"), 16384);
    EXPECT_EQ(ClassDB::get_integer_constant("Image", "MAX_HEIGHT"), 16384);
    bool valid = true;
    ClassDB::get_integer_constant("Image", "COMPRESS_BPTC", &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(ClassDB::get_integer_constant_enum("Image", "FORMAT_L8"), StringName());

    MethodBind* convert = ClassDB::get_method("Image", "convert");
    ASSERT_NE(convert, nullptr);
    EXPECT_EQ(u8(String(convert->get_argument_info(0).class_name)), "Image.Format");
    MethodBind* get_rect = ClassDB::get_method("Image", "get_rect");
    ASSERT_NE(get_rect, nullptr);
    EXPECT_EQ(get_rect->get_return_info().hint, PROPERTY_HINT_RESOURCE_TYPE);
    EXPECT_EQ(u8(get_rect->get_return_info().hint_string), "Image");
}

TEST_F(ImageBindTest, DataPropertyRoundTrips) {
    Ref<Image> img = image_of(2, 1, Image::FORMAT_RGBA8, {1, 2, 3, 4, 5, 6, 7, 8}, false);
    Ref<Image> copy;
    copy.instance();
    copy->set("data", img->get("data"));
    EXPECT_EQ(copy->get_size(), img->get_size());
    EXPECT_EQ(bytes_of(copy), bytes_of(img));

    ReportCatcher catcher;
    Ref<Image> empty;
    empty.instance();
    copy->set("data", empty->get("data"));
    EXPECT_GE(catcher.count(), 1u);
    EXPECT_EQ(copy->get_width(), 2);

    List<PropertyInfo> props;
    img->get_property_list(&props);
    // The class's own part: its category entry, then "data".
    const List<PropertyInfo>::Element* e = props.front();
    while (e && !(u8(e->get().name) == "Image" && e->get().usage == uint32_t(PROPERTY_USAGE_CATEGORY))) e = e->next();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->next(), nullptr);
    EXPECT_EQ(u8(e->next()->get().name), "data");
    EXPECT_EQ(e->next()->get().usage, uint32_t(PROPERTY_USAGE_STORAGE));
}

} // namespace
