#include "PluginProcessor.h"

#include "ParameterState.h"

//==============================================================================
KestraneAudioProcessor::KestraneAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, &undoManager, "Parameters", createParameterLayout())
{
    for (const auto& [id, param] : Params::AllParameters)
        rawParameterValues[static_cast<size_t> (id)] = apvts.getRawParameterValue (param.id.getParamID());
}

KestraneAudioProcessor::~KestraneAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout KestraneAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& [id, param] : Params::AllParameters)
    {
        if (param.isBool)
        {
            layout.add (std::make_unique<juce::AudioParameterBool> (param.id, param.name, param.defaultBool));
        }
        else if (param.isChoice)
        {
            layout.add (std::make_unique<juce::AudioParameterChoice> (param.id, param.name, *param.choices,
                                                                      static_cast<int> (param.defaultValue)));
        }
        else
        {
            auto attributes = juce::AudioParameterFloatAttributes()
                                  .withLabel (param.label)
                                  .withStringFromValueFunction (param.stringFromValue);
            layout.add (std::make_unique<juce::AudioParameterFloat> (param.id, param.name, *param.range,
                                                                     param.defaultValue, attributes));
        }
    }

    return layout;
}

//==============================================================================
const juce::String KestraneAudioProcessor::getName() const { return "Kestrane"; }

void KestraneAudioProcessor::prepareToPlay (double, int) {}

void KestraneAudioProcessor::releaseResources() {}

void KestraneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Until the compressor is wired in, the main input passes through unchanged.
    juce::ignoreUnused (buffer);
}

//==============================================================================
double KestraneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KestraneAudioProcessor::acceptsMidi() const { return false; }
bool KestraneAudioProcessor::producesMidi() const { return false; }
bool KestraneAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* KestraneAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool KestraneAudioProcessor::hasEditor() const { return true; }

//==============================================================================
int KestraneAudioProcessor::getNumPrograms() { return 1; }
int KestraneAudioProcessor::getCurrentProgram() { return 0; }
void KestraneAudioProcessor::setCurrentProgram (int) {}

// VST3 hosts' conformance checks refuse a program list whose only program has no name.
const juce::String KestraneAudioProcessor::getProgramName (int) { return "Default"; }

void KestraneAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void KestraneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The stored editor size goes into the saved copy only; the live tree is left alone.
    auto state = apvts.copyState();
    state.setProperty (widthStateId, editorWidth, nullptr);
    state.setProperty (heightStateId, editorHeight, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void KestraneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    editorWidth = static_cast<int> (tree.getProperty (widthStateId));
    editorHeight = static_cast<int> (tree.getProperty (heightStateId));
    ParameterState::keepValuesOfUnnamedParameters (apvts, tree);
    apvts.replaceState (tree);
}


//==============================================================================
bool KestraneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainIn =
        layouts.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.getMainInputChannelSet();
    const auto mainOut =
        layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.getMainOutputChannelSet();

    return mainIn == mainOut && !mainIn.isDisabled();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new KestraneAudioProcessor(); }
