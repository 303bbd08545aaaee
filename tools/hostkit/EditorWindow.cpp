#include "EditorWindow.h"

#include "XErrors.h"

EditorWindow::EditorWindow (juce::Component& editor)
    : DocumentWindow ("Kestrane", juce::Colours::black, 0, false)
{
    // A plug-in unloaded since the last window may have put back Xlib's
    // default handler, which ends the process on the first BadAtom.
    XErrors::keepNonFatal();
    addToDesktop();

    setUsingNativeTitleBar (true);
    setContentNonOwned (&editor, true);
    setTopLeftPosition (0, 0);
    setVisible (true);
}

EditorWindow::~EditorWindow() { clearContentComponent(); }
