#pragma once

// A scene tree over the recording rendering server: canvas items, layers
// and viewports send their calls to a real raster front end whose canvas
// and viewport records tests read back. TestItem is the least concrete
// canvas item: a settable local transform, a log of the notifications it
// hears and an optional draw hook.

#include <functional>
#include <string>
#include <vector>

#include "scene/2d/canvas_item.h"
#include "scene/main/canvas_layer.h"
#include "servers/visual/visual_server_raster.h"
#include "tests/scene/scene_fixture.h"
#include "tests/servers/visual/recording_rasterizer.h"

namespace orvik::test {

class TestItem : public CanvasItem {
    ORVCLASS(TestItem, CanvasItem);

    Transform2D local;

protected:
    void _notification(int p_what) {
        if (log && p_what != NOTIFICATION_POSTINITIALIZE && p_what != NOTIFICATION_PREDELETE) {
            const std::string what = notice_name(p_what);
            if (!what.empty()) log->push_back(u8(get_name()) + ":" + what);
        }
        if (p_what == NOTIFICATION_DRAW && on_draw) on_draw(this);
    }

public:
    std::vector<std::string>* log = nullptr;
    std::function<void(TestItem*)> on_draw;

    static std::string notice_name(int p_what) {
        switch (p_what) {
            case NOTIFICATION_DRAW:
                return "draw";
            case NOTIFICATION_VISIBILITY_CHANGED:
                return "visibility";
            case NOTIFICATION_ENTER_CANVAS:
                return "enter_canvas";
            case NOTIFICATION_EXIT_CANVAS:
                return "exit_canvas";
            case NOTIFICATION_TRANSFORM_CHANGED:
                return "transform";
            case NOTIFICATION_LOCAL_TRANSFORM_CHANGED:
                return "local_transform";
            default:
                return "";
        }
    }

    void set_local(const Transform2D& p_xform) {
        local = p_xform;
        _notify_transform();
    }
    Transform2D get_transform() const override { return local; }
    void rect_changed(bool p_size) { item_rect_changed(p_size); }

    // Logs "name:what" when a signal connected to it fires.
    void _logged(const String& p_what) { log->push_back(u8(get_name()) + ":" + u8(p_what)); }
    void log_signal(const char* p_signal) {
        Vector<Variant> binds;
        binds.push_back(String(p_signal));
        connect(p_signal, this, "_logged", binds);
    }

    static void _bind_methods() { ClassDB::bind_method("_logged", &TestItem::_logged); }
};

class CanvasSceneTest : public ::testing::Test {
protected:
    VisualServerRaster* raster = nullptr;
    VisualServer* vs = nullptr;
    RecordingRasterizer* rec = nullptr;
    SceneTree* tree = nullptr;
    std::vector<std::string> log;
    ReportCatcher reports;

    void SetUp() override {
        ensure_scene_setup();
        static bool registered = [] {
            ClassDB::register_class<TestItem>();
            return true;
        }();
        (void)registered;
        scene_test_os().window_size = Size2(640, 480);
        RecordingRasterizer::low_end = false;
        RecordingRasterizer::make_current();
        raster = memnew(VisualServerRaster);
        vs = raster;
        rec = RecordingRasterizer::last;
        tree = memnew(SceneTree);
        tree->init();
    }
    void TearDown() override {
        MessageQueue::get_singleton()->flush();
        tree->finish();
        memdelete(tree);
        MessageQueue::get_singleton()->flush();
        memdelete(raster);
        RecordingRasterizer::clear_current();
    }

    Viewport* root() const { return tree->get_root(); }

    TestItem* item(const char* p_name, Node* p_parent = nullptr) {
        TestItem* it = memnew(TestItem);
        it->set_name(p_name);
        it->log = &log;
        if (p_parent) p_parent->add_child(it);
        return it;
    }
    // Runs what a frame runs for canvas items: the queued group calls, the
    // message queue and the transform notices.
    void frame() {
        tree->_flush_ugc();
        MessageQueue::get_singleton()->flush();
        tree->flush_transform_notifications();
    }
    VisualServerCanvas::Item* server_item(const CanvasItem* p_item) const {
        return VSG::canvas->canvas_item_owner.getornull(p_item->get_canvas_item());
    }
    VisualServerCanvas::Canvas* server_canvas(RID p_canvas) const {
        return VSG::canvas->canvas_owner.getornull(p_canvas);
    }
    RID world_canvas() const { return root()->get_world_2d()->get_canvas(); }
    std::vector<const RasterizerCanvas::Item::Command*> commands(const CanvasItem* p_item) const {
        std::vector<const RasterizerCanvas::Item::Command*> out;
        const Vector<RasterizerCanvas::Item::Command*>& list = server_item(p_item)->commands;
        for (int i = 0; i < list.size(); i++) out.push_back(list[i]);
        return out;
    }
};

} // namespace orvik::test
