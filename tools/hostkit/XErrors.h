#pragma once

// Platform spot (Linux): the process's X error handler, one per process and
// shared by every copy of the framework in it.
#if defined(__linux__)
#include <X11/Xlib.h>

#include <cstdio>

namespace XErrors
{
/** Reports an X error and carries on, as a host and the framework's own
    applications do. Without a window manager some window properties name
    atoms that do not exist, which the server answers with BadAtom: those are
    expected and pass in silence.
*/
inline int reportAndCarryOn (Display* display, XErrorEvent* event)
{
    if (event->error_code == BadAtom)
        return 0;

    char text[128] = {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    std::fprintf (stderr, "X error on request %d (ignored): %s\n", static_cast<int> (event->request_code), text);
    return 0;
}

/** Installs that handler in place of Xlib's default one, which ends the
    process on any error. The framework installs its own only in applications
    of its own, and a plug-in's copy of the framework puts back the handler it
    found (perhaps Xlib's) when it unloads: a host sets its own again before it
    opens a window.
*/
inline void keepNonFatal() { XSetErrorHandler (reportAndCarryOn); }
} // namespace XErrors
#else
namespace XErrors
{
inline void keepNonFatal() {}
} // namespace XErrors
#endif
