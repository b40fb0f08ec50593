#include "scene/register_scene_types.h"

#include <array>

#include "core/class_db.h"
#include "core/io/resource_loader.h"
#include "core/os/os.h"
#include "core/project_settings.h"
#include "scene/2d/canvas_item.h"
#include "scene/2d/node_2d.h"
#include "scene/2d/sprite.h"
#include "scene/animation/scene_tree_tween.h"
#include "scene/audio/audio_stream_player.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/node.h"
#include "scene/main/resource_preloader.h"
#include "scene/main/scene_tree.h"
#include "scene/main/scene_tree_timer.h"
#include "scene/main/timer.h"
#include "scene/main/viewport.h"
#include "scene/main/viewport_texture.h"
#include "scene/resources/audio_stream_sample.h"
#include "scene/resources/bit_map.h"
#include "scene/resources/font.h"
#include "scene/resources/material.h"
#include "scene/resources/mesh.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/style_box.h"
#include "scene/resources/text_file.h"
#include "scene/resources/texture.h"
#include "scene/resources/texture_image.h"
#include "scene/resources/texture_stream.h"
#include "scene/resources/world.h"
#include "scene/resources/world_2d.h"
#include "scene/scene_string_names.h"

namespace {

template <class T, SceneRowKind K> void scene_class_register() {
    if constexpr (K == SceneRowKind::INSTANTIABLE) {
        ClassDB::register_class<T>();
    } else {
        ClassDB::register_virtual_class<T>();
    }
}

// Tools and benchmarks may register the scene layer with no OS object.
void scene_step_yield() {
    if (OS* os = OS::get_singleton()) os->yield();
}

// The dialogs' button order. The value is handed to the dialogs once they
// exist; the setting is declared now so that a project's value is kept.
void scene_step_swap_ok_cancel() {
    const bool swap_default = OS::get_singleton() && OS::get_singleton()->get_swap_ok_cancel();
    _GLOBAL_DEF("gui/common/swap_ok_cancel", swap_default, false, true);
}

void scene_step_compatibility_names() {
    ClassDB::add_compatibility_class("ImageSkyBox", "PanoramaSky");
    ClassDB::add_compatibility_class("FixedSpatialMaterial", "SpatialMaterial");
    ClassDB::add_compatibility_class("Mesh", "ArrayMesh");
}

// Interleaved as the editor lists them: 2D layer N, then 3D layer N.
void scene_step_layer_names() {
    struct Group {
        const char* key_2d;
        const char* key_3d;
        int layers;
    };
    const Group groups[] = {
        {"layer_names/2d_render", "layer_names/3d_render", 20},
        {"layer_names/2d_physics", "layer_names/3d_physics", 32},
        {"layer_names/2d_navigation", "layer_names/3d_navigation", 32},
    };
    for (const Group& g : groups) {
        for (int i = 1; i <= g.layers; i++) {
            _GLOBAL_DEF(vformat("%s/layer_%d", g.key_2d, i), "");
            _GLOBAL_DEF(vformat("%s/layer_%d", g.key_3d, i), "");
        }
    }
}

// The ".stex" loader, installed with the other scene formats.
Ref<ResourceFormatLoaderStreamTexture> resource_loader_stream_texture;

void scene_install_stream_texture_loader() {
    resource_loader_stream_texture.instance();
    ResourceLoader::add_resource_format_loader(resource_loader_stream_texture);
}

void scene_uninstall_stream_texture_loader() {
    if (resource_loader_stream_texture.is_null()) return;
    ResourceLoader::remove_resource_format_loader(resource_loader_stream_texture);
    resource_loader_stream_texture.unref();
}

} // namespace

#define SCENE_CLASS(m_class, m_base, m_kind) \
    SceneRow { #m_class, m_base, SceneRowKind::m_kind, &scene_class_register<m_class, SceneRowKind::m_kind> }
#define SCENE_PENDING(m_name, m_base, m_kind) SceneRow { m_name, m_base, SceneRowKind::m_kind, nullptr }
#define SCENE_STEP(m_step) SceneRow { #m_step, "", SceneRowKind::STEP, &scene_step_##m_step }
#define SCENE_STEP_PENDING(m_name) SceneRow { m_name, "", SceneRowKind::STEP, nullptr }
#define SCENE_YIELD SCENE_STEP(yield)

// Every scene class in registration order, one row each, with the steps
// that stand between them. A class joins by turning its SCENE_PENDING row
// into SCENE_CLASS(Class, "Base", KIND) in place; a class may come before
// its base, which the class database initialises first.
static const std::array scene_rows = {
    // Run 1
    SCENE_CLASS(Object, "", INSTANTIABLE),
    SCENE_CLASS(Node, "Object", INSTANTIABLE),
    SCENE_CLASS(InstancePlaceholder, "Node", VIRTUAL),
    SCENE_CLASS(Viewport, "Node", INSTANTIABLE),
    SCENE_CLASS(ViewportTexture, "Texture", INSTANTIABLE),
    SCENE_PENDING("HTTPRequest", "Node", INSTANTIABLE),
    SCENE_CLASS(Timer, "Node", INSTANTIABLE),
    SCENE_CLASS(CanvasLayer, "Node", INSTANTIABLE),
    SCENE_PENDING("CanvasModulate", "Node2D", INSTANTIABLE),
    SCENE_CLASS(ResourcePreloader, "Node", INSTANTIABLE),
    SCENE_PENDING("ButtonGroup", "Resource", INSTANTIABLE),
    SCENE_PENDING("BaseButton", "Control", VIRTUAL),
    SCENE_YIELD,
    // Run 2
    SCENE_PENDING("ShortCut", "Resource", INSTANTIABLE),
    SCENE_PENDING("Control", "CanvasItem", INSTANTIABLE),
    SCENE_PENDING("Button", "BaseButton", INSTANTIABLE),
    SCENE_PENDING("Label", "Control", INSTANTIABLE),
    SCENE_PENDING("ScrollBar", "Range", VIRTUAL),
    SCENE_PENDING("HScrollBar", "ScrollBar", INSTANTIABLE),
    SCENE_PENDING("VScrollBar", "ScrollBar", INSTANTIABLE),
    SCENE_PENDING("ProgressBar", "Range", INSTANTIABLE),
    SCENE_PENDING("Slider", "Range", VIRTUAL),
    SCENE_PENDING("HSlider", "Slider", INSTANTIABLE),
    SCENE_PENDING("VSlider", "Slider", INSTANTIABLE),
    SCENE_PENDING("Popup", "Control", INSTANTIABLE),
    SCENE_PENDING("PopupPanel", "Popup", INSTANTIABLE),
    SCENE_PENDING("MenuButton", "Button", INSTANTIABLE),
    SCENE_PENDING("CheckBox", "Button", INSTANTIABLE),
    SCENE_PENDING("CheckButton", "Button", INSTANTIABLE),
    SCENE_PENDING("ToolButton", "Button", INSTANTIABLE),
    SCENE_PENDING("LinkButton", "BaseButton", INSTANTIABLE),
    SCENE_PENDING("Panel", "Control", INSTANTIABLE),
    SCENE_PENDING("Range", "Control", VIRTUAL),
    SCENE_YIELD,
    // Run 3
    SCENE_PENDING("TextureRect", "Control", INSTANTIABLE),
    SCENE_PENDING("ColorRect", "Control", INSTANTIABLE),
    SCENE_PENDING("NinePatchRect", "Control", INSTANTIABLE),
    SCENE_PENDING("ReferenceRect", "Control", INSTANTIABLE),
    SCENE_PENDING("AspectRatioContainer", "Container", INSTANTIABLE),
    SCENE_PENDING("TabContainer", "Container", INSTANTIABLE),
    SCENE_PENDING("Tabs", "Control", INSTANTIABLE),
    SCENE_PENDING("Separator", "Control", VIRTUAL),
    SCENE_PENDING("HSeparator", "Separator", INSTANTIABLE),
    SCENE_PENDING("VSeparator", "Separator", INSTANTIABLE),
    SCENE_PENDING("TextureButton", "BaseButton", INSTANTIABLE),
    SCENE_PENDING("Container", "Control", INSTANTIABLE),
    SCENE_PENDING("BoxContainer", "Container", VIRTUAL),
    SCENE_PENDING("HBoxContainer", "BoxContainer", INSTANTIABLE),
    SCENE_PENDING("VBoxContainer", "BoxContainer", INSTANTIABLE),
    SCENE_PENDING("GridContainer", "Container", INSTANTIABLE),
    SCENE_PENDING("CenterContainer", "Container", INSTANTIABLE),
    SCENE_PENDING("ScrollContainer", "Container", INSTANTIABLE),
    SCENE_PENDING("PanelContainer", "Container", INSTANTIABLE),
    SCENE_PENDING("FlowContainer", "Container", VIRTUAL),
    SCENE_PENDING("HFlowContainer", "FlowContainer", INSTANTIABLE),
    SCENE_PENDING("VFlowContainer", "FlowContainer", INSTANTIABLE),
    SCENE_YIELD,
    // Run 4
    SCENE_PENDING("TextureProgress", "Range", INSTANTIABLE),
    SCENE_PENDING("ItemList", "Control", INSTANTIABLE),
    SCENE_PENDING("LineEdit", "Control", INSTANTIABLE),
    SCENE_PENDING("VideoPlayer", "Control", INSTANTIABLE),
    SCENE_PENDING("FileDialog", "ConfirmationDialog", INSTANTIABLE),
    SCENE_PENDING("PopupMenu", "Popup", INSTANTIABLE),
    SCENE_PENDING("Tree", "Control", INSTANTIABLE),
    SCENE_PENDING("TextEdit", "Control", INSTANTIABLE),
    SCENE_PENDING("TreeItem", "Object", VIRTUAL),
    SCENE_PENDING("OptionButton", "Button", INSTANTIABLE),
    SCENE_PENDING("SpinBox", "Range", INSTANTIABLE),
    SCENE_PENDING("ColorPicker", "BoxContainer", INSTANTIABLE),
    SCENE_PENDING("ColorPickerButton", "Button", INSTANTIABLE),
    SCENE_PENDING("RichTextLabel", "Control", INSTANTIABLE),
    SCENE_PENDING("RichTextEffect", "Resource", INSTANTIABLE),
    SCENE_PENDING("CharFXTransform", "Reference", INSTANTIABLE),
    SCENE_PENDING("PopupDialog", "Popup", INSTANTIABLE),
    SCENE_PENDING("WindowDialog", "Popup", INSTANTIABLE),
    SCENE_PENDING("AcceptDialog", "WindowDialog", INSTANTIABLE),
    SCENE_PENDING("ConfirmationDialog", "AcceptDialog", INSTANTIABLE),
    SCENE_PENDING("MarginContainer", "Container", INSTANTIABLE),
    SCENE_PENDING("ViewportContainer", "Container", INSTANTIABLE),
    SCENE_PENDING("SplitContainer", "Container", VIRTUAL),
    SCENE_PENDING("HSplitContainer", "SplitContainer", INSTANTIABLE),
    SCENE_PENDING("VSplitContainer", "SplitContainer", INSTANTIABLE),
    SCENE_PENDING("GraphNode", "Container", INSTANTIABLE),
    SCENE_PENDING("GraphEdit", "Control", INSTANTIABLE),
    SCENE_YIELD,
    // Run 5
    SCENE_PENDING("Skin", "Resource", INSTANTIABLE),
    SCENE_PENDING("SkinReference", "Reference", VIRTUAL),
    SCENE_PENDING("Spatial", "Node", INSTANTIABLE),
    SCENE_PENDING("SpatialGizmo", "Reference", VIRTUAL),
    SCENE_PENDING("Skeleton", "Spatial", INSTANTIABLE),
    SCENE_PENDING("AnimationPlayer", "Node", INSTANTIABLE),
    SCENE_PENDING("Tween", "Node", INSTANTIABLE),
    SCENE_CLASS(SceneTreeTween, "Reference", INSTANTIABLE),
    SCENE_PENDING("Tweener", "Reference", VIRTUAL),
    SCENE_PENDING("PropertyTweener", "Tweener", INSTANTIABLE),
    SCENE_PENDING("IntervalTweener", "Tweener", INSTANTIABLE),
    SCENE_PENDING("CallbackTweener", "Tweener", INSTANTIABLE),
    SCENE_PENDING("MethodTweener", "Tweener", INSTANTIABLE),
    SCENE_PENDING("AnimationTreePlayer", "Node", INSTANTIABLE),
    SCENE_PENDING("AnimationTree", "Node", INSTANTIABLE),
    SCENE_PENDING("AnimationNode", "Resource", INSTANTIABLE),
    SCENE_PENDING("AnimationRootNode", "AnimationNode", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeBlendTree", "AnimationRootNode", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeBlendSpace1D", "AnimationRootNode", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeBlendSpace2D", "AnimationRootNode", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeStateMachine", "AnimationRootNode", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeStateMachinePlayback", "Resource", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeStateMachineTransition", "Resource", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeOutput", "AnimationNode", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeOneShot", "AnimationNode", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeAnimation", "AnimationRootNode", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeAdd2", "AnimationNode", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeAdd3", "AnimationNode", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeBlend2", "AnimationNode", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeBlend3", "AnimationNode", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeTimeScale", "AnimationNode", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeTimeSeek", "AnimationNode", INSTANTIABLE),
    SCENE_PENDING("AnimationNodeTransition", "AnimationNode", INSTANTIABLE),
    SCENE_YIELD,
    // Run 6
    SCENE_PENDING("NavigationMesh", "Resource", INSTANTIABLE),
    SCENE_STEP(swap_ok_cancel),
    SCENE_PENDING("Shader", "Resource", INSTANTIABLE),
    SCENE_PENDING("VisualShader", "Shader", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNode", "Resource", VIRTUAL),
    SCENE_PENDING("VisualShaderNodeCustom", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeInput", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeOutput", "VisualShaderNode", VIRTUAL),
    SCENE_PENDING("VisualShaderNodeGroupBase", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeScalarConstant", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeBooleanConstant", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeColorConstant", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVec3Constant", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeTransformConstant", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeScalarOp", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVectorOp", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeColorOp", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeTransformMult", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeTransformVecMult", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeScalarFunc", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVectorFunc", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeColorFunc", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeTransformFunc", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeDotProduct", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVectorLen", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeDeterminant", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeScalarDerivativeFunc", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVectorDerivativeFunc", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeScalarClamp", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVectorClamp", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeFaceForward", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeOuterProduct", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVectorScalarStep", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeScalarSmoothStep", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVectorSmoothStep", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVectorScalarSmoothStep", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVectorDistance", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVectorRefract", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeScalarInterp", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVectorInterp", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVectorScalarMix", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVectorCompose", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeTransformCompose", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVectorDecompose", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeTransformDecompose", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeTexture", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeCubeMap", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeUniform", "VisualShaderNode", VIRTUAL),
    SCENE_PENDING("VisualShaderNodeUniformRef", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeScalarUniform", "VisualShaderNodeUniform", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeBooleanUniform", "VisualShaderNodeUniform", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeColorUniform", "VisualShaderNodeUniform", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeVec3Uniform", "VisualShaderNodeUniform", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeTransformUniform", "VisualShaderNodeUniform", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeTextureUniform", "VisualShaderNodeUniform", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeTextureUniformTriplanar", "VisualShaderNodeTextureUniform", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeCubeMapUniform", "VisualShaderNodeTextureUniform", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeIf", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeSwitch", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeScalarSwitch", "VisualShaderNodeSwitch", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeFresnel", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeExpression", "VisualShaderNodeGroupBase", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeGlobalExpression", "VisualShaderNodeExpression", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeIs", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("VisualShaderNodeCompare", "VisualShaderNode", INSTANTIABLE),
    SCENE_PENDING("ShaderMaterial", "Material", INSTANTIABLE),
    SCENE_CLASS(CanvasItem, "Node", VIRTUAL),
    SCENE_PENDING("CanvasItemMaterial", "Material", INSTANTIABLE),
    SCENE_STEP_PENDING("canvas_item_material_shaders"),
    SCENE_CLASS(Node2D, "CanvasItem", INSTANTIABLE),
    SCENE_PENDING("CPUParticles2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("Particles2D", "Node2D", INSTANTIABLE),
    SCENE_CLASS(Sprite, "Node2D", INSTANTIABLE),
    SCENE_PENDING("SpriteFrames", "Resource", INSTANTIABLE),
    SCENE_PENDING("AnimatedSprite", "Node2D", INSTANTIABLE),
    SCENE_PENDING("Position2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("Line2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("MeshInstance2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("MultiMeshInstance2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("CollisionObject2D", "Node2D", VIRTUAL),
    SCENE_PENDING("PhysicsBody2D", "CollisionObject2D", VIRTUAL),
    SCENE_PENDING("StaticBody2D", "PhysicsBody2D", INSTANTIABLE),
    SCENE_PENDING("RigidBody2D", "PhysicsBody2D", INSTANTIABLE),
    SCENE_PENDING("KinematicBody2D", "PhysicsBody2D", INSTANTIABLE),
    SCENE_PENDING("KinematicCollision2D", "Reference", INSTANTIABLE),
    SCENE_PENDING("Area2D", "CollisionObject2D", INSTANTIABLE),
    SCENE_PENDING("CollisionShape2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("CollisionPolygon2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("RayCast2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("VisibilityNotifier2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("VisibilityEnabler2D", "VisibilityNotifier2D", INSTANTIABLE),
    SCENE_PENDING("Polygon2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("Skeleton2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("Bone2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("Light2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("LightOccluder2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("OccluderPolygon2D", "Resource", INSTANTIABLE),
    SCENE_PENDING("YSort", "Node2D", INSTANTIABLE),
    SCENE_PENDING("BackBufferCopy", "Node2D", INSTANTIABLE),
    SCENE_YIELD,
    // Run 7
    SCENE_PENDING("Camera2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("Listener2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("Joint2D", "Node2D", VIRTUAL),
    SCENE_PENDING("PinJoint2D", "Joint2D", INSTANTIABLE),
    SCENE_PENDING("GrooveJoint2D", "Joint2D", INSTANTIABLE),
    SCENE_PENDING("DampedSpringJoint2D", "Joint2D", INSTANTIABLE),
    SCENE_PENDING("TileSet", "Resource", INSTANTIABLE),
    SCENE_PENDING("TileMap", "Node2D", INSTANTIABLE),
    SCENE_PENDING("ParallaxBackground", "CanvasLayer", INSTANTIABLE),
    SCENE_PENDING("ParallaxLayer", "Node2D", INSTANTIABLE),
    SCENE_PENDING("TouchScreenButton", "Node2D", INSTANTIABLE),
    SCENE_PENDING("RemoteTransform2D", "Node2D", INSTANTIABLE),
    SCENE_YIELD,
    // Run 8
    SCENE_PENDING("ParticlesMaterial", "Material", INSTANTIABLE),
    SCENE_STEP_PENDING("particles_material_shaders"),
    SCENE_CLASS(Mesh, "Resource", VIRTUAL),
    SCENE_PENDING("ArrayMesh", "Mesh", INSTANTIABLE),
    SCENE_CLASS(MultiMesh, "Resource", INSTANTIABLE),
    SCENE_PENDING("SurfaceTool", "Reference", INSTANTIABLE),
    SCENE_PENDING("MeshDataTool", "Reference", INSTANTIABLE),
    SCENE_PENDING("PhysicsMaterial", "Resource", INSTANTIABLE),
    SCENE_CLASS(World, "Resource", INSTANTIABLE),
    SCENE_PENDING("Environment", "Resource", INSTANTIABLE),
    SCENE_CLASS(World2D, "Resource", INSTANTIABLE),
    SCENE_CLASS(Texture, "Resource", VIRTUAL),
    SCENE_PENDING("Sky", "Resource", VIRTUAL),
    SCENE_PENDING("PanoramaSky", "Sky", INSTANTIABLE),
    SCENE_PENDING("ProceduralSky", "Sky", INSTANTIABLE),
    SCENE_CLASS(StreamTexture, "Texture", INSTANTIABLE),
    SCENE_CLASS(ImageTexture, "Texture", INSTANTIABLE),
    SCENE_PENDING("AtlasTexture", "Texture", INSTANTIABLE),
    SCENE_PENDING("MeshTexture", "Texture", INSTANTIABLE),
    SCENE_PENDING("LargeTexture", "Texture", INSTANTIABLE),
    SCENE_PENDING("CurveTexture", "Texture", INSTANTIABLE),
    SCENE_PENDING("GradientTexture", "Texture", INSTANTIABLE),
    SCENE_PENDING("GradientTexture2D", "Texture", INSTANTIABLE),
    SCENE_PENDING("ProxyTexture", "Texture", INSTANTIABLE),
    SCENE_PENDING("AnimatedTexture", "Texture", INSTANTIABLE),
    SCENE_PENDING("CameraTexture", "Texture", INSTANTIABLE),
    SCENE_PENDING("ExternalTexture", "Texture", INSTANTIABLE),
    SCENE_PENDING("CubeMap", "Resource", INSTANTIABLE),
    SCENE_PENDING("TextureLayered", "Resource", VIRTUAL),
    SCENE_PENDING("Texture3D", "TextureLayered", INSTANTIABLE),
    SCENE_PENDING("TextureArray", "TextureLayered", INSTANTIABLE),
    SCENE_PENDING("Animation", "Resource", INSTANTIABLE),
    SCENE_CLASS(Font, "Resource", VIRTUAL),
    SCENE_PENDING("BitmapFont", "Font", INSTANTIABLE),
    SCENE_PENDING("Curve", "Resource", INSTANTIABLE),
    SCENE_CLASS(TextFile, "Resource", INSTANTIABLE),
    SCENE_PENDING("DynamicFontData", "Resource", INSTANTIABLE),
    SCENE_PENDING("DynamicFont", "Font", INSTANTIABLE),
    SCENE_STEP_PENDING("dynamic_fonts"),
    SCENE_CLASS(StyleBox, "Resource", VIRTUAL),
    SCENE_PENDING("StyleBoxEmpty", "StyleBox", INSTANTIABLE),
    SCENE_PENDING("StyleBoxTexture", "StyleBox", INSTANTIABLE),
    SCENE_PENDING("StyleBoxFlat", "StyleBox", INSTANTIABLE),
    SCENE_PENDING("StyleBoxLine", "StyleBox", INSTANTIABLE),
    SCENE_PENDING("Theme", "Resource", INSTANTIABLE),
    SCENE_PENDING("PolygonPathFinder", "Resource", INSTANTIABLE),
    SCENE_CLASS(BitMap, "Resource", INSTANTIABLE),
    SCENE_PENDING("Gradient", "Resource", INSTANTIABLE),
    SCENE_YIELD,
    // Run 9
    SCENE_CLASS(AudioStreamPlayer, "Node", INSTANTIABLE),
    SCENE_PENDING("AudioStreamPlayer2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("VideoStream", "Resource", VIRTUAL),
    SCENE_CLASS(AudioStreamSample, "AudioStream", INSTANTIABLE),
    SCENE_YIELD,
    // Run 10
    SCENE_PENDING("Shape2D", "Resource", VIRTUAL),
    SCENE_PENDING("LineShape2D", "Shape2D", INSTANTIABLE),
    SCENE_PENDING("SegmentShape2D", "Shape2D", INSTANTIABLE),
    SCENE_PENDING("RayShape2D", "Shape2D", INSTANTIABLE),
    SCENE_PENDING("CircleShape2D", "Shape2D", INSTANTIABLE),
    SCENE_PENDING("RectangleShape2D", "Shape2D", INSTANTIABLE),
    SCENE_PENDING("CapsuleShape2D", "Shape2D", INSTANTIABLE),
    SCENE_PENDING("ConvexPolygonShape2D", "Shape2D", INSTANTIABLE),
    SCENE_PENDING("ConcavePolygonShape2D", "Shape2D", INSTANTIABLE),
    SCENE_PENDING("Curve2D", "Resource", INSTANTIABLE),
    SCENE_PENDING("Path2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("PathFollow2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("Navigation2D", "Node2D", INSTANTIABLE),
    SCENE_PENDING("NavigationPolygon", "Resource", INSTANTIABLE),
    SCENE_PENDING("NavigationPolygonInstance", "Node2D", INSTANTIABLE),
    SCENE_PENDING("NavigationAgent2D", "Node", INSTANTIABLE),
    SCENE_PENDING("NavigationObstacle2D", "Node", INSTANTIABLE),
    SCENE_YIELD,
    // Run 11
    SCENE_CLASS(SceneState, "Reference", VIRTUAL),
    SCENE_CLASS(PackedScene, "Resource", INSTANTIABLE),
    SCENE_CLASS(SceneTree, "MainLoop", INSTANTIABLE),
    SCENE_CLASS(SceneTreeTimer, "Reference", VIRTUAL),
    SCENE_STEP(compatibility_names),
    SCENE_YIELD,
    SCENE_STEP(layer_names),
};

// Loaders and savers in installation order; unregistration withdraws them
// in its own order (see unregister_scene_types).
static const std::array scene_formats = {
    SceneFormatRow{"ResourceFormatLoaderDynamicFont", false, false, nullptr, nullptr},
    SceneFormatRow{"ResourceFormatLoaderStreamTexture", false, false, &scene_install_stream_texture_loader,
                   &scene_uninstall_stream_texture_loader},
    SceneFormatRow{"ResourceFormatLoaderTextureLayered", false, false, nullptr, nullptr},
    SceneFormatRow{"ResourceFormatSaverText", true, true, nullptr, nullptr},
    SceneFormatRow{"ResourceFormatLoaderText", false, true, nullptr, nullptr},
    SceneFormatRow{"ResourceFormatSaverShader", true, true, nullptr, nullptr},
    SceneFormatRow{"ResourceFormatLoaderShader", false, true, nullptr, nullptr},
    SceneFormatRow{"ResourceFormatLoaderBMFont", false, true, nullptr, nullptr},
};

#undef SCENE_CLASS
#undef SCENE_PENDING
#undef SCENE_STEP
#undef SCENE_STEP_PENDING
#undef SCENE_YIELD

// Withdrawal order: the dynamic font loader first (before the font list
// ends), then the others from the layered texture loader back to the bitmap
// font loader.
static const int scene_format_withdrawal[] = {0, 2, 1, 3, 4, 5, 6, 7};

std::span<const SceneRow> scene_registration_rows() {
    return scene_rows;
}

std::span<const SceneFormatRow> scene_format_rows() {
    return scene_formats;
}

void register_scene_types() {
    SceneStringNames::create();
    scene_step_yield();
    // Before any scene is built: the serial of automatic names starts here.
    Node::init_node_hrcr();
    for (const SceneFormatRow& row : scene_formats) {
        if (row.install) row.install();
    }
    scene_step_yield();
    for (const SceneRow& row : scene_rows) {
        if (row.run) row.run();
    }
}

void unregister_scene_types() {
    for (int index : scene_format_withdrawal) {
        const SceneFormatRow& row = scene_formats[index];
        if (row.uninstall) row.uninstall();
    }
    // Freed last: the names may be read while the layer is withdrawn.
    SceneStringNames::free();
}
