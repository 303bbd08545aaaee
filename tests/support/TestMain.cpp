#include "PrivateDisplay.h"
#include "SandboxHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test program runs with JUCE initialised and the main thread as the
// message thread, as it is inside a host, with HOME and the XDG folders in a
// private temporary folder, and on a display of its own, where real input
// events and screen captures meet no other test's windows.
int main (int argc, char** argv)
{
    SandboxHome sandbox;
    PrivateDisplay display;
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
