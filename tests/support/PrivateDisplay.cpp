#include "PrivateDisplay.h"

#if defined(__linux__)
// Platform spot (Linux): a private Xvfb server.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <XErrors.h>

extern char** environ;

namespace
{
/** Reads the display number that Xvfb writes once it accepts connections. */
std::string readDisplayNumber (int fd)
{
    std::string number;
    pollfd ready{ fd, POLLIN, 0 };
    char c = 0;
    while (poll (&ready, 1, 10000) > 0 && read (fd, &c, 1) == 1 && c != '\n')
        number += c;
    return number;
}

/** The _XSETTINGS_SETTINGS property of a settings manager, in its
    little-endian layout: a header, then each setting with its name and value
    padded to four bytes.
*/
std::vector<unsigned char> desktopSettings()
{
    std::vector<unsigned char> bytes;
    const auto card16 = [&] (unsigned value)
    {
        bytes.push_back (static_cast<unsigned char> (value & 0xff));
        bytes.push_back (static_cast<unsigned char> ((value >> 8) & 0xff));
    };
    const auto card32 = [&] (unsigned value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back (static_cast<unsigned char> ((value >> shift) & 0xff));
    };
    const auto padded = [&] (const std::string& text)
    {
        bytes.insert (bytes.end(), text.begin(), text.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back (0);
    };
    const auto settingHeader = [&] (unsigned char type, const std::string& name)
    {
        bytes.push_back (type);
        bytes.push_back (0);
        card16 (static_cast<unsigned> (name.size()));
        padded (name);
        card32 (1); // the setting's serial: newer than anything read before
    };

    bytes.push_back (LSBFirst);
    bytes.insert (bytes.end(), 3, 0);
    card32 (1); // serial
    card32 (2); // number of settings

    settingHeader (0, "Gdk/WindowScalingFactor"); // an integer
    card32 (1);

    const std::string theme = "Adwaita";
    settingHeader (1, "Net/ThemeName"); // a string
    card32 (static_cast<unsigned> (theme.size()));
    padded (theme);
    return bytes;
}

/** Owns the settings selection of screen 0 on a connection of its own,
    which must stay open for the settings to stay published.
*/
Display* publishDesktopSettings()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return nullptr;

    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    const auto settingsAtom = XInternAtom (display, "_XSETTINGS_SETTINGS", False);
    const auto settings = desktopSettings();
    XChangeProperty (display, window, settingsAtom, settingsAtom, 8, PropModeReplace, settings.data(),
                     static_cast<int> (settings.size()));
    XSetSelectionOwner (display, XInternAtom (display, "_XSETTINGS_S0", False), window, CurrentTime);
    XSync (display, False);
    return display;
}
} // namespace

PrivateDisplay::PrivateDisplay()
{
    // Without this, opening any window of the plug-in's own (a dialog, a
    // message box) would end the test program on the first BadAtom.
    XErrors::keepNonFatal();

    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
        return;

    // Big enough for the editor at its largest size, 3462 x 1916.
    const auto fd = std::to_string (pipeEnds[1]);
    const char* arguments[] = { "Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                                "3840x2160x24", "-nolisten",  "tcp",      "-noreset", nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);
    // Not the test's own output: a server left behind by a crashed test would
    // keep that open, and the test runner would wait for it to its time-out.
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t pid = -1;
    const auto spawned =
        posix_spawnp (&pid, "Xvfb", &actions, nullptr, const_cast<char* const*> (arguments), environ) == 0;
    posix_spawn_file_actions_destroy (&actions);
    close (pipeEnds[1]);

    const auto number = spawned ? readDisplayNumber (pipeEnds[0]) : std::string();
    close (pipeEnds[0]);

    if (number.empty())
    {
        if (spawned)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
        std::fprintf (stderr, "PrivateDisplay: no private Xvfb; using DISPLAY as given\n");
        return;
    }

    server = pid;
    setenv ("DISPLAY", (":" + number).c_str(), 1);
    settingsOwner = publishDesktopSettings();
}

PrivateDisplay::~PrivateDisplay()
{
    if (settingsOwner != nullptr)
        XCloseDisplay (static_cast<Display*> (settingsOwner));

    if (server > 0)
    {
        kill (server, SIGTERM);
        waitpid (server, nullptr, 0);
    }
}

#else

PrivateDisplay::PrivateDisplay() = default;
PrivateDisplay::~PrivateDisplay() = default;

#endif
