#include "HostHarness.h"

#include "engine/PluginProcessor.h"
#include "engine/PresetManager.h"

namespace
{
juce::String presetNameIn (const juce::MemoryBlock& componentState)
{
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (componentState.getData(), static_cast<int> (componentState.getSize()));
    return xml == nullptr ? juce::String() : xml->getStringAttribute ("presetName");
}

// The preset browser loads "FET"; the host saves the project and later
// reopens it in a fresh instance, whose preset browser must show "FET".
// The browser's side runs on an in-process processor with its manager, the
// host's side on the built VST3.
TEST (HostedPresets, TheCurrentPresetSurvivesAHostSaveAndReload)
{
    KestraneAudioProcessor browserSide;
    PresetManager manager (browserSide.apvts);
    manager.loadPreset ("FET");
    ASSERT_EQ (manager.getCurrentPreset(), "FET");

    juce::MemoryBlock loaded;
    browserSide.getStateInformation (loaded);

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
    EXPECT_EQ (presetNameIn (reopenedState), "FET");

    // What the reopened instance's preset browser shows.
    KestraneAudioProcessor freshBrowserSide;
    PresetManager freshManager (freshBrowserSide.apvts);
    ASSERT_EQ (freshManager.getCurrentPreset(), "");
    freshBrowserSide.setStateInformation (reopenedState.getData(), static_cast<int> (reopenedState.getSize()));
    EXPECT_EQ (freshManager.getCurrentPreset(), "FET");
}
} // namespace
