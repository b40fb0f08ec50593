#include "main/main.h"

#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/script_debugger.h"
#include "servers/visual/visual_server.h"

uint64_t Main::last_ticks = 0;
bool Main::force_redraw_requested = false;

bool Main::iteration() {
    OS* os = OS::get_singleton();
    uint64_t ticks = os->get_ticks_usec();
    // The first frame has no predecessor to measure against.
    double step = last_ticks == 0 ? 0.0 : double(ticks - last_ticks) / 1000000.0;
    last_ticks = ticks;

    bool quit = false;
    if (MainLoop* main_loop = os->get_main_loop()) quit = main_loop->idle(float(step));
    // A debugger's quit that found no scene tree to ask ends the loop here.
    if (ScriptDebugger* debugger = ScriptDebugger::get_singleton()) quit = quit || debugger->is_quit_requested();

    VisualServer* vs = VisualServer::get_singleton();
    if (vs && os->can_draw() && vs->is_render_loop_enabled()) vs->draw(true, step);
    force_redraw_requested = false;
    return quit;
}

void Main::force_redraw() {
    force_redraw_requested = true;
}
