#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Reads back what a top-level window shows on the screen, including native
    child windows (an embedded plug-in view) and OpenGL drawing.

    area is in the window's component coordinates. Returns a null image when
    the platform offers no way to read the window back. */
juce::Image captureWindowArea (juce::ComponentPeer& window, juce::Rectangle<int> area);

/** The titles of the top-level windows the screen shows, whichever process or
    copy of the framework owns them (a plug-in's message box, say). Empty
    where the platform offers no way to list them. */
juce::StringArray shownWindowTitles();
