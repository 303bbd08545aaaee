#pragma once

#include "DesignSpace.h"
#include "LookAndFeel.h"
#include "MainPanel.h"
#include "engine/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's window: owns the look-and-feel and the main panel, keeps the
    window within its size limits and aspect ratio, scales the panel from its
    design space to the window's width, and stores every new size in the
    processor.
*/
class KestraneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    /** Window limits; the largest window is twice the design space. */
    static constexpr int minimumWidth = 865;
    static constexpr int minimumHeight = 479;
    static constexpr int maximumWidth = 2 * DesignSpace::width;
    static constexpr int maximumHeight = 2 * DesignSpace::height;

    /** Opening size when the processor holds no stored size. */
    static constexpr int defaultWidth = 1125;
    static constexpr int defaultHeight = 622;

    explicit KestraneAudioProcessorEditor (KestraneAudioProcessor&);
    ~KestraneAudioProcessorEditor() override;

    void resized() override;

private:
    KestraneAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& apvts;
    juce::ValueTree guiState;
    BaseLookAndFeel baseLookAndFeel;
    MainPanel mainPanel;
    juce::ComponentBoundsConstrainer sizeConstrainer;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestraneAudioProcessorEditor)
};
