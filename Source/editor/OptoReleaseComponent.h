#pragma once

#include "engine/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The sliding switch of the digital/opto toggle. Its toggle state is the
    choice (on for "Opto"); it draws only its knob, which slides to the
    matching end in four 30 ms steps whenever the button's state changes.
    It has no hover or pressed look. Its timer runs only while the knob is on
    its way (or for the one step that finds it at its end).

    It is marked opaque, as the editor's own buttons are; the track picture
    behind it still shows, since a transformed drawable is never clipped by
    the siblings over it.
*/
class AnimatedToggleSliderPeakRms : public juce::Button, public juce::Timer
{
public:
    AnimatedToggleSliderPeakRms();
    ~AnimatedToggleSliderPeakRms() override;

    /** The knob's place between the left end (0) and the right end (1). */
    float getPosition() const noexcept { return position; }

    /** One step of the slide towards the end the toggle state names. */
    void timerCallback() override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Every change of the button's state (toggle, mouse over, mouse down)
        restarts the slide timer.
    */
    void buttonStateChanged() override;

private:
    float position = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimatedToggleSliderPeakRms)
};

//==============================================================================
/** The digital/opto toggle: the sliding switch over a picture of its track,
    bound to "digital_opto". Host changes reach the switch through its
    attachment, on the message thread.
*/
class OptoReleaseComponent : public juce::Component
{
public:
    OptoReleaseComponent (KestraneAudioProcessor&, juce::ValueTree guiState);
    ~OptoReleaseComponent() override;

    /** The switch and the track picture both fill the component. */
    void resized() override;

private:
    juce::AudioProcessorValueTreeState& apvts;
    AnimatedToggleSliderPeakRms toggle;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> toggleAttachment;
    juce::DrawableImage trackDrawable;
    juce::Image trackImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptoReleaseComponent)
};
