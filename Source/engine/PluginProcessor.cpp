#include "PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "engine/dsp/FiniteSamples.h"
#include "engine/state/ParameterState.h"
#include "engine/state/StateRestore.h"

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

void KestraneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto maximumBlockSize = std::max (0, maximumExpectedSamplesPerBlock);
    const juce::dsp::ProcessSpec spec{ sampleRate, static_cast<juce::uint32> (maximumBlockSize), 2 };

    {
        // The display may be reading on the message thread while a host prepares elsewhere.
        const juce::SpinLock::ScopedLockType lock (waveformPreparationLock);
        displayHandover.prepare (sampleRate, maximumBlockSize);
    }

    // A buffer whose size changes gets a fresh, zeroed allocation.
    dryBuffer.setSize (2, maximumBlockSize, false, true);
    wetBuffer.setSize (2, maximumBlockSize, false, true);
    sidechainSource.setSize (2, maximumBlockSize, false, true);
    workBuffer.setSize (4, maximumBlockSize, false, true);

    compressor.prepare (spec);
}

void KestraneAudioProcessor::releaseResources() {}

//==============================================================================
float KestraneAudioProcessor::parameterValue (Params::ID id) const noexcept
{
    return rawParameterValues[static_cast<size_t> (id)]->load();
}

bool KestraneAudioProcessor::isSwitchedOn (Params::ID id) const noexcept
{
    return static_cast<int> (parameterValue (id)) == 1;
}

void KestraneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    if (isSwitchedOn (Params::ID::internalBypass))
    {
        processBlockBypassed (buffer, midiMessages);
        return;
    }

    const auto numSamples = buffer.getNumSamples();
    const auto mainChannels = getMainBusNumInputChannels();

    // Sized inside the allocation made by prepareToPlay; silent afterwards.
    dryBuffer.clear();
    wetBuffer.clear();
    sidechainSource.clear();
    dryBuffer.setSize (2, numSamples, false, false, true);
    wetBuffer.setSize (2, numSamples, false, false, true);
    sidechainSource.setSize (2, numSamples, false, false, true);
    workBuffer.setSize (4, numSamples, false, false, true);

    copyDryInput (buffer, mainChannels);
    copyDetectorSource (buffer, mainChannels);

    // The output is added into a silent host buffer, so every channel not
    // written below (further main channels, side-chain channels) returns silent.
    buffer.clear();

    workBuffer.copyFrom (0, 0, dryBuffer, 0, 0, numSamples);
    workBuffer.copyFrom (1, 0, dryBuffer, 1, 0, numSamples);
    workBuffer.copyFrom (2, 0, sidechainSource, 0, 0, numSamples);
    workBuffer.copyFrom (3, 0, sidechainSource, 1, 0, numSamples);

    compressor.updateParameters (parameterValue (Params::ID::threshold), parameterValue (Params::ID::ratio),
                                 parameterValue (Params::ID::attack), parameterValue (Params::ID::release),
                                 parameterValue (Params::ID::knee), isSwitchedOn (Params::ID::digitalOpto),
                                 parameterValue (Params::ID::sidechainHP));

    juce::dsp::AudioBlock<float> workBlock (workBuffer);
    compressor.process (juce::dsp::ProcessContextReplacing<float> (workBlock));

    wetBuffer.copyFrom (0, 0, workBuffer, 0, 0, numSamples);
    wetBuffer.copyFrom (1, 0, workBuffer, 1, 0, numSamples);

    displayHandover.write (dryBuffer, wetBuffer, compressor.getGainBuffer().getReadPointer (0), numSamples,
                           getSampleRate(), getPlayHead());

    writeOutput (buffer, mainChannels);
}

void KestraneAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Input passes through untouched; only output channels without an input are silenced.
    const auto lastChannel = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (auto channel = getTotalNumInputChannels(); channel < lastChannel; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void KestraneAudioProcessor::copyDryInput (const juce::AudioBuffer<float>& buffer, int mainChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto hostChannels = buffer.getNumChannels();

    // A mono main input feeds both dry channels.
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto source = mainChannels == 1 ? 0 : channel;
        if (source < hostChannels)
            dryBuffer.copyFrom (channel, 0, buffer, source, 0, numSamples);
    }

    // Non-finite input must not reach the output, the delta signal or the display.
    for (int channel = 0; channel < 2; ++channel)
        FiniteSamples::replaceNonFinite (dryBuffer.getWritePointer (channel), numSamples);
}

void KestraneAudioProcessor::copyDetectorSource (const juce::AudioBuffer<float>& buffer, int mainChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto hostChannels = buffer.getNumChannels();

    // Channels not copied stay silent; a channel the host buffer lacks is never read.
    const auto copy = [&] (int destination, int source)
    {
        if (source < hostChannels)
            sidechainSource.copyFrom (destination, 0, buffer, source, 0, numSamples);
    };

    const auto internal = [&]
    {
        copy (0, 0);
        if (mainChannels == 2)
            copy (1, 1);
    };

    if (! isSwitchedOn (Params::ID::sidechain))
    {
        internal();
    }
    else if (mainChannels == 1)
    {
        // The first side-chain channel follows the mono main channel. Without
        // a side-chain bus there is none, and the detector hears the main
        // input as it does with the side-chain switched off.
        if (hostChannels > 1)
        {
            copy (0, 1);
            copy (1, 1);
        }
        else
        {
            internal();
        }
    }
    else if (hostChannels == 4)
    {
        copy (0, 2);
        copy (1, 3);
    }
    else if (hostChannels == 2)
    {
        // No side-chain channels reached the buffer: the detector hears the main input.
        copy (0, 0);
        copy (1, 1);
    }
}

void KestraneAudioProcessor::writeOutput (juce::AudioBuffer<float>& buffer, int mainChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto outputChannels = std::min ({ mainChannels, 2, buffer.getNumChannels() });

    if (parameterValue (Params::ID::delta) > 0.5f)
    {
        // Compressed minus dry: the removed part of the signal, negated. The
        // make-up ramp waits for the next non-delta block.
        for (int channel = 0; channel < outputChannels; ++channel)
        {
            juce::FloatVectorOperations::subtract (wetBuffer.getWritePointer (channel),
                                                   dryBuffer.getReadPointer (channel), numSamples);
            buffer.addFrom (channel, 0, wetBuffer, channel, 0, numSamples);
        }
        return;
    }

    const auto makeupDb = parameterValue (Params::ID::makeupGain);
    makeupGainTarget = makeupDb > -100.0f ? std::pow (10.0f, 0.05f * makeupDb) : 0.0f;

    // Sample i gets previous + i * step, so the target itself is first used
    // at the first sample of the next block.
    if (numSamples > 0)
    {
        const auto start = previousMakeupGain;
        const auto step = (makeupGainTarget - previousMakeupGain) / static_cast<float> (numSamples);
        auto* left = wetBuffer.getWritePointer (0);
        auto* right = wetBuffer.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto gain = start + static_cast<float> (i) * step;
            left[i] *= gain;
            right[i] *= gain;
        }
    }

    previousMakeupGain = makeupGainTarget;

    for (int channel = 0; channel < outputChannels; ++channel)
    {
        // Make-up gain can take a sample near the float limit beyond it.
        FiniteSamples::replaceNonFinite (wetBuffer.getWritePointer (channel), numSamples);
        buffer.addFrom (channel, 0, wetBuffer, channel, 0, numSamples);
    }
}

//==============================================================================
double KestraneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KestraneAudioProcessor::acceptsMidi() const { return false; }
bool KestraneAudioProcessor::producesMidi() const { return false; }
bool KestraneAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* KestraneAudioProcessor::createEditor() { return new KestraneAudioProcessorEditor (*this); }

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
    auto xml = StateRestore::readBlob (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    editorWidth = StateRestore::readStoredSize (tree.getProperty (widthStateId));
    editorHeight = StateRestore::readStoredSize (tree.getProperty (heightStateId));
    ParameterState::replace (apvts, tree);
}

//==============================================================================
bool KestraneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainIn =
        layouts.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.getMainInputChannelSet();
    const auto mainOut =
        layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.getMainOutputChannelSet();

    return mainIn == mainOut && ! mainIn.isDisabled();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new KestraneAudioProcessor(); }
