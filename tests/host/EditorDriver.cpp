/*
 * Plays the user at a hosted plug-in's editor: it opens the editor in a window, sends pointer and
 * key events to it and captures what it paints. Positions and areas come in as design units and
 * are converted with the editor's current scale just before use. Gestures are built from small
 * steps with a pause after each, and each pause or wait ends in waitUntil(), which keeps messages
 * running so that the plug-in can react. After close() the waits still work, but calls that need a
 * position throw.
 */
#include "EditorDriver.h"

#include "support/MessagePump.h"

#include <EditorWindow.h>
#include <WindowCapture.h>

namespace
{
// Pauses between the parts of a gesture, long enough for the plug-in to see
// each event on its own and short enough to stay within its double-click time.
constexpr int eventGapMs = 30;

// How often a wait wakes the plug-in's event handling (InputEvents::wakeWindowOwners).
constexpr juce::uint32 wakeIntervalMs = 20;

/** True when an image shows more than one colour: something has painted it. */
bool showsAnything (const juce::Image& image)
{
    if (! image.isValid())
        return false;

    const auto first = image.getPixelAt (0, 0);
    // Sampling every seventh pixel keeps the repeated polling cheap; detail that falls wholly
    // between the samples goes unnoticed.
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            if (image.getPixelAt (x, y) != first)
                return true;
    return false;
}
} // namespace

EditorDriver::EditorDriver (juce::AudioPluginInstance& p, int windowWidth)
    : plugin (p)
{
    // Checked first, so that without input events no editor is created at all.
    if (! InputEvents::isAvailable())
        throw std::runtime_error ("no display that accepts input events (is DISPLAY set, with XTest?)");

    hostEditor.reset (plugin.createEditorIfNeeded());
    if (hostEditor == nullptr)
        throw std::runtime_error ("the plug-in gave no editor");

    window = std::make_unique<EditorWindow> (*hostEditor);

    // A host resizes the plug-in's view; the plug-in fits the height to its ratio.
    if (hostEditor->getWidth() != windowWidth)
    {
        hostEditor->setSize (windowWidth,
                             juce::roundToInt (static_cast<float> (windowWidth) * designHeight / designWidth));
        // Only the width is awaited, since the plug-in may settle on a slightly different height.
        if (! waitUntil ([&] { return hostEditor->getWidth() == windowWidth; }))
            throw std::runtime_error ("the editor did not take the width " + std::to_string (windowWidth) + " but "
                                      + std::to_string (hostEditor->getWidth()));
    }

    // A capture without a window peer is an invalid image, which counts as unpainted, so the wait
    // simply goes on.
    if (! waitUntil ([&] { return showsAnything (capture()); }, 5000))
        throw std::runtime_error ("the editor did not paint");

    settle();
}

EditorDriver::~EditorDriver() { close(); }

void EditorDriver::close()
{
    // Makes a second call harmless, as when the destructor follows an explicit close().
    if (hostEditor == nullptr)
        return;

    // The window was built around a reference to the editor, so it goes first.
    window.reset();
    hostEditor.reset();
    settle();
}

juce::AudioProcessorEditor& EditorDriver::editor() const
{
    if (hostEditor == nullptr)
        throw std::logic_error ("the editor is closed");
    return *hostEditor;
}

float EditorDriver::scale() const { return static_cast<float> (editor().getWidth()) / designWidth; }

//==============================================================================
void EditorDriver::moveTo (juce::Point<float> design)
{
    InputEvents::movePointer (toScreen (design));
    settle (eventGapMs);
}

void EditorDriver::click (juce::Point<float> design)
{
    moveTo (design);
    setButton (true);
    setButton (false);
    settle();
}

void EditorDriver::doubleClick (juce::Point<float> design)
{
    moveTo (design);
    for (int i = 0; i < 2; ++i)
    {
        // The pointer stays put and each button change is followed by one 30 ms gap, so the second
        // press comes about 60 ms after the first.
        setButton (true);
        setButton (false);
    }
    settle();
}

void EditorDriver::drag (juce::Point<float> from, juce::Point<float> to, int steps)
{
    moveTo (from);
    setButton (true);
    // Counts from 1 because the pointer is already at the start; the last step lands on the
    // target. Over 60 units, 4 steps stop at 15, 30, 45 and 60.
    for (int step = 1; step <= steps; ++step)
        moveTo (from + (to - from) * (static_cast<float> (step) / static_cast<float> (steps)));
    setButton (false);
    settle();
}

void EditorDriver::scroll (juce::Point<float> design, int wheelSteps)
{
    moveTo (design);
    // The sign gives the direction and the size the number of steps: -3 sends three steps with
    // false, 0 only moves the pointer.
    for (int step = 0; step < std::abs (wheelSteps); ++step)
    {
        InputEvents::scrollStep (wheelSteps > 0);
        settle (eventGapMs);
    }
    settle();
}

void EditorDriver::typeText (const juce::String& text)
{
    for (const auto character : text)
    {
        InputEvents::typeCharacter (static_cast<char> (character));
        settle (eventGapMs);
    }
    settle();
}

void EditorDriver::pressKey (Key key)
{
    InputEvents::pressKey (key);
    settle();
}

//==============================================================================
void EditorDriver::settle (int milliseconds)
{
    // The condition never holds, so this lasts the full time while messages are still handled,
    // which a plain sleep would prevent.
    waitUntil ([] { return false; }, milliseconds);
}

bool EditorDriver::waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    InputEvents::flush();

    // The plug-in's OpenGL thread shares its connection to the display and
    // may take input or an expose event off it before the plug-in's message
    // thread sees it, which then handles it only when more comes in.
    auto nextWake = juce::Time::getMillisecondCounter();
    return MessagePump::runUntil (
        [&]
        {
            // The first poll wakes at once, later ones at least 20 ms apart, and always before the
            // condition is tested.
            if (const auto now = juce::Time::getMillisecondCounter(); now >= nextWake && window != nullptr)
            {
                if (auto* peer = window->getPeer())
                    InputEvents::wakeWindowOwners (*peer);
                nextWake = now + wakeIntervalMs;
            }
            return condition();
        },
        timeoutMilliseconds);
}

juce::Image EditorDriver::capture() const { return capture ({ designWidth, designHeight }); }

juce::Image EditorDriver::capture (juce::Rectangle<float> designArea) const
{
    // Tested before scale(), which would throw once the editor is closed; the caller gets an
    // invalid image instead.
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    if (peer == nullptr)
        return {};

    // Rounds outwards so that no edge is lost: at scale 0.5, x from 75 to 1626 becomes 37.5 to 813
    // and is captured from 37 to 813.
    const auto area = (designArea * scale()).getSmallestIntegerContainer();
    return captureWindowArea (*peer, window->getLocalArea (&editor(), area));
}

//==============================================================================
juce::Point<int> EditorDriver::toScreen (juce::Point<float> design) const
{
    // The global point is in logical units, while the pointer is moved in physical pixels;
    // rounding comes last so that display scaling does not magnify its error.
    const auto global = editor().localPointToGlobal (design * scale());
    return juce::Desktop::getInstance().getDisplays().logicalToPhysical (global).roundToInt();
}

void EditorDriver::setButton (bool isDown)
{
    InputEvents::setButton (1, isDown);
    settle (eventGapMs);
}
