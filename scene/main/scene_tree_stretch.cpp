// The stretch of the root viewport: how the game's base size maps onto the
// window, with black bars where the shapes differ.

#include <cmath>

#include "core/os/os.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "servers/visual/visual_server.h"

void SceneTree::set_screen_stretch(StretchMode p_mode, StretchAspect p_aspect, const Size2& p_minsize,
                                   float p_shrink) {
    stretch_mode = p_mode;
    stretch_aspect = p_aspect;
    // Truncation toward zero; values beyond the int range are clamped, not wrapped.
    stretch_min_width = int32_t(CLAMP(double(p_minsize.x), double(INT32_MIN), double(INT32_MAX)));
    stretch_min_height = int32_t(CLAMP(double(p_minsize.y), double(INT32_MIN), double(INT32_MAX)));
    stretch_shrink = p_shrink;
    _update_root_rect();
}

void SceneTree::set_use_font_oversampling(bool p_oversampling) {
    if (use_font_oversampling == p_oversampling) return;
    use_font_oversampling = p_oversampling;
    _update_root_rect();
}

// Dynamic fonts take the factor once they exist in this layer; until then
// there is no glyph cache to resize.
void SceneTree::_update_font_oversampling(float) {}

namespace {

// Half the difference taken to the nearest integer, halves away from zero:
// the subtraction in single precision, the rest in double.
int scene_tree_stretch_margin(float p_video, float p_screen) {
    const float difference = p_video - p_screen;
    return int(std::round(double(difference) * 0.5));
}

} // namespace

void SceneTree::_update_root_rect() {
    if (!root) return;

    if (stretch_mode == STRETCH_MODE_DISABLED) {
        // A shrink of 0 would divide by zero: keep the last configuration.
        if (!(stretch_shrink > 0)) return;
        _update_font_oversampling(stretch_shrink);
        root->set_size(last_screen_size.floor());
        root->set_attach_to_screen_rect(Rect2(Point2(), last_screen_size));
        root->set_size_override_stretch(true);
        root->set_size_override(true, (last_screen_size / stretch_shrink).floor());
        root->update_canvas_items();
        return;
    }

    OS* os = OS::get_singleton();
    const Size2 video = os ? os->get_window_size() : Size2();
    const Size2 desired = Size2(float(stretch_min_width), float(stretch_min_height));

    // A minimised window, an empty base size or a shrink of 0 would turn
    // the sizes below into NaN or infinity: keep the last configuration
    // until all three are positive again.
    if (!(video.x > 0 && video.y > 0 && desired.x > 0 && desired.y > 0 && stretch_shrink > 0)) return;

    Size2 viewport_size;
    Size2 screen_size;
    const float viewport_aspect = desired.x / desired.y;
    const float video_aspect = video.x / video.y;

    if (stretch_aspect == STRETCH_ASPECT_IGNORE || Math::is_equal_approx(viewport_aspect, video_aspect)) {
        viewport_size = desired;
        screen_size = video;
    } else if (viewport_aspect < video_aspect) {
        // The window is relatively wider.
        if (stretch_aspect == STRETCH_ASPECT_KEEP_HEIGHT || stretch_aspect == STRETCH_ASPECT_EXPAND) {
            viewport_size.x = desired.y * video_aspect;
            viewport_size.y = desired.y;
            screen_size = video;
        } else {
            viewport_size = desired;
            screen_size.x = video.y * viewport_aspect;
            screen_size.y = video.y;
        }
    } else {
        // The window is relatively taller.
        if (stretch_aspect == STRETCH_ASPECT_KEEP_WIDTH || stretch_aspect == STRETCH_ASPECT_EXPAND) {
            viewport_size.x = desired.x;
            viewport_size.y = desired.x / video_aspect;
            screen_size = video;
        } else {
            viewport_size = desired;
            screen_size.x = video.x;
            screen_size.y = video.x / viewport_aspect;
        }
    }

    screen_size = screen_size.floor();
    viewport_size = viewport_size.floor();

    Size2 margin;
    Size2 offset;
    if (stretch_aspect != STRETCH_ASPECT_EXPAND && screen_size.x < video.x) {
        margin.x = float(scene_tree_stretch_margin(video.x, screen_size.x));
        offset.x = margin.x;
    } else if (stretch_aspect != STRETCH_ASPECT_EXPAND && screen_size.y < video.y) {
        margin.y = float(scene_tree_stretch_margin(video.y, screen_size.y));
        offset.y = margin.y;
    }
    if (VisualServer* vs = VisualServer::get_singleton()) {
        vs->black_bars_set_margins(int(margin.x), int(margin.y), int(margin.x), int(margin.y));
    }

    switch (stretch_mode) {
        case STRETCH_MODE_2D:
            _update_font_oversampling((screen_size.x / viewport_size.x) * stretch_shrink);
            root->set_size(screen_size);
            root->set_attach_to_screen_rect(Rect2(offset, screen_size));
            root->set_size_override_stretch(true);
            root->set_size_override(true, (viewport_size / stretch_shrink).floor());
            root->update_canvas_items();
            break;
        case STRETCH_MODE_VIEWPORT:
            _update_font_oversampling(1.0);
            root->set_size((viewport_size / stretch_shrink).floor());
            root->set_attach_to_screen_rect(Rect2(offset, screen_size));
            root->set_size_override_stretch(false);
            root->set_size_override(false, Size2());
            root->update_canvas_items();
            break;
        default:
            break;
    }
}
