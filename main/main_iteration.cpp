// One frame: fixed physics steps as the frame timer counts them (at most 8
// without a fixed rate), the idle step, drawing, the per-frame work of the
// script languages, audio and debugger, the once-a-second statistics, and
// frame pacing. Servers that could not be created are passed over.

#include "main/main.h"

#include "core/engine.h"
#include "core/message_queue.h"
#include "core/os/input.h"
#include "core/os/main_loop.h"
#include "core/print_string.h"
#include "core/project_settings.h"
#include "core/script_debugger.h"
#include "core/script_language.h"
#include "main/main_state.h"
#include "main/performance.h"
#include "servers/audio_server.h"
#include "servers/navigation_server.h"
#include "servers/physics_2d_server.h"
#include "servers/physics_server.h"
#include "servers/visual/visual_server.h"
#include "servers/visual/visual_server_callbacks.h"

int Main::iterating = 0;
bool Main::force_redraw_requested = false;
uint32_t Main::frame = 0;
uint32_t Main::frames = 0;
uint64_t Main::last_ticks = 0;
int Main::hide_print_fps_attempts = 3;

namespace {

// More physics steps than this in one frame (without a fixed rate) would
// let a slow frame make the next one slower still.
constexpr int MAIN_MAX_PHYSICS_STEPS = 8;

void main_iteration_flush_messages() {
    if (MessageQueue* mq = MessageQueue::get_singleton()) mq->flush();
}

// The buffering switch of the input singleton: off until the input
// singleton offers one, so buffered input is flushed by the platform layer.
bool main_iteration_input_buffering() {
    return false;
}

// True when the main loop asked to quit during the step.
bool main_iteration_physics_step(MainLoop* p_main_loop, float p_step, uint64_t& r_physics_ticks) {
    OS* os = OS::get_singleton();
    Engine* engine = Engine::get_singleton();
    MainState& s = main_state();
    if (main_iteration_input_buffering() && Main::agile_input_event_flushing)
        Input::get_singleton()->flush_buffered_events();

    if (engine) engine->_in_physics = true;
    const uint64_t step_begin = os->get_ticks_usec();
    PhysicsServer* ps = s.physics_server;
    Physics2DServer* ps2 = s.physics_2d_server;
    if (ps) ps->flush_queries();
    if (ps2) {
        ps2->sync();
        ps2->flush_queries();
    }
    if (p_main_loop && p_main_loop->iteration(p_step)) {
        if (engine) engine->_in_physics = false;
        return true;
    }
    if (NavigationServer* nav = NavigationServer::get_singleton_mut()) nav->process(p_step);
    main_iteration_flush_messages();
    if (ps) ps->step(p_step);
    if (ps2) {
        ps2->end_sync();
        ps2->step(p_step);
    }
    main_iteration_flush_messages();
    if (p_main_loop) p_main_loop->iteration_end();

    const uint64_t duration = os->get_ticks_usec() - step_begin;
    r_physics_ticks = MAX(r_physics_ticks, duration);
    s.physics_process_max = MAX(s.physics_process_max, os->get_ticks_usec() - step_begin);
    if (engine) {
        engine->_physics_frames = engine->_physics_frames + 1;
        engine->_in_physics = false;
    }
    return false;
}

void main_iteration_draw(double p_draw_step, bool& r_force_redraw) {
    OS* os = OS::get_singleton();
    VisualServer* vs = VisualServer::get_singleton();
    Engine* engine = Engine::get_singleton();
    if (!vs || !os->can_draw() || !vs->is_render_loop_enabled()) return;
    if (!r_force_redraw && os->is_in_low_processor_usage_mode()) {
        const VisualServer::ChangedPriority priority =
            os->is_update_pending(false) ? VisualServer::CHANGED_PRIORITY_ANY : VisualServer::CHANGED_PRIORITY_HIGH;
        const bool changed = vs->has_changed(priority);
        os->set_update_pending(changed);
        if (!changed) return;
        vs->draw(true, p_draw_step);
        if (engine) engine->_frames_drawn = engine->_frames_drawn + 1;
        return;
    }
    vs->draw(true, p_draw_step);
    if (engine) engine->_frames_drawn = engine->_frames_drawn + 1;
    r_force_redraw = false;
}

bool main_iteration_print_fps_setting() {
    const ProjectSettings* ps = ProjectSettings::get_singleton();
    return ps && bool(ps->get_setting("debug/settings/stdout/print_fps"));
}

} // namespace

bool Main::iteration() {
    OS* os = OS::get_singleton();
    // Set-up always makes the engine; the platform layer's own tests run
    // frames without one, with the engine's default rates.
    Engine* engine = Engine::get_singleton();
    MainState& s = main_state();
    ++iterating;

    const uint64_t raw_start = os->get_ticks_usec();
    if (!s.delta_sync_after_draw || raw_start - s.frame_delta_sync_time > 100000) s.frame_delta_sync_time = raw_start;
    const uint64_t ticks = s.frame_delta_sync_time;
    if (engine) engine->_frame_ticks = ticks;
    s.main_timer_sync.set_cpu_ticks_usec(ticks);
    s.main_timer_sync.set_fixed_fps(s.args.fixed_fps);
    const uint64_t elapsed = ticks - last_ticks;

    // A rate below 1 would be divided by; the settings keep it at 1 or more.
    const int physics_fps = MAX(engine ? engine->get_iterations_per_second() : 60, 1);
    const float frame_slice = float(1.0 / double(physics_fps));
    const float time_scale = engine ? engine->get_time_scale() : 1.0f;

    const MainFrameTime advance = s.main_timer_sync.advance(frame_slice, physics_fps);
    double step = advance.idle_step;
    if (engine) {
        engine->_frame_step = advance.idle_step;
        engine->_physics_interpolation_fraction = advance.interpolation_fraction;
    }
    frame += uint32_t(elapsed);
    last_ticks = ticks;

    int physics_steps = advance.physics_steps;
    if (s.args.fixed_fps == -1 && physics_steps > MAIN_MAX_PHYSICS_STEPS) {
        step -= double(float(physics_steps - MAIN_MAX_PHYSICS_STEPS) * frame_slice);
        physics_steps = MAIN_MAX_PHYSICS_STEPS;
    }

    MainLoop* main_loop = os->get_main_loop();
    bool exit = false;
    const float physics_step = time_scale * frame_slice;
    uint64_t physics_ticks = 0;
    for (int i = 0; i < physics_steps; ++i) {
        if (main_iteration_physics_step(main_loop, physics_step, physics_ticks)) {
            exit = true;
            break;
        }
    }

    if (main_iteration_input_buffering() && agile_input_event_flushing) Input::get_singleton()->flush_buffered_events();

    const uint64_t idle_begin = os->get_ticks_usec();
    if (main_loop && main_loop->idle(float(step * double(time_scale)))) exit = true;
    if (s.visual_server_callbacks) s.visual_server_callbacks->flush();
    main_iteration_flush_messages();
    if (VisualServer* vs = VisualServer::get_singleton()) vs->sync();
    main_iteration_draw(double(time_scale) * double(advance.idle_step), force_redraw_requested);
    if (s.delta_sync_after_draw) s.frame_delta_sync_time = os->get_ticks_usec();

    const uint64_t idle_ticks = os->get_ticks_usec() - idle_begin;
    s.idle_process_max = MAX(s.idle_process_max, idle_ticks);
    const uint64_t frame_end = os->get_ticks_usec();

    for (int i = 0; i < ScriptServer::get_language_count(); ++i) ScriptServer::get_language(i)->frame();
    if (AudioServer* audio = AudioServer::get_singleton()) audio->update();

    if (ScriptDebugger* debugger = ScriptDebugger::get_singleton()) {
        if (debugger->is_profiling())
            debugger->profiling_set_frame_times(float(double(frame_end - raw_start) / 1000000.0),
                                                float(double(idle_ticks) / 1000000.0),
                                                float(double(physics_ticks) / 1000000.0), frame_slice);
        debugger->idle_poll();
        // A debugger's quit that found no scene tree to ask ends the loop here.
        exit = exit || debugger->is_quit_requested();
    }

    ++frames;
    if (engine) engine->_idle_frames = engine->_idle_frames + 1;

    if (frame > 1000000) {
        if (hide_print_fps_attempts != 0) {
            --hide_print_fps_attempts;
        } else if (s.args.print_fps || main_iteration_print_fps_setting()) {
            print_line("Project FPS: " + itos(frames) + " (" + rtos(1000.0 / frames).pad_decimals(2) + " mspf)");
        }
        if (engine) engine->_fps = float(frames);
        if (Performance* perf = Performance::get_singleton()) {
            perf->set_process_time(float(double(s.idle_process_max) / 1000000.0));
            perf->set_physics_process_time(float(double(s.physics_process_max) / 1000000.0));
        }
        s.idle_process_max = 0;
        s.physics_process_max = 0;
        frame %= 1000000;
        frames = 0;
    }

    --iterating;
    if (main_iteration_input_buffering() && !agile_input_event_flushing) Input::get_singleton()->flush_buffered_events();

    if (s.args.fixed_fps != -1) return exit;
    os->add_frame_delay(os->can_draw());
    return exit || s.args.auto_quit;
}

void Main::force_redraw() {
    force_redraw_requested = true;
}
