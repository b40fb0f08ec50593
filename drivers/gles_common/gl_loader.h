#pragma once

// The one source of GL entry points for the renderers and the platform:
// libepoxy resolves each function for the context current on the calling
// thread, so the renderers call GL functions by their plain names.

#include <epoxy/gl.h>

struct GLVersion {
    int major = 0;
    int minor = 0;
};

// The version of the context current on this thread; 0.0 when no context is
// current.
GLVersion gl_loader_current_version();
