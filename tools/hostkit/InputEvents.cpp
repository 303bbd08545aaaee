#include "InputEvents.h"

#if JUCE_LINUX
// Platform spot (Linux): the XTest extension fakes input inside the X server.
#include "XErrors.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

namespace
{
/** The process's own connection for sending events, opened on first use. */
Display* display()
{
    static Display* const connection = []() -> Display*
    {
        auto* d = XOpenDisplay (nullptr);
        if (d == nullptr)
            return nullptr;

        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (XTestQueryExtension (d, &eventBase, &errorBase, &major, &minor) == False)
        {
            XCloseDisplay (d);
            return nullptr;
        }
        return d;
    }();
    return connection;
}

void sendKey (KeySym symbol, bool withShift)
{
    auto* d = display();
    if (d == nullptr)
        return;

    const auto code = XKeysymToKeycode (d, symbol);
    const auto shift = XKeysymToKeycode (d, XK_Shift_L);
    if (code == 0)
        return;

    if (withShift)
        XTestFakeKeyEvent (d, shift, True, CurrentTime);
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    if (withShift)
        XTestFakeKeyEvent (d, shift, False, CurrentTime);
    XFlush (d);
}
} // namespace

namespace InputEvents
{
bool isAvailable() { return display() != nullptr; }

void movePointer (juce::Point<int> screenPosition)
{
    if (auto* d = display())
    {
        XTestFakeMotionEvent (d, -1, screenPosition.x, screenPosition.y, CurrentTime);
        XFlush (d);
    }
}

void setButton (int button, bool isDown)
{
    if (auto* d = display())
    {
        XTestFakeButtonEvent (d, (unsigned int) button, isDown ? True : False, CurrentTime);
        XFlush (d);
    }
}

void scrollStep (bool down)
{
    // X reports the wheel as buttons 4 (up) and 5 (down).
    setButton (down ? 5 : 4, true);
    setButton (down ? 5 : 4, false);
}

void pressKey (Key key)
{
    switch (key)
    {
        case Key::returnKey:
            return sendKey (XK_Return, false);
        case Key::escape:
            return sendKey (XK_Escape, false);
        case Key::tab:
            return sendKey (XK_Tab, false);
        case Key::backspace:
            return sendKey (XK_BackSpace, false);
    }
}

void typeCharacter (char character)
{
    auto* d = display();
    if (d == nullptr || character < 0x20 || character > 0x7e)
        return;

    // Latin-1 keysyms equal the character codes of printable ASCII.
    const auto symbol = static_cast<KeySym> (static_cast<unsigned char> (character));
    const auto code = XKeysymToKeycode (d, symbol);
    if (code == 0)
        return;

    // The character needs Shift when the key's unshifted symbol is another one.
    sendKey (symbol, XkbKeycodeToKeysym (d, code, 0, 0) != symbol);
}

void wakeWindowOwners (juce::ComponentPeer& window)
{
    auto* d = display();
    if (d == nullptr)
        return;

    // A client message of a type no toolkit knows, which each one reads and
    // drops. Sent to no event mask, it goes to the client that made the window.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.message_type = XInternAtom (d, "KESTRANE_TEST_WAKE", False);
    event.xclient.format = 32;

    // A window may go while it is looked at; that only leaves it out.
    const XErrors::ScopedNoting errors (d);

    std::vector<::Window> windows{ (::Window) (juce::pointer_sized_uint) window.getNativeHandle() };
    while (! windows.empty())
    {
        const auto current = windows.back();
        windows.pop_back();

        event.xclient.window = current;
        XSendEvent (d, current, False, NoEventMask, &event);

        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, current, &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            windows.insert (windows.end(), children, children + count);
            XFree (children);
        }
    }
}

void flush()
{
    if (auto* d = display())
        XSync (d, False);
}
} // namespace InputEvents

#else

namespace InputEvents
{
// No way to send real input on this platform yet: nothing is sent.
bool isAvailable() { return false; }
void movePointer (juce::Point<int>) {}
void setButton (int, bool) {}
void scrollStep (bool) {}
void pressKey (Key) {}
void typeCharacter (char) {}
void flush() {}
void wakeWindowOwners (juce::ComponentPeer&) {}
} // namespace InputEvents

#endif
