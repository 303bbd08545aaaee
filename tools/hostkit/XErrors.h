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

/** While it exists, X errors are noted in silence instead of reported: for
    requests about windows that another client may destroy at any moment.
    It waits for the connection's replies before it puts the handler it found
    back.
*/
class ScopedNoting
{
public:
    explicit ScopedNoting (Display* connection)
        : display (connection)
        , previous (XSetErrorHandler (note))
    {
        failed() = false;
    }

    ~ScopedNoting()
    {
        XSync (display, False);
        XSetErrorHandler (previous);
    }

    ScopedNoting (const ScopedNoting&) = delete;
    ScopedNoting& operator= (const ScopedNoting&) = delete;

    /** Whether any request sent so far has failed. */
    bool anyFailed() const
    {
        XSync (display, False);
        return failed();
    }

private:
    static bool& failed()
    {
        static bool value = false;
        return value;
    }

    static int note (Display*, XErrorEvent*)
    {
        failed() = true;
        return 0;
    }

    Display* display;
    XErrorHandler previous;
};
} // namespace XErrors
#else
namespace XErrors
{
inline void keepNonFatal() {}
} // namespace XErrors
#endif
