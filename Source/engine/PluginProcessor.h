#pragma once

#include "Params.h"
#include "engine/dsp/BlockRouting.h"
#include "engine/dsp/Compressor.h"
#include "engine/handover/DisplayHandover.h"
#include "engine/state/StateKeys.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The processor the host drives: buses, parameters, state and the audio path. */
class KestraneAudioProcessor : public juce::AudioProcessor
{
public:
    KestraneAudioProcessor();
    ~KestraneAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;

    /** Display switches shared with the editor; lives as long as the processor, never saved. */
    juce::ValueTree guiState{ "GUI" };

    const juce::Identifier widthStateId{ StateKeys::widthState };
    const juce::Identifier heightStateId{ StateKeys::heightState };

    /** Stored editor size in pixels; 0 means none stored. The editor writes it
        on the message thread, and hosts may save the state on another, so each
        is an atomic of its own (a save that overlaps a resize may pair one
        resize's width with the previous height).
    */
    std::atomic<int> editorWidth{ 0 };
    std::atomic<int> editorHeight{ 0 };

    //==============================================================================
    // Display hand-over: written by processBlock on the audio thread, read by
    // the display on the message thread, with no lock between the two.

    using WaveformData = DisplayHandover::WaveformData;

    /** Input level, output level and gain at 21050 samples per second. */
    WaveformData waveformData;

    /** The single-writer, single-reader index pair over waveformData. */
    juce::AbstractFifo waveformFifo{ 1 };

    /** Display samples written and not yet taken: the writer adds, the reader subtracts. */
    std::atomic<int> pendingDisplaySamples{ 0 };

    /** A beat, respectively a bar, began since the reader last cleared the flag. */
    std::atomic<bool> beatCrossed{ false };
    std::atomic<bool> barCrossed{ false };

    /** Keeps a preparation on a host thread from resizing the hand-over under
        a read. The display holds it with a try-lock around each read and skips
        that read when it is taken; prepareToPlay holds it while it resizes.
        The audio thread never touches it.
    */
    juce::SpinLock waveformPreparationLock;

    //==============================================================================
    /** The detector and gain computer; audio thread only. */
    const Compressor& getCompressor() const noexcept { return compressor; }

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    float parameterValue (Params::ID id) const noexcept;
    bool isSwitchedOn (Params::ID id) const noexcept;

    Compressor::Settings compressorSettings() const noexcept;

    /** Each parameter's atomic plain value, indexed by Params::ID. */
    std::array<std::atomic<float>*, Params::numParameters> rawParameterValues{};

    Compressor compressor;

    // Work buffers of a block, sized to the maximum block size in prepareToPlay.
    juce::AudioBuffer<float> dryBuffer;       // the main input, two channels
    juce::AudioBuffer<float> wetBuffer;       // compressed, then the output
    juce::AudioBuffer<float> sidechainSource; // the detector's source, two channels
    juce::AudioBuffer<float> workBuffer;      // dry in 0-1, detector source in 2-3

    DisplayHandover displayHandover{ { waveformData, waveformFifo, pendingDisplaySamples, beatCrossed, barCrossed } };

    // Make-up gain ramp: the linear gain the last non-delta block ramped to, and this block's.
    float previousMakeupGain = 1.0f;
    float makeupGainTarget = 1.0f;

    BlockRouting blockRouting{ { dryBuffer, wetBuffer, sidechainSource, workBuffer, previousMakeupGain,
                                 makeupGainTarget } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestraneAudioProcessor)
};
