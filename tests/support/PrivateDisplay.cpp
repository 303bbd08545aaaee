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
}

PrivateDisplay::~PrivateDisplay()
{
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
