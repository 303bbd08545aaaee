// Platform spot (Linux): Xlib set up as a host sets it up for its plug-ins'
// windows. A plug-in's OpenGL context renders on a thread of its own on the
// host's X connection, which Xlib allows only once thread support is on; and
// Xlib's own error handler ends the process on any error, where a host reports
// it and goes on (windows without a window manager get BadAtom replies).
// Test programs that show windows with OpenGL link this.

#include <X11/Xlib.h>

#include <cstdio>

namespace
{
int reportXError (Display* display, XErrorEvent* event)
{
    char text[128] = {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    std::fprintf (stderr, "X error (request %d): %s\n", static_cast<int> (event->request_code), text);
    return 0;
}

// Before main, so before any other Xlib call.
const bool xlibReady = []
{
    XInitThreads();
    XSetErrorHandler (reportXError);
    return true;
}();
} // namespace
