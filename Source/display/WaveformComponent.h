#pragma once

#include "CompressionVisualiser.h"
#include "DisplayRegion.h"
#include "editor/LookAndFeel.h"
#include "engine/PluginProcessor.h"

#include <array>
#include <memory>
#include <vector>

/** The editor's waveform display: the visualiser, five small buttons along
    the top ("-" and "+" zoom, "||" pause, "Beats" and "Bars" lines on or off)
    and nine decibel labels beside the visualiser, each on its grid line.

    Every 8 ms it drains the processor's display hand-over into a 16-second
    history ring and, unless paused, into the DisplayRegion of the current zoom
    speed; each completed region scrolls the picture by one column. A zoom
    change or a resize redraws the whole width from the history at once.

    It follows "threshold" (the marker's level) and the "GUI" tree's
    "ThresholdHover", "ShowBeats" and "ShowBars". The beat and bar switches
    live in that tree, so they survive reopening the editor; zoom and pause do
    not: a new display starts at 16 seconds and running.
*/
class WaveformComponent : public juce::Component,
                          private juce::Timer,
                          private juce::AudioProcessorValueTreeState::Listener,
                          private juce::ValueTree::Listener
{
public:
    WaveformComponent (KestraneAudioProcessor& processor, juce::ValueTree& guiState);
    ~WaveformComponent() override;

    void resized() override;

    /** Draws the text of the "Beats" and "Bars" buttons: full strength when
        on, half transparent when off, with no background or outline.
    */
    class LightTextButtonLookAndFeel : public BaseLookAndFeel
    {
    public:
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;
    };

private:
    friend struct WaveformComponentProbe; // tests look at the reader's state

    /** The 8 ms reader. */
    void timerCallback() override;

    /** Copies a run of the hand-over's samples into the history and, unless paused, the current region. */
    void takeSamples (const std::array<const float*, 3>& signals, int start, int numSamples);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Moves to another zoom speed; nothing happens beyond the slowest or fastest. */
    void changeSpeed (int newSpeedIndex);
    void togglePause();

    /** A button whose name and text are the given text; a switch (with the
        "GUI" tree property it shows) toggles on click.
    */
    std::unique_ptr<juce::TextButton> makeButton (const juce::String& text,
                                                  const juce::Identifier* switchProperty = nullptr);

    KestraneAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& apvts;
    juce::ValueTree guiState;

    CompressionVisualiser visualiser;

    std::array<std::unique_ptr<juce::Label>, 5> upperLabels;
    std::array<std::unique_ptr<juce::Label>, 4> lowerLabels;

    /** Depth of grid level k below the visualiser's top, as a fraction of half its height. */
    std::array<float, 5> gridPositions{};

    std::unique_ptr<juce::TextButton> zoomInButton, zoomOutButton, pauseButton, beatsButton, barsButton;

    // Declared after the buttons, so it goes first: the destructor detaches it.
    LightTextButtonLookAndFeel lightTextLookAndFeel;

    bool paused = false;
    const juce::Colour textColour{ 0xffa0a0a0 };
    const juce::String thresholdParameterId{ Params::idOf (Params::ID::threshold) };
    int lastWidth = 0;

    // Per zoom speed: 0 is 4 s across the display, 1 is 8 s, 2 is 16 s.
    static constexpr std::array<int, 3> spanSecondsBySpeed{ 4, 8, 16 };
    static constexpr std::array<int, 3> interpolationStepBySpeed{ 8, 4, 2 };
    std::array<DisplayRegion, 3> regions;
    int currentSpeedIndex = 2;
    int regionFill = 0; // samples already in the current region

    /** The labels' texts, one per level of CompressionVisualiser::gridDecibels. */
    const std::vector<juce::String> labelTexts{ "0dB", "-3dB", "-6dB", "-12dB", "-36dB" };

    /** The longest span exactly, so a rebuild at any speed finds its samples. */
    static constexpr int historyLength =
        spanSecondsBySpeed.back() * static_cast<int> (DisplayHandover::displaySampleRate);

    /** Input level, output level and gain; the next sample goes to historyWriteIndex. */
    juce::AudioBuffer<float> historyBuffer{ 3, historyLength };
    int historyWriteIndex = 0;

    // Boundaries latched for the region being filled.
    bool barPending = false;
    bool beatPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformComponent)
};
