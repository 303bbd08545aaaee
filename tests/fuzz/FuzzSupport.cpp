#include "FuzzSupport.h"

#include "SandboxHome.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace KestraneFuzz
{
void initialise()
{
    // The sandbox comes first: JUCE and the plug-in may look up special
    // folders as soon as they start. The sandbox is removed at exit.
    static SandboxHome sandbox;

    // JUCE stays up until the process ends: libFuzzer gives no hook to shut it
    // down in order, and shutting it down from a static destructor would run
    // after some of JUCE's own statics are gone.
    [[maybe_unused]] static const bool juceStarted = []
    {
        juce::initialiseJuce_GUI();
        return true;
    }();
}

void fail (const char* what, const char* file, int line)
{
    std::fprintf (stderr, "\n*** Invariant broken: %s (%s:%d)\n", what, file, line);
    std::fflush (stderr);
    std::abort();
}
} // namespace KestraneFuzz
