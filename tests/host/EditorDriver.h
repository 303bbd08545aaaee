#pragma once

#include "GestureRecorder.h"
#include "HostHarness.h"
#include "editor/DesignSpace.h"

#include <AudioFeeder.h>
#include <InputEvents.h>

#include <functional>

class EditorWindow;

/** Opens a hosted plug-in's editor in a real top-level window and drives it as
    a user does, with real input events sent through the display server, so
    they reach the plug-in's own window by the same route as a user's.

    Points are given in the editor's design space (editor/DesignSpace.h) and
    scaled to the window, so a test reads the same at every window size. Each
    action lets the message loop run afterwards, so that the plug-in has
    handled it when the call returns.
*/
class EditorDriver
{
public:
    /** The design space the plug-in lays its editor out in. */
    static constexpr auto designWidth = static_cast<float> (DesignSpace::width);
    static constexpr auto designHeight = static_cast<float> (DesignSpace::height);

    /** Opens the editor as a host does, shows it in a window at the top-left
        of the screen, gives it the window width (the plug-in keeps its aspect
        ratio) and waits until the plug-in has painted it.
    */
    explicit EditorDriver (juce::AudioPluginInstance& plugin, int windowWidth = DesignSpace::width);

    /** Closes the editor, if it is still open. */
    ~EditorDriver();

    /** Closes the window and deletes the editor as a host does. The driver
        can still run the message loop afterwards.
    */
    void close();

    /** The host's side of the editor. */
    juce::AudioProcessorEditor& editor() const;

    /** Window pixels per design unit. */
    float scale() const;

    //==============================================================================
    void moveTo (juce::Point<float> design);

    /** The left button: pressed and released at a point. */
    void click (juce::Point<float> design);

    void doubleClick (juce::Point<float> design);

    /** Presses the left button at from, moves to to in even steps and releases. */
    void drag (juce::Point<float> from, juce::Point<float> to, int steps = 12);

    /** Turns the scroll wheel over a point; positive steps scroll down. */
    void scroll (juce::Point<float> design, int wheelSteps);

    /** Types printable ASCII text key by key into whatever has the keyboard focus. */
    void typeText (const juce::String& text);

    using Key = InputEvents::Key;
    void pressKey (Key key);

    //==============================================================================
    /** Runs the message loop for a while. */
    void settle (int milliseconds = 150);

    /** Runs the message loop until condition() holds; false on timeout, which
        is generous for the same reason as MessagePump::runUntil's. */
    bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 8000);

    /** What the screen shows of the editor, in screen pixels. */
    juce::Image capture() const;

    /** What the screen shows of an area given in design units. */
    juce::Image capture (juce::Rectangle<float> designArea) const;

private:
    juce::Point<int> toScreen (juce::Point<float> design) const;
    void setButton (bool isDown);

    juce::AudioPluginInstance& plugin;
    std::unique_ptr<juce::AudioProcessorEditor> hostEditor;
    std::unique_ptr<EditorWindow> window;
};
