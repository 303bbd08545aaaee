#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A top-level window showing a host's side of a plug-in editor, as a host
    shows it: at the top-left of the screen, sized by the editor, with the
    native frame (none at all without a window manager). The editor stays
    owned by the caller.
*/
class EditorWindow : public juce::DocumentWindow
{
public:
    explicit EditorWindow (juce::Component& editor);
    ~EditorWindow() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorWindow)
};
