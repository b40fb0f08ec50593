// The scene registration table against the class catalogue typed from the
// scene layer's documented order, the classes the class database holds
// after registration, the steps between them (yields, settings,
// compatibility names) and the interned scene names.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/class_db.h"
#include "scene/register_scene_types.h"
#include "scene/scene_string_names.h"
#include "tests/scene/scene_fixture.h"

namespace orvik::test {
namespace {

// The eleven runs in registration order; "*" marks the abstract classes.
const char* const scene_catalogue[] = {
    "Object Node InstancePlaceholder* Viewport ViewportTexture HTTPRequest Timer CanvasLayer CanvasModulate "
    "ResourcePreloader ButtonGroup BaseButton*",
    "ShortCut Control Button Label ScrollBar* HScrollBar VScrollBar ProgressBar Slider* HSlider VSlider Popup "
    "PopupPanel MenuButton CheckBox CheckButton ToolButton LinkButton Panel Range*",
    "TextureRect ColorRect NinePatchRect ReferenceRect AspectRatioContainer TabContainer Tabs Separator* HSeparator "
    "VSeparator TextureButton Container BoxContainer* HBoxContainer VBoxContainer GridContainer CenterContainer "
    "ScrollContainer PanelContainer FlowContainer* HFlowContainer VFlowContainer",
    "TextureProgress ItemList LineEdit VideoPlayer FileDialog PopupMenu Tree TextEdit TreeItem* OptionButton SpinBox "
    "ColorPicker ColorPickerButton RichTextLabel RichTextEffect CharFXTransform PopupDialog WindowDialog AcceptDialog "
    "ConfirmationDialog MarginContainer ViewportContainer SplitContainer* HSplitContainer VSplitContainer GraphNode "
    "GraphEdit",
    "Skin SkinReference* Spatial SpatialGizmo* Skeleton AnimationPlayer Tween SceneTreeTween Tweener* "
    "PropertyTweener IntervalTweener CallbackTweener MethodTweener AnimationTreePlayer AnimationTree AnimationNode "
    "AnimationRootNode AnimationNodeBlendTree AnimationNodeBlendSpace1D AnimationNodeBlendSpace2D "
    "AnimationNodeStateMachine AnimationNodeStateMachinePlayback AnimationNodeStateMachineTransition "
    "AnimationNodeOutput AnimationNodeOneShot AnimationNodeAnimation AnimationNodeAdd2 AnimationNodeAdd3 "
    "AnimationNodeBlend2 AnimationNodeBlend3 AnimationNodeTimeScale AnimationNodeTimeSeek AnimationNodeTransition",
    "NavigationMesh Shader VisualShader VisualShaderNode* VisualShaderNodeCustom VisualShaderNodeInput "
    "VisualShaderNodeOutput* VisualShaderNodeGroupBase VisualShaderNodeScalarConstant "
    "VisualShaderNodeBooleanConstant VisualShaderNodeColorConstant VisualShaderNodeVec3Constant "
    "VisualShaderNodeTransformConstant VisualShaderNodeScalarOp VisualShaderNodeVectorOp VisualShaderNodeColorOp "
    "VisualShaderNodeTransformMult VisualShaderNodeTransformVecMult VisualShaderNodeScalarFunc "
    "VisualShaderNodeVectorFunc VisualShaderNodeColorFunc VisualShaderNodeTransformFunc VisualShaderNodeDotProduct "
    "VisualShaderNodeVectorLen VisualShaderNodeDeterminant VisualShaderNodeScalarDerivativeFunc "
    "VisualShaderNodeVectorDerivativeFunc VisualShaderNodeScalarClamp VisualShaderNodeVectorClamp "
    "VisualShaderNodeFaceForward VisualShaderNodeOuterProduct VisualShaderNodeVectorScalarStep "
    "VisualShaderNodeScalarSmoothStep VisualShaderNodeVectorSmoothStep VisualShaderNodeVectorScalarSmoothStep "
    "VisualShaderNodeVectorDistance VisualShaderNodeVectorRefract VisualShaderNodeScalarInterp "
    "VisualShaderNodeVectorInterp VisualShaderNodeVectorScalarMix VisualShaderNodeVectorCompose "
    "VisualShaderNodeTransformCompose VisualShaderNodeVectorDecompose VisualShaderNodeTransformDecompose "
    "VisualShaderNodeTexture VisualShaderNodeCubeMap VisualShaderNodeUniform* VisualShaderNodeUniformRef "
    "VisualShaderNodeScalarUniform VisualShaderNodeBooleanUniform VisualShaderNodeColorUniform "
    "VisualShaderNodeVec3Uniform VisualShaderNodeTransformUniform VisualShaderNodeTextureUniform "
    "VisualShaderNodeTextureUniformTriplanar VisualShaderNodeCubeMapUniform VisualShaderNodeIf "
    "VisualShaderNodeSwitch VisualShaderNodeScalarSwitch VisualShaderNodeFresnel VisualShaderNodeExpression "
    "VisualShaderNodeGlobalExpression VisualShaderNodeIs VisualShaderNodeCompare ShaderMaterial CanvasItem* "
    "CanvasItemMaterial Node2D CPUParticles2D Particles2D Sprite SpriteFrames AnimatedSprite Position2D Line2D "
    "MeshInstance2D MultiMeshInstance2D CollisionObject2D* PhysicsBody2D* StaticBody2D RigidBody2D KinematicBody2D "
    "KinematicCollision2D Area2D CollisionShape2D CollisionPolygon2D RayCast2D VisibilityNotifier2D "
    "VisibilityEnabler2D Polygon2D Skeleton2D Bone2D Light2D LightOccluder2D OccluderPolygon2D YSort BackBufferCopy",
    "Camera2D Listener2D Joint2D* PinJoint2D GrooveJoint2D DampedSpringJoint2D TileSet TileMap ParallaxBackground "
    "ParallaxLayer TouchScreenButton RemoteTransform2D",
    "ParticlesMaterial Mesh* ArrayMesh MultiMesh SurfaceTool MeshDataTool PhysicsMaterial World Environment World2D "
    "Texture* Sky* PanoramaSky ProceduralSky StreamTexture ImageTexture AtlasTexture MeshTexture LargeTexture "
    "CurveTexture GradientTexture GradientTexture2D ProxyTexture AnimatedTexture CameraTexture ExternalTexture "
    "CubeMap TextureLayered* Texture3D TextureArray Animation Font* BitmapFont Curve TextFile DynamicFontData "
    "DynamicFont StyleBox* StyleBoxEmpty StyleBoxTexture StyleBoxFlat StyleBoxLine Theme PolygonPathFinder BitMap "
    "Gradient",
    "AudioStreamPlayer AudioStreamPlayer2D VideoStream* AudioStreamSample",
    "Shape2D* LineShape2D SegmentShape2D RayShape2D CircleShape2D RectangleShape2D CapsuleShape2D "
    "ConvexPolygonShape2D ConcavePolygonShape2D Curve2D Path2D PathFollow2D Navigation2D NavigationPolygon "
    "NavigationPolygonInstance NavigationAgent2D NavigationObstacle2D",
    "SceneState* PackedScene SceneTree SceneTreeTimer*",
};

struct CatalogueEntry {
    std::string name;
    bool abstract;
};

std::vector<CatalogueEntry> catalogue() {
    std::vector<CatalogueEntry> entries;
    for (const char* run : scene_catalogue) {
        std::istringstream words(run);
        std::string word;
        while (words >> word) {
            const bool abstract = word.back() == '*';
            if (abstract) word.pop_back();
            entries.push_back({word, abstract});
        }
    }
    return entries;
}

class RegisterSceneTypesTest : public ::testing::Test {
protected:
    void SetUp() override { ensure_scene_setup(); }
};

TEST_F(RegisterSceneTypesTest, EveryClassRowMatchesTheCatalogueAndTheRegisteredOnesAreInTheClassDatabase) {
    const std::vector<CatalogueEntry> expected = catalogue();
    ASSERT_EQ(expected.size(), 294u);
    size_t index = 0;
    std::string pending;
    for (const SceneRow& row : scene_registration_rows()) {
        if (row.kind == SceneRowKind::STEP) continue;
        ASSERT_LT(index, expected.size());
        const CatalogueEntry& want = expected[index++];
        EXPECT_EQ(row.name, want.name);
        EXPECT_EQ(row.kind == SceneRowKind::VIRTUAL, want.abstract) << row.name;
        if (!row.run) {
            pending += std::string(" ") + row.name;
            EXPECT_FALSE(ClassDB::class_exists(row.name)) << row.name << " is pending yet registered";
            continue;
        }
        ASSERT_TRUE(ClassDB::class_exists(row.name)) << row.name;
        EXPECT_TRUE(ClassDB::is_class_exposed(row.name)) << row.name;
        EXPECT_EQ(String(ClassDB::get_parent_class(row.name)), String(row.base)) << row.name;
        EXPECT_EQ(ClassDB::can_instance(row.name), !want.abstract) << row.name;
    }
    EXPECT_EQ(index, expected.size());
    std::printf("Pending scene classes:%s\n", pending.c_str());
}

TEST_F(RegisterSceneTypesTest, StepsStandBetweenTheRunsWithThirteenYieldsCountingTheTwoBeforeTheClasses) {
    std::vector<std::string> steps;
    int yields = 2; // after the names and after the loaders
    for (const SceneRow& row : scene_registration_rows()) {
        if (row.kind != SceneRowKind::STEP) continue;
        if (std::string(row.name) == "yield")
            yields++;
        else
            steps.push_back(row.name);
    }
    EXPECT_EQ(yields, 13);
    const std::vector<std::string> expected{"swap_ok_cancel",   "canvas_item_material_shaders",
                                            "particles_material_shaders", "dynamic_fonts",
                                            "compatibility_names", "layer_names"};
    EXPECT_EQ(steps, expected);
    std::vector<std::string> formats;
    for (const SceneFormatRow& row : scene_format_rows()) formats.push_back(row.format_class);
    EXPECT_EQ(formats.size(), 8u);
    EXPECT_EQ(formats.front(), "ResourceFormatLoaderDynamicFont");
    EXPECT_EQ(formats.back(), "ResourceFormatLoaderBMFont");
}

TEST_F(RegisterSceneTypesTest, LayerNameSettingsCoverTheirLayersAndNoMore) {
    ProjectSettings* ps = ProjectSettings::get_singleton();
    struct Case {
        const char* group;
        int layers;
    };
    const Case cases[] = {{"2d_render", 20},  {"3d_render", 20},     {"2d_physics", 32},
                          {"3d_physics", 32}, {"2d_navigation", 32}, {"3d_navigation", 32}};
    for (const Case& c : cases) {
        const String group = String("layer_names/") + c.group + "/layer_";
        EXPECT_FALSE(ps->has_setting(group + "0")) << c.group;
        EXPECT_TRUE(ps->has_setting(group + "1")) << c.group;
        EXPECT_TRUE(ps->has_setting(group + itos(c.layers))) << c.group;
        EXPECT_FALSE(ps->has_setting(group + itos(c.layers + 1))) << c.group;
        EXPECT_EQ(String(ps->get_setting(group + "7")), "");
    }
    ASSERT_TRUE(ps->has_setting("gui/common/swap_ok_cancel"));
    EXPECT_FALSE(bool(ps->get_setting("gui/common/swap_ok_cancel")));
}

TEST_F(RegisterSceneTypesTest, InstancingByNameGivesExactlyTheClassAndAbstractOnesGiveNothing) {
    for (const char* name : {"Node", "Viewport", "SceneTree", "PackedScene", "SceneTreeTween"}) {
        Object* object = ClassDB::instance(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->get_class(), String(name));
        if (Reference* reference = Object::cast_to<Reference>(object)) {
            Ref<Reference> release(reference);
        } else {
            memdelete(object);
        }
    }
    for (const char* name : {"SceneState", "SceneTreeTimer", "InstancePlaceholder"}) {
        ReportCatcher catcher;
        EXPECT_EQ(ClassDB::instance(name), nullptr) << name;
    }
}

// The texts in declaration order; ".." appears twice, as a name and as the
// node path.
TEST_F(RegisterSceneTypesTest, SceneNamesHoldTheirTextsAndTheNodePathIsARelativeParentStep) {
    const SceneStringNames* names = SceneStringNames::get_singleton();
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(SceneStringNames::get_singleton(), names);
    const std::pair<const StringName*, const char*> cases[] = {
        {&names->_estimate_cost, "_estimate_cost"}, {&names->dot, "."},
        {&names->dot_dot, ".."},                    {&names->draw, "draw"},
        {&names->_draw, "_draw"},                   {&names->tree_entered, "tree_entered"},
        {&names->playback_active, "playback/active"}, {&names->parameters_base_path, "parameters/"},
        {&names->default_name, "default"},          {&names->tracks_changed, "tracks_changed"},
        {&names->can_drop_data, "can_drop_data"},   {&names->_exit_world, "_exit_world"},
    };
    for (const auto& [name, text] : cases) EXPECT_EQ(*name, StringName(text)) << text;
    EXPECT_NE(names->draw, names->_draw);
    EXPECT_NE(names->parameters_base_path, StringName("parameters"));
    EXPECT_FALSE(names->parent_path.is_absolute());
    ASSERT_EQ(names->parent_path.get_name_count(), 1);
    EXPECT_EQ(names->parent_path.get_name(0), StringName(".."));
    EXPECT_EQ(names->parent_path.get_subname_count(), 0);
}

TEST_F(RegisterSceneTypesTest, UnregistrationFreesTheNamesWhileCopiesStayValid) {
    const StringName kept = SceneStringNames::get_singleton()->sleeping_state_changed;
    unregister_scene_types();
    EXPECT_EQ(SceneStringNames::get_singleton(), nullptr);
    EXPECT_EQ(String(kept), "sleeping_state_changed");
    EXPECT_EQ(kept, StringName("sleeping_state_changed"));
    // The other scene tests run on a registered layer.
    register_scene_types();
    EXPECT_NE(SceneStringNames::get_singleton(), nullptr);
}

// The theme settings exist with their editor hints; paths that do not load
// are reported with the path as written, the font's before the theme's.
TEST_F(RegisterSceneTypesTest, ThemeSettingsAreDeclaredAndUnloadablePathsReportedInOrder) {
    ProjectSettings* ps = ProjectSettings::get_singleton();
    {
        ReportCatcher catcher;
        initialize_theme();
        EXPECT_EQ(catcher.count(), 0u);
    }
    EXPECT_FALSE(bool(ps->get_setting("gui/theme/use_hidpi")));
    EXPECT_EQ(String(ps->get_setting("gui/theme/custom")), "");
    List<PropertyInfo> list;
    ps->get_property_list(&list);
    int hinted = 0;
    for (const List<PropertyInfo>::Element* e = list.front(); e; e = e->next()) {
        const PropertyInfo& info = e->get();
        if (info.name == "gui/theme/custom_font") {
            EXPECT_EQ(info.hint, PROPERTY_HINT_FILE);
            EXPECT_EQ(info.hint_string, "*.tres,*.res,*.font");
            EXPECT_TRUE(info.usage & PROPERTY_USAGE_RESTART_IF_CHANGED);
            hinted++;
        } else if (info.name == "gui/theme/custom") {
            EXPECT_EQ(info.hint_string, "*.tres,*.res,*.theme");
            hinted++;
        }
    }
    EXPECT_EQ(hinted, 2);

    ps->set("gui/theme/custom", "res://missing theme.theme");
    ps->set("gui/theme/custom_font", "res://missing.font");
    std::vector<std::string> reported;
    {
        ReportCatcher catcher;
        initialize_theme();
        for (const Report& r : catcher.reports()) {
            if (r.error.find("Error loading custom") == 0) reported.push_back(r.error);
        }
    }
    EXPECT_EQ(reported, (std::vector<std::string>{"Error loading custom font 'res://missing.font'",
                                                  "Error loading custom theme 'res://missing theme.theme'"}));
    ps->set("gui/theme/custom", "");
    ps->set("gui/theme/custom_font", "");
}

} // namespace
} // namespace orvik::test
