/* The start-up benchmark's peer: a plain GLX program that opens a window,
 * clears it, swaps once and exits, which any GL program must do before its
 * first frame is seen. */
#include <X11/Xlib.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) return 1;
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 24, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (!visual) return 1;
    Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes swa = {0};
    swa.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    Window window = XCreateWindow(display, root, 0, 0, 1024, 600, 0, visual->depth, InputOutput, visual->visual,
                                  CWColormap, &swa);
    XMapWindow(display, window);
    GLXContext context = glXCreateContext(display, visual, NULL, True);
    glXMakeCurrent(display, window, context);
    glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(display, window);
    glFinish();
    glXMakeCurrent(display, None, NULL);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XFreeColormap(display, swa.colormap);
    XFree(visual);
    XCloseDisplay(display);
    return 0;
}
