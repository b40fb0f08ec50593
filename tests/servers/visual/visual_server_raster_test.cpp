#include <gtest/gtest.h>

#include "core/class_db.h"
#include "core/object.h"
#include "servers/visual/visual_server_callbacks.h"
#include "tests/core/report_catcher.h"
#include "tests/servers/visual/visual_server_fixture.h"

using namespace orvik::test;

namespace {

using FacadeTest = RecordingServerTest;

// Records the frame signals and frame-drawn calls in the order they arrive;
// it answers calls by name itself, so it needs no class registration.
class FrameListener : public Object {
public:
    std::vector<std::string>* trace = nullptr;

    Variant call(const StringName& p_method, const Variant** p_args, int p_argcount,
                 Variant::CallError& r_error) override {
        r_error.error = Variant::CallError::CALL_OK;
        String name = p_method;
        if (name == "on_pre" || name == "on_post") {
            trace->push_back(name == "on_pre" ? "frame_pre_draw" : "frame_post_draw");
        } else if (name == "drawn" && p_argcount == 1) {
            trace->push_back("drawn " + std::string(String(*p_args[0]).utf8().get_data()));
        } else {
            r_error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
        }
        return Variant();
    }
    using Object::call;
};

} // namespace

TEST_F(FacadeTest, PublishesTheServersAndRendererParts) {
    EXPECT_EQ(VSG::rasterizer, rec);
    EXPECT_EQ(VSG::storage, &rec->storage);
    EXPECT_EQ(VSG::canvas_render, &rec->canvas);
    EXPECT_EQ(VSG::scene_render, &rec->scene);
    EXPECT_NE(VSG::canvas, nullptr);
    EXPECT_NE(VSG::viewport, nullptr);
    EXPECT_NE(VSG::scene, nullptr);
    EXPECT_FALSE(vs->has_feature(VisualServer::FEATURE_SHADERS));
    EXPECT_FALSE(vs->has_feature(VisualServer::FEATURE_MULTITHREADED));
}

TEST_F(FacadeTest, FrameRunsInItsFixedOrderAndDeliversCallbacksOnceOldestFirst) {
    std::vector<std::string> trace;
    FrameListener* listener = memnew(FrameListener);
    listener->trace = &trace;
    vs->connect("frame_pre_draw", listener, "on_pre");
    vs->connect("frame_post_draw", listener, "on_post");
    vs->request_frame_drawn_callback(listener, "drawn", 1);
    vs->request_frame_drawn_callback(listener, "drawn", 2);
    EXPECT_FALSE(vs->has_changed());

    vs->black_bars_set_margins(4, 0, 4, 0);
    EXPECT_FALSE(vs->has_changed());
    vs->draw(true, 0.5);
    std::vector<std::string> expected = {"frame_pre_draw", "drawn 1", "drawn 2", "frame_post_draw"};
    EXPECT_EQ(trace, expected);
    std::vector<std::string> frame = rec->log.calls;
    ASSERT_EQ(frame.size(), 3u);
    EXPECT_EQ(frame[0], "begin_frame 0.500000");
    EXPECT_EQ(frame[1], "draw_window_margins 4 0 4 0");
    EXPECT_EQ(frame[2], "end_frame true");

    trace.clear();
    vs->draw(false, 0.0);
    expected = {"frame_pre_draw", "frame_post_draw"};
    EXPECT_EQ(trace, expected);

    // A callback whose object is gone is dropped without a report.
    vs->request_frame_drawn_callback(listener, "drawn", 3);
    vs->disconnect("frame_pre_draw", listener, "on_pre");
    vs->disconnect("frame_post_draw", listener, "on_post");
    memdelete(listener);
    ReportCatcher catcher;
    vs->draw(false, 0.0);
    EXPECT_EQ(catcher.count(), 0u);
}

TEST_F(FacadeTest, FailingFrameDrawnCallIsReportedAndTheRestStillRun) {
    std::vector<std::string> trace;
    FrameListener* listener = memnew(FrameListener);
    listener->trace = &trace;
    vs->request_frame_drawn_callback(listener, "no_such_method", 1);
    vs->request_frame_drawn_callback(listener, "drawn", 2);
    {
        ReportCatcher catcher;
        vs->draw(false, 0.0);
        ASSERT_EQ(catcher.count(), 1u);
        EXPECT_NE(catcher.last().error.find("Error calling frame drawn function: "), std::string::npos);
        ReportCatcher null_catcher;
        vs->request_frame_drawn_callback(nullptr, "drawn", 1);
        EXPECT_TRUE(null_catcher.has_error("Parameter \"p_where\" is null."));
    }
    EXPECT_EQ(trace, std::vector<std::string>{"drawn 2"});
    memdelete(listener);
}

TEST_F(FacadeTest, BootImageGoesStraightToTheRendererWithItsFlags) {
    Ref<Image> image;
    image.instance();
    image->create(8, 6, false, Image::FORMAT_RGBA8);
    rec->log.calls.clear();
    vs->set_boot_image(image, Color(0.25, 0.5, 0.75), true, false);
    vs->set_boot_image(image, Color(1, 1, 1), false);
    vs->set_boot_image(Ref<Image>(), Color(), true, true);
    const std::vector<std::string> expected = {
        "set_boot_image 8x6 " + std::string(String(Color(0.25, 0.5, 0.75)).utf8().get_data()) + " scale nearest",
        "set_boot_image 8x6 " + std::string(String(Color(1, 1, 1)).utf8().get_data()) + " own-size filter",
        "set_boot_image null " + std::string(String(Color()).utf8().get_data()) + " scale filter",
    };
    EXPECT_EQ(rec->log.starting_with("set_boot_image"), expected);
}

TEST_F(FacadeTest, ChangeCountsFollowTheRuleWhetherOrNotTheHandleExists) {
    ReportCatcher catcher;
    struct Case {
        const char* name;
        std::function<void()> call;
        bool changes;
    };
    RID nothing;
    const Case cases[] = {
        {"canvas_item_set_visible on an empty handle", [&] { vs->canvas_item_set_visible(nothing, false); }, true},
        {"viewport_set_size", [&] { vs->viewport_set_size(nothing, 4, 4); }, true},
        {"canvas_light_set_energy", [&] { vs->canvas_light_set_energy(nothing, 2); }, true},
        {"canvas_set_disable_scale", [&] { vs->canvas_set_disable_scale(false); }, true},
        {"environment_set_background", [&] { vs->environment_set_background(nothing, VisualServer::ENV_BG_CANVAS); }, true},
        {"viewport_get_texture", [&] { vs->viewport_get_texture(nothing); }, false},
        {"viewport_get_render_info", [&] { vs->viewport_get_render_info(nothing, VisualServer::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME); }, false},
        {"canvas_create", [&] { keep(vs->canvas_create()); }, false},
        {"canvas_item_create", [&] { keep(vs->canvas_item_create()); }, false},
        {"viewport_create", [&] { keep(vs->viewport_create()); }, false},
        {"free", [&] { vs->free(vs->canvas_create()); }, false},
        {"set_default_clear_color", [&] { vs->set_default_clear_color(Color(1, 0, 0)); }, false},
        {"set_boot_image", [&] { vs->set_boot_image(Ref<Image>(), Color(), false); }, true},
        {"request_frame_drawn_callback", [&] { vs->black_bars_set_images(RID(), RID(), RID(), RID()); }, false},
    };
    for (const Case& c : cases) {
        vs->draw(false, 0.0);
        c.call();
        EXPECT_EQ(vs->has_changed(VisualServer::CHANGED_PRIORITY_HIGH), c.changes) << c.name;
        EXPECT_EQ(vs->has_changed(VisualServer::CHANGED_PRIORITY_ANY), c.changes) << c.name;
        EXPECT_FALSE(vs->has_changed(VisualServer::CHANGED_PRIORITY_LOW)) << c.name;
    }
    // Any other priority value answers as "any".
    vs->canvas_set_disable_scale(false);
    EXPECT_TRUE(vs->has_changed(VisualServer::ChangedPriority(7)));
}

TEST_F(FacadeTest, FreeOffersTheHandleToEachOwnerAndLastToTheSceneRenderer) {
    RID canvas = vs->canvas_create();
    RID viewport = vs->viewport_create();
    RID camera = vs->camera_create();
    RID env = vs->environment_create();
    ReportCatcher catcher;
    rec->log.calls.clear();
    vs->free(canvas);
    vs->free(viewport);
    vs->free(camera);
    EXPECT_EQ(rec->log.count("scene_render_free"), 1); // the viewport's shadow atlas only
    vs->free(env);
    EXPECT_EQ(rec->log.count("scene_render_free"), 2);
    EXPECT_FALSE(rec->scene.is_environment(env));
    // A handle nobody owns reaches the scene renderer and reports nothing.
    vs->free(canvas);
    vs->free(RID());
    EXPECT_EQ(rec->log.count("scene_render_free"), 4);
    EXPECT_EQ(catcher.count(), 0u);
}

TEST_F(FacadeTest, ForwardersReachTheRendererParts) {
    vs->init();
    vs->set_shader_time_scale(2.0f);
    EXPECT_EQ(vs->get_video_adapter_name(), "recording");
    EXPECT_EQ(vs->get_video_adapter_vendor(), "tests");
    EXPECT_TRUE(vs->has_os_feature("s3tc"));
    EXPECT_EQ(vs->get_render_info(VisualServer::INFO_DRAW_CALLS_IN_FRAME), 6u);
    EXPECT_FALSE(vs->is_low_end());
    vs->finish();
    std::vector<std::string> expected = {"initialize", "set_shader_time_scale 2.000000", "finalize"};
    EXPECT_EQ(rec->log.calls, expected);
}

namespace {

class GameplayListener : public Object {
public:
    std::vector<int>* seen = nullptr;
    VisualServerCallbacks* queue = nullptr;
    ObjectID other = 0;
    void notification_callback(int p_kind) override {
        seen->push_back(p_kind);
        // A message pushed while the queue is being delivered comes in the same flush.
        if (p_kind == VisualServerCallbacks::CALLBACK_NOTIFICATION_ENTER_GAMEPLAY && other) {
            queue->lock();
            queue->push_message({VisualServerCallbacks::CALLBACK_SIGNAL_EXIT_GAMEPLAY, other});
            queue->unlock();
        }
    }
};

} // namespace

TEST_F(FacadeTest, CallbackQueueDeliversInPushOrderDropsFreedObjectsAndKeepsItsStorage) {
    VisualServerCallbacks queue;
    queue.flush(); // empty: nothing happens
    std::vector<int> seen;
    GameplayListener* a = memnew(GameplayListener);
    GameplayListener* b = memnew(GameplayListener);
    GameplayListener* gone = memnew(GameplayListener);
    a->seen = b->seen = gone->seen = &seen;
    a->queue = &queue;
    a->other = b->get_instance_id();
    vs->callbacks_register(&queue);
    EXPECT_EQ(VSG::scene->callbacks, &queue);

    queue.lock();
    queue.push_message({VisualServerCallbacks::CALLBACK_NOTIFICATION_ENTER_GAMEPLAY, a->get_instance_id()});
    queue.push_message({VisualServerCallbacks::CALLBACK_SIGNAL_ENTER_GAMEPLAY, gone->get_instance_id()});
    queue.push_message({VisualServerCallbacks::CALLBACK_NOTIFICATION_EXIT_GAMEPLAY, b->get_instance_id()});
    queue.push_message({VisualServerCallbacks::CALLBACK_NOTIFICATION_EXIT_GAMEPLAY, b->get_instance_id()});
    queue.unlock();
    memdelete(gone);
    int capacity = queue.capacity();
    queue.flush();
    std::vector<int> expected = {0, 1, 1, 3};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(queue.size(), 0);
    EXPECT_EQ(queue.capacity(), capacity < 8 ? 8 : capacity);
    memdelete(a);
    memdelete(b);
}
