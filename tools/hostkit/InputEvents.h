#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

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
} // namespace InputEvents
