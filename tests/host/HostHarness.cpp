/*
 * Finds the bundle, scans it for its description and creates prepared instances from that, then
 * gives tests access to parameters by text id and to the component part of a host state. Setup
 * steps and setParameterText throw on failure, while findParameter returns null and
 * componentStateOf an empty block, so callers of those two must check.
 */
#include "HostHarness.h"

namespace HostHarness
{
juce::File pluginBundle()
{
    // A variable that is set but empty counts as unset.
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("KESTRANE_VST3", {});
    return juce::File (fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (KESTRANE_VST3_BUNDLE));
}

juce::File pluginBinary()
{
    // Platform spot: where a VST3 bundle keeps its shared library.
#if JUCE_LINUX
    return pluginBundle().getChildFile ("Contents/x86_64-linux/Kestrane.so");
#elif JUCE_MAC
    return pluginBundle().getChildFile ("Contents/MacOS/Kestrane");
#else
    return pluginBundle().getChildFile ("Contents/x86_64-win/Kestrane.vst3");
#endif
}

juce::PluginDescription describePlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, pluginBundle().getFullPathName());
    // An empty result throws as well, so found[0] exists below.
    if (found.size() != 1)
        throw std::runtime_error ("expected one plug-in class in " + pluginBundle().getFullPathName().toStdString());
    return *found[0];
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize)
{
    juce::AudioPluginFormatManager formats;
    // The manager takes ownership of the format.
    formats.addFormat (new juce::VST3PluginFormat());

    juce::String error;
    auto instance = formats.createPluginInstance (describePlugin(), sampleRate, blockSize, error);
    if (instance == nullptr)
        throw std::runtime_error ("could not create the plug-in: " + error.toStdString());

    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

// A hash of -1 is 0xffffffff, which the mask turns into 0x7fffffff, so the id reads "2147483647"
// and never has a minus sign.
juce::String vst3ParameterId (const juce::String& textId)
{
    // The VST3 client hashes the text id and keeps it positive for hosts that
    // reserve the top bit.
    return juce::String (static_cast<int> (static_cast<juce::uint32> (textId.hashCode()) & 0x7fffffff));
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& textId)
{
    const auto wanted = vst3ParameterId (textId);
    for (auto* p : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID() == wanted)
                return p;
    return nullptr;
}

void setParameterText (juce::AudioPluginInstance& plugin, const juce::String& textId, const juce::String& text)
{
    auto* p = findParameter (plugin, textId);
    if (p == nullptr)
        throw std::runtime_error ("no parameter " + textId.toStdString());
    // The parameter turns the text into its normalised value from 0 to 1, which is what
    // setValueNotifyingHost takes; listeners hear the change too.
    p->setValueNotifyingHost (p->getValueForText (text));
}

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    juce::MemoryBlock component;
    // Data that is not JUCE's binary XML, or has no such child, leaves the block empty.
    if (xml != nullptr)
        if (auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());
    return component;
}

juce::MemoryBlock hostStateWithComponent (const juce::MemoryBlock& component)
{
    juce::XmlElement state ("VST3PluginState");
    // JUCE's own base64 form, which starts with the byte count; componentStateOf reads it back
    // with the matching fromBase64Encoding.
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (state, out);
    return out;
}
} // namespace HostHarness
