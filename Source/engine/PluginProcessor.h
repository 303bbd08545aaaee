#pragma once

#include "Params.h"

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
    using juce::AudioProcessor::processBlock;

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

    const juce::Identifier widthStateId{ "widthState" };
    const juce::Identifier heightStateId{ "heightState" };

    /** Stored editor size in pixels; 0 means none stored. Message thread only. */
    int editorWidth = 0;
    int editorHeight = 0;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Each parameter's atomic plain value, indexed by Params::ID. */
    std::array<std::atomic<float>*, Params::numParameters> rawParameterValues{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestraneAudioProcessor)
};
