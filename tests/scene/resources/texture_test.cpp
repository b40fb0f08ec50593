// The texture base: its default drawing as the commands it leaves in a
// canvas item, its neutral answers, and how the class database reaches the
// derived texture's operations.

#include "tests/scene/resources/texture_fixture.h"

namespace orvik::test {

using Rect = RasterizerCanvas::CanvasRectFlags;

TEST_F(TextureServerTest, DrawSendsTheTextureSizeAtThePositionUntiled) {
    RID item = canvas_item();
    RID handle = canvas_item();
    RID normal_handle = canvas_item();
    Ref<FixedTexture> texture = fixed_texture(32, 16, handle);
    Ref<FixedTexture> normal = fixed_texture(4, 4, normal_handle);

    texture->draw(item, Point2(10, 20), Color(1, 0, 0, 0.5));
    texture->draw(item, Point2(0, 0), Color(1, 1, 1), false, normal);

    const auto* plain = rect_command(item, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->rect, Rect2(10, 20, 32, 16));
    EXPECT_EQ(plain->texture, handle);
    EXPECT_EQ(plain->flags, 0);
    EXPECT_EQ(plain->modulate, Color(1, 0, 0, 0.5));
    EXPECT_FALSE(plain->normal_map.is_valid());
    const auto* with_normal = rect_command(item, 1);
    ASSERT_NE(with_normal, nullptr);
    EXPECT_EQ(with_normal->normal_map, normal_handle);
}

TEST_F(TextureServerTest, DrawRectAndRegionPassTheirSwitchesThrough) {
    RID item = canvas_item();
    Ref<FixedTexture> texture = fixed_texture(8, 8); // no handle: sent as none
    texture->draw_rect(item, Rect2(1, 2, 30, 40), true, Color(1, 1, 1), true);
    texture->draw_rect_region(item, Rect2(0, 0, 5, 6), Rect2(1, 1, 2, 3), Color(1, 1, 1), false, Ref<Texture>(),
                              false);

    const auto* tiled = rect_command(item, 0);
    ASSERT_NE(tiled, nullptr);
    EXPECT_FALSE(tiled->texture.is_valid());
    EXPECT_EQ(tiled->flags, Rect::CANVAS_RECT_TILE | Rect::CANVAS_RECT_REGION | Rect::CANVAS_RECT_TRANSPOSE);
    const auto* region = rect_command(item, 1);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->source, Rect2(1, 1, 2, 3));
    EXPECT_EQ(region->flags, Rect::CANVAS_RECT_REGION); // clip UV off
}

TEST_F(TextureServerTest, ScriptCallsFillTheOptionalArguments) {
    RID item = canvas_item();
    Ref<FixedTexture> texture = fixed_texture(8, 4, canvas_item());
    texture->call("draw", item, Vector2(3, 4));
    texture->call("draw_rect", item, Rect2(0, 0, 2, 2), false);
    texture->call("draw_rect_region", item, Rect2(0, 0, 2, 2), Rect2(0, 0, 1, 1));

    ASSERT_EQ(commands(item).size(), 3);
    for (int i = 0; i < 3; i++) {
        const auto* command = rect_command(item, i);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->modulate, Color(1, 1, 1, 1));
        EXPECT_FALSE(command->normal_map.is_valid());
        EXPECT_FALSE(command->flags & Rect::CANVAS_RECT_TRANSPOSE);
    }
    EXPECT_EQ(rect_command(item, 0)->rect, Rect2(3, 4, 8, 4));
    EXPECT_EQ(rect_command(item, 2)->flags, Rect::CANVAS_RECT_REGION | Rect::CANVAS_RECT_CLIP_UV);
}

TEST(TextureBase, NeutralAnswers) {
    ensure_scene_setup();
    Ref<FixedTexture> texture = fixed_texture(3, 2);
    for (Point2i p : {Point2i(0, 0), Point2i(-5, 7), Point2i(1000, 1000)})
        EXPECT_TRUE(texture->is_pixel_opaque(p.x, p.y));
    EXPECT_TRUE(texture->get_data().is_null());
    EXPECT_EQ(texture->get_size(), Size2(3, 2));

    Rect2 out_rect(9, 9, 9, 9), out_src(9, 9, 9, 9);
    EXPECT_TRUE(texture->get_rect_region(Rect2(), Rect2(1, 2, 0, 0), out_rect, out_src));
    EXPECT_EQ(out_rect, Rect2());
    EXPECT_EQ(out_src, Rect2(1, 2, 0, 0));
}

TEST(TextureBase, ClassDatabaseReachesTheDerivedTexture) {
    ensure_scene_setup();
    EXPECT_TRUE(ClassDB::class_exists("Texture"));
    EXPECT_FALSE(ClassDB::can_instance("Texture"));
    EXPECT_EQ(ClassDB::get_parent_class("Texture"), StringName("Resource"));

    Ref<FixedTexture> texture = fixed_texture(12, 7);
    EXPECT_EQ(int(texture->call("get_width")), 12);
    EXPECT_EQ(Vector2(texture->call("get_size")), Vector2(12, 7));
    texture->set("flags", 5);
    EXPECT_EQ(texture->flags, 5u);
    texture->call("set_flags", Texture::FLAG_MIRRORED_REPEAT);
    EXPECT_EQ(int(texture->get("flags")), 32);
    EXPECT_EQ(texture->get_save_class(), "Texture");
    EXPECT_EQ(texture->get_base_extension(), "res");

    const std::pair<const char*, int> constants[] = {
        {"FLAGS_DEFAULT", 7},         {"FLAG_MIPMAPS", 1},           {"FLAG_REPEAT", 2},
        {"FLAG_FILTER", 4},           {"FLAG_ANISOTROPIC_FILTER", 8}, {"FLAG_CONVERT_TO_LINEAR", 16},
        {"FLAG_MIRRORED_REPEAT", 32}, {"FLAG_VIDEO_SURFACE", 2048},
    };
    for (const auto& [name, value] : constants) EXPECT_EQ(ClassDB::get_integer_constant("Texture", name), value) << name;

    List<PropertyInfo> properties;
    ClassDB::get_property_list("Texture", &properties, true);
    std::vector<std::string> names;
    for (const List<PropertyInfo>::Element* e = properties.front(); e; e = e->next()) {
        names.push_back(u8(e->get().name) + "/" + std::to_string(e->get().usage));
        if (e->get().name == "flags") {
            EXPECT_EQ(e->get().hint, PROPERTY_HINT_FLAGS);
        }
    }
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1], "flags/7");
}

} // namespace orvik::test
