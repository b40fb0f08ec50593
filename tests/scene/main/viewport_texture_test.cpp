// Viewport textures: the one every viewport binds to itself, and ones bound
// by a path from their local scene, including bad paths and viewports that
// go before their textures.

#include "scene/main/viewport_texture.h"
#include "tests/scene/2d/canvas_item_fixture.h"

namespace orvik::test {
namespace {

using ViewportTextureTest = CanvasSceneTest;

// Makes the node the texture's local scene, as scene instancing does.
void make_local_to(const Ref<ViewportTexture>& p_texture, Node* p_scene) {
    Resource::LocalSceneRemap remap;
    p_texture->configure_for_local_scene(p_scene, remap);
}

TEST_F(ViewportTextureTest, EveryViewportShowsItsOwnTexture) {
    Viewport* vp = memnew(Viewport);
    Ref<ViewportTexture> texture = vp->get_texture();
    ASSERT_TRUE(texture.is_valid());
    EXPECT_EQ(texture->get_bound_viewport(), vp);
    EXPECT_EQ(texture->get_rid(), vp->get_texture_rid());
    EXPECT_EQ(texture->get_width(), 0); // a (0, 0) viewport, without an error
    reports.clear();
    vp->set_size(Size2(32.9f, 16));
    EXPECT_EQ(texture->get_size(), Size2(32, 16));
    EXPECT_EQ(texture->get_height(), 16);
    EXPECT_FALSE(texture->has_alpha());
    EXPECT_EQ(reports.count(), 0u);

    memdelete(vp);
    EXPECT_EQ(texture->get_bound_viewport(), nullptr);
    EXPECT_EQ(texture->get_width(), 0);
    EXPECT_TRUE(reports.mentions("Viewport Texture must be set to use it."));
}

TEST_F(ViewportTextureTest, PathsBindThroughTheLocalScene) {
    Node* scene = memnew(Node);
    root()->add_child(scene);
    Viewport* target = memnew(Viewport);
    target->set_name("Target");
    scene->add_child(target);
    Node* plain = memnew(Node);
    plain->set_name("Plain");
    scene->add_child(plain);

    Ref<ViewportTexture> texture = memnew(ViewportTexture);
    EXPECT_TRUE(texture->is_local_to_scene());
    texture->set_flags(4);
    texture->set_viewport_path_in_scene(NodePath("Target")); // no local scene: stored only
    EXPECT_EQ(texture->get_bound_viewport(), nullptr);

    make_local_to(texture, scene);
    texture->setup_local_to_scene();
    EXPECT_EQ(texture->get_bound_viewport(), target);
    EXPECT_EQ(texture->get_rid(), target->get_texture_rid());
    texture->setup_local_to_scene(); // again: still one binding
    EXPECT_EQ(texture->get_flags(), 4u);

    struct Case {
        const char* path;
        const char* message;
    } cases[] = {{"Plain", "ViewportTexture: Path to node does not point to a viewport."},
                 {"Missing", "ViewportTexture: Path to node is invalid."}};
    for (const Case& c : cases) {
        texture->set_viewport_path_in_scene(NodePath("Target"));
        texture->setup_local_to_scene();
        reports.clear();
        texture->set_viewport_path_in_scene(NodePath(c.path));
        EXPECT_EQ(texture->get_bound_viewport(), nullptr) << c.path;
        EXPECT_TRUE(reports.mentions(c.message)) << c.path;
        EXPECT_FALSE(texture->get_rid().is_valid());
    }

    // A texture bound when its viewport goes answers as unbound, and going
    // itself later touches nothing freed.
    texture->set_viewport_path_in_scene(NodePath("Target"));
    EXPECT_EQ(texture->get_bound_viewport(), target);
    scene->remove_child(target);
    memdelete(target);
    EXPECT_EQ(texture->get_bound_viewport(), nullptr);
    texture = Ref<ViewportTexture>();
}

} // namespace
} // namespace orvik::test
