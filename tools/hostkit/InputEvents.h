#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Real input events, sent through the display server as a user's mouse and
    keyboard would send them: the window under the pointer receives them by
    the normal route, whichever process or toolkit owns it.
*/
namespace InputEvents
{
/** True when this platform and display can send such events. */
bool isAvailable();

/** Moves the pointer to a point in physical screen pixels. */
void movePointer (juce::Point<int> screenPosition);

/** Presses or releases a mouse button: 1 left, 2 middle, 3 right. */
void setButton (int button, bool isDown);

/** One step of the scroll wheel, away from the user (up) or towards (down). */
void scrollStep (bool down);

/** Keys without a character of their own. */
enum class Key
{
    returnKey,
    escape,
    tab,
    backspace
};

/** Presses and releases a key. */
void pressKey (Key key);

/** Presses and releases the key of one printable ASCII character, with Shift
    held where the keyboard map needs it.
*/
void typeCharacter (char character);

/** Hands everything sent so far to the display server. */
void flush();

/** Sends an event that means nothing to every window inside a top-level
    window, a plug-in's embedded view among them, so that each toolkit owning
    one of them reads its connection again. A toolkit waits for new bytes on
    its connection before it handles events, and another of its threads (an
    OpenGL renderer sharing the connection, say) may already have taken the
    last input off it: the event then waits for the next input. A user's
    steady stream of input brings that soon; a test that has sent its last
    input stands in for the stream with this.
*/
void wakeWindowOwners (juce::ComponentPeer& window);
} // namespace InputEvents
