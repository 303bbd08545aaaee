#pragma once

/** Starts a display server of the process's own and points DISPLAY at it for
    the life of the object, so that a test which sends real input events or
    reads the screen back neither sees nor disturbs the windows of tests that
    run at the same time. Create it before the framework opens the display.

    It publishes on that display the desktop settings a settings manager
    would (a light theme at scale 1), so the framework reads them from there
    instead of starting a gsettings process: a fork from a test program that
    already runs threads can hang under the sanitizers.

    Where no private server can be started, the process keeps the display it
    was given. Either way, errors the display reports do not end the process.
*/
class PrivateDisplay
{
public:
    PrivateDisplay();
    ~PrivateDisplay();

    PrivateDisplay (const PrivateDisplay&) = delete;
    PrivateDisplay& operator= (const PrivateDisplay&) = delete;

private:
    int server = -1;               ///< process id of the server, or -1 for none
    void* settingsOwner = nullptr; ///< the connection that owns the settings, kept open while the server runs
};
