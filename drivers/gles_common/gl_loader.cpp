#include "drivers/gles_common/gl_loader.h"

#include <epoxy/glx.h>

GLVersion gl_loader_current_version() {
    GLVersion version;
    // Asking GL without a current context is undefined; GLX knows.
    if (!glXGetCurrentContext()) return version;
    int v = epoxy_gl_version();
    version.major = v / 10;
    version.minor = v % 10;
    return version;
}
