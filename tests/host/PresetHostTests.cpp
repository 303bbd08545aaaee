#include "HostHarness.h"

namespace
{
/** Runs the state tool and returns the last line it printed (JUCE prints its
    banner first in debug builds); fails the test if the tool fails. */
juce::String runStateTool (const juce::StringArray& arguments)
{
    juce::StringArray command{ KESTRANE_STATE_TOOL };
    command.addArray (arguments);

    juce::ChildProcess tool;
    if (! tool.start (command))
    {
        ADD_FAILURE() << "could not start " << KESTRANE_STATE_TOOL;
        return {};
    }
    const auto output = tool.readAllProcessOutput();
    EXPECT_EQ (tool.getExitCode(), 0u) << command.joinIntoString (" ");
    return output.trimEnd().fromLastOccurrenceOf ("\n", false, false);
}

// The preset browser loads "FET"; the host saves the project and later
// reopens it in a fresh instance, whose preset browser must show "FET".
TEST (HostedPresets, TheCurrentPresetSurvivesAHostSaveAndReload)
{
    juce::TemporaryFile loadedFile, reopenedFile;
    runStateTool ({ "save-after-loading", "FET", loadedFile.getFile().getFullPathName() });
    juce::MemoryBlock loaded;
    ASSERT_TRUE (loadedFile.getFile().loadFileAsData (loaded));

    auto first = HostHarness::createInstance();
    const auto handedOver = HostHarness::hostStateWithComponent (loaded);
    first->setStateInformation (handedOver.getData(), static_cast<int> (handedOver.getSize()));
    EXPECT_EQ (HostHarness::findParameter (*first, "threshold")->getCurrentValueAsText(), "-15.00 dB");

    juce::MemoryBlock project;
    first->getStateInformation (project);
    first.reset();

    auto reopened = HostHarness::createInstance();
    reopened->setStateInformation (project.getData(), static_cast<int> (project.getSize()));
    EXPECT_EQ (HostHarness::findParameter (*reopened, "threshold")->getCurrentValueAsText(), "-15.00 dB");
    EXPECT_EQ (HostHarness::findParameter (*reopened, "ratio")->getCurrentValueAsText(), "4.00 : 1");

    juce::MemoryBlock reopenedProject;
    reopened->getStateInformation (reopenedProject);
    const auto reopenedState = HostHarness::componentStateOf (reopenedProject);
    ASSERT_TRUE (reopenedFile.getFile().replaceWithData (reopenedState.getData(), reopenedState.getSize()));

    EXPECT_EQ (runStateTool ({ "current-preset", reopenedFile.getFile().getFullPathName() }), "FET");
}
} // namespace
