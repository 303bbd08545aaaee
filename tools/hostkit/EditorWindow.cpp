#include "EditorWindow.h"

#if JUCE_LINUX
// Platform spot (Linux): the process's X error handler.
#include <X11/Xlib.h>

#include <iostream>

namespace
{
/** Reports an X error and carries on, as the framework's own handler does.
    Without a window manager some window properties name atoms that do not
    exist, which the server answers with BadAtom: those are expected and
    pass in silence.
*/
int reportXError (Display*, XErrorEvent* event)
{
    if (event->error_code != BadAtom)
        std::cerr << "EditorWindow: X error " << (int) event->error_code << " on request " << (int) event->request_code
                  << " (ignored)" << std::endl;
    return 0;
}

/** The handler is one per process, shared by every copy of the framework in it.
    A plug-in's copy puts back the handler it found when it unloads, which can
    be Xlib's default one that ends the process on any error: a host that
    loads and unloads plug-ins sets its own again before it makes a window.
*/
void keepXErrorsNonFatal() { XSetErrorHandler (reportXError); }
} // namespace
#else
namespace
{
void keepXErrorsNonFatal() {}
} // namespace
#endif

EditorWindow::EditorWindow (juce::Component& editor)
    : DocumentWindow ("Kestrane", juce::Colours::black, 0, false)
{
    keepXErrorsNonFatal();
    addToDesktop();

    setUsingNativeTitleBar (true);
    setContentNonOwned (&editor, true);
    setTopLeftPosition (0, 0);
    setVisible (true);
}

EditorWindow::~EditorWindow() { clearContentComponent(); }
