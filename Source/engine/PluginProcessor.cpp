/*
 * Connects the host to the compressor: it creates the parameters from the table in Params,
 * processes audio blocks, and saves and restores the state. Pointers to the raw parameter values
 * are fetched once at construction and read during processing. Unless the internal bypass is on, a
 * block passes through input routing, compression, the hand-over to the display and output
 * routing, in that order. prepareToPlay has to come before the first block. The editor size is
 * held beside the parameter tree and travels with the saved state.
 */
#include "PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "engine/state/ParameterState.h"
#include "engine/state/StateRestore.h"

//==============================================================================
KestraneAudioProcessor::KestraneAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, &undoManager, StateKeys::parameters, createParameterLayout())
{
    // The enum runs from 0 without gaps, so each key is also the array index. Keeping the pointers
    // spares the audio thread a look-up by text in every block.
    for (const auto& [id, param] : Params::AllParameters)
        rawParameterValues[static_cast<size_t> (id)] = apvts.getRawParameterValue (param.id.getParamID());
}

KestraneAudioProcessor::~KestraneAudioProcessor() = default;

// Runs while apvts is still being constructed, so it works from the static table alone.
juce::AudioProcessorValueTreeState::ParameterLayout KestraneAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The map iterates in enum order, which fixes the order of the host's parameters. Bool and
    // choice records have a null range, so they must be handled before the float branch
    // dereferences it.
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
    // A negative size would become huge in the cast to uint32 below: -1 would turn into
    // 4294967295.
    const auto maximumBlockSize = std::max (0, maximumExpectedSamplesPerBlock);
    const juce::dsp::ProcessSpec spec{ sampleRate, static_cast<juce::uint32> (maximumBlockSize), 2 };

    {
        // The display may be reading on the message thread while a host prepares elsewhere.
        const juce::SpinLock::ScopedLockType lock (waveformPreparationLock);
        displayHandover.prepare (sampleRate, maximumBlockSize);
    }

    blockRouting.prepare (maximumBlockSize);
    compressor.prepare (spec);
}

void KestraneAudioProcessor::releaseResources() {}

//==============================================================================
float KestraneAudioProcessor::parameterValue (Params::ID id) const noexcept
{
    // The stored value is in the parameter's own units, such as dB or seconds, not a 0 to 1
    // proportion.
    return rawParameterValues[static_cast<size_t> (id)]->load();
}

bool KestraneAudioProcessor::isSwitchedOn (Params::ID id) const noexcept
{
    return static_cast<int> (parameterValue (id)) == 1;
}

Compressor::Settings KestraneAudioProcessor::compressorSettings() const noexcept
{
    // Each field is a separate atomic read, so a change arriving meanwhile may reach only some
    // fields in this block. Makeup gain and delta are left out because routeOutput takes them. The
    // designated initialisers have to follow the field order of Settings.
    return { .thresholdDb = parameterValue (Params::ID::threshold),
             .ratio = parameterValue (Params::ID::ratio),
             .attackSeconds = parameterValue (Params::ID::attack),
             .releaseSeconds = parameterValue (Params::ID::release),
             .kneeDb = parameterValue (Params::ID::knee),
             .optoSelected = Params::selectsOpto (parameterValue (Params::ID::digitalOpto)),
             .sidechainHighPassHz = parameterValue (Params::ID::sidechainHP) };
}

void KestraneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Treats denormal numbers as zero until the function returns, since decaying filter memories
    // could otherwise slow the arithmetic down.
    juce::ScopedNoDenormals noDenormals;

    if (isSwitchedOn (Params::ID::internalBypass))
    {
        // A bypassed block reaches neither the compressor nor the display hand-over, so neither
        // advances meanwhile.
        processBlockBypassed (buffer, midiMessages);
        return;
    }

    // The buffer holds the main input's channels first and the sidechain's after them; this count
    // marks the boundary.
    const auto mainChannels = getMainBusNumInputChannels();

    blockRouting.routeInput (buffer, mainChannels, isSwitchedOn (Params::ID::sidechain));

    compressor.updateParameters (compressorSettings());
    blockRouting.compress (compressor);

    // Comes before routeOutput, which takes the makeup gain and the delta switch, so the display
    // gets the signals ahead of that stage. The play head's position may be queried only inside
    // this callback.
    displayHandover.write (dryBuffer, wetBuffer, compressor.getGainBuffer().getReadPointer (0), buffer.getNumSamples(),
                           getSampleRate(), getPlayHead());

    const bool delta = parameterValue (Params::ID::delta) > 0.5f;
    blockRouting.routeOutput (buffer, mainChannels, delta, parameterValue (Params::ID::makeupGain));
}

void KestraneAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Input passes through untouched; only output channels without an input are silenced.
    const auto lastChannel = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());

    // With a stereo main input and a stereo sidechain there are 4 inputs and 2 outputs, so the
    // loop starts at 4 and clears nothing.
    for (auto channel = getTotalNumInputChannels(); channel < lastChannel; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

//==============================================================================
double KestraneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KestraneAudioProcessor::acceptsMidi() const { return false; }
bool KestraneAudioProcessor::producesMidi() const { return false; }
bool KestraneAudioProcessor::isMidiEffect() const { return false; }

// The caller takes ownership of the new editor.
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
    state.setProperty (widthStateId, editorWidth.load(), nullptr);
    state.setProperty (heightStateId, editorHeight.load(), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void KestraneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = StateRestore::readBlob (data, sizeInBytes);
    // Unreadable data or a different root tag ends here, before anything has changed, so the
    // current parameters and editor size remain.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    editorWidth.store (StateRestore::readStoredSize (tree.getProperty (widthStateId)));
    editorHeight.store (StateRestore::readStoredSize (tree.getProperty (heightStateId)));
    ParameterState::replace (apvts, tree);
}

//==============================================================================
bool KestraneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainIn =
        layouts.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.getMainInputChannelSet();
    const auto mainOut =
        layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.getMainOutputChannelSet();

    // Mono to mono and stereo to stereo pass, mono to stereo does not. The sidechain is not
    // examined, so a host may leave it disabled.
    return mainIn == mainOut && ! mainIn.isDisabled();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new KestraneAudioProcessor(); }
