/*
 * Turns a two-state parameter into a sliding knob over a track picture. A click or a host change
 * alters the toggle state, which starts a timer; each tick moves a 0 to 1 position towards the
 * matching end and repaints, and painting turns that position into the knob's rectangle.
 */
#include "OptoReleaseComponent.h"

#include <BinaryData.h>

namespace
{
constexpr int slideInterval = 30; // milliseconds per step
// From 0 the knob passes 0.3, 0.6 and 0.9; the fourth step would give 1.2 and is clamped to 1.
constexpr float slideStep = 0.3f; // of the whole travel, per step
constexpr float knobCorner = 5.0f;
const juce::Colour knobTop{ 0xffe2e2e2 };
const juce::Colour knobBottom{ 0xffb4b4b4 };
} // namespace

//==============================================================================
AnimatedToggleSliderPeakRms::AnimatedToggleSliderPeakRms()
    : juce::Button ({})
{
    setClickingTogglesState (true);
    setOpaque (true);
}

AnimatedToggleSliderPeakRms::~AnimatedToggleSliderPeakRms() = default;

// The position is not reset, so a toggle in mid-slide turns the knob back from where it is.
void AnimatedToggleSliderPeakRms::buttonStateChanged() { startTimer (slideInterval); }

void AnimatedToggleSliderPeakRms::timerCallback()
{
    const float step = getToggleState() ? slideStep : -slideStep;
    position = juce::jlimit (0.0f, 1.0f, position + step);

    // The clamp lands exactly on an end, where the slide stops.
    if (juce::exactlyEqual (position, 0.0f) || juce::exactlyEqual (position, 1.0f))
        stopTimer();

    repaint();
}

void AnimatedToggleSliderPeakRms::paintButton (juce::Graphics& g, bool, bool)
{
    const float w = juce::jmax (0.0f, static_cast<float> (getWidth()) - 4.0f);
    const float h = juce::jmax (0.0f, static_cast<float> (getHeight()) - 4.0f);

    // A switch 12 units high or less has no room for a knob.
    const float knobHeight = h - 8.0f;
    if (knobHeight <= 0.0f)
        return;

    const float knobWidth = 1.25f * knobHeight;
    // At 39 x 24 units, w is 35 and the knob 15 x 12, so its centre runs from 13.5 to 25.5,
    // leaving 6 units free at either end.
    const float centreX = (w - knobWidth - 8.0f) * position + 6.0f + knobWidth / 2.0f;
    const float centreY = h / 2.0f + 1.0f;
    const auto knob = juce::Rectangle<float> (knobWidth, knobHeight).withCentre ({ centreX, centreY });

    g.setGradientFill (juce::ColourGradient::vertical (knobTop, knob.getY(), knobBottom, knob.getBottom()));
    g.fillRoundedRectangle (knob, knobCorner);
}

//==============================================================================
OptoReleaseComponent::OptoReleaseComponent (KestraneAudioProcessor& processor, juce::ValueTree)
    : apvts (processor.apvts)
    , trackImage (juce::ImageCache::getFromMemory (BinaryData::ToggleTrack_png, BinaryData::ToggleTrack_pngSize))
{
    trackDrawable.setImage (trackImage);
    addAndMakeVisible (trackDrawable);

    // Attaching copies the parameter's current value into the switch, so if that is on, the knob
    // starts at the left and slides across.
    toggleAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        apvts, Params::idOf (Params::ID::digitalOpto), toggle);
    addAndMakeVisible (toggle);
    trackDrawable.toBack(); // the knob is always drawn over the track
}

OptoReleaseComponent::~OptoReleaseComponent() = default;

void OptoReleaseComponent::resized()
{
    toggle.setBounds (getLocalBounds());
    // Stretched to the component, aspect ratio not kept.
    trackDrawable.setBoundingBox (getLocalBounds().toFloat());
}
