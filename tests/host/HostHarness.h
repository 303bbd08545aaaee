#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

/** Loads the built Kestrane.vst3 through JUCE's VST3 hosting, as a host does. */
namespace HostHarness
{
/** The bundle under test: $KESTRANE_VST3 if set, otherwise the one this build made. */
juce::File pluginBundle();

/** The module's shared library inside the bundle (what a host loads). */
juce::File pluginBinary();

/** The single plug-in class the bundle offers, as the host's scan reports it. */
juce::PluginDescription describePlugin();

/** A new instance, prepared with the default buses (stereo main, stereo side-chain). */
std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 48000.0, int blockSize = 512);

/** The VST3 parameter id the plug-in gives the parameter with this text id. */
juce::String vst3ParameterId (const juce::String& textId);

/** Finds a hosted parameter by its text id; null if the plug-in has none such. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& textId);

/** Sets a hosted parameter from a plain value, through the parameter's own text conversion. */
void setParameterText (juce::AudioPluginInstance& plugin, const juce::String& textId, const juce::String& text);

/** The plug-in's own component state inside a state saved by the host; empty if there is none. */
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState);

/** A host state that hands the given bytes to the plug-in as its component state. */
juce::MemoryBlock hostStateWithComponent (const juce::MemoryBlock& component);
} // namespace HostHarness

/** A fixture holding one freshly created and prepared instance. */
class HostedPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = HostHarness::createInstance();
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
    }

    juce::AudioProcessorParameter& parameter (const juce::String& textId)
    {
        auto* p = HostHarness::findParameter (*plugin, textId);
        if (p == nullptr)
            throw std::runtime_error ("no parameter " + textId.toStdString());
        return *p;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
