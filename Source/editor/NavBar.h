#pragma once

#include "engine/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

/** A text button of the navigation bar: a rounded outline with its text in
    it, dark and Bold while on, light and Regular while off. It toggles on
    each click and has no hover or pressed look. Like all of the editor's own
    buttons it is marked opaque; the panel's artwork behind it still shows, as
    that is a transformed drawable, which siblings never clip.
*/
class NavBarTextButton : public juce::TextButton
{
public:
    /** The name is also the button's text. */
    NavBarTextButton (const juce::String& name, const juce::String& tooltip);
    ~NavBarTextButton() override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const juce::Colour onColour;
    const juce::Colour offColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavBarTextButton)
};

//==============================================================================
/** The plug-in's own bypass switch: a rounded outline holding a power symbol
    and "ACTIVE" (toggle state off, audio is processed) or "BYPASS" (on). It
    draws itself from its two images, toggles on each click and has no hover
    or pressed look. Marked opaque like the text buttons.
*/
class PowerToggleButton : public juce::DrawableButton
{
public:
    PowerToggleButton();
    ~PowerToggleButton() override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    /** Draws images[index] centred in the area, reduced to fit but never enlarged. */
    void drawSymbol (juce::Graphics&, size_t index, juce::Rectangle<float> iconArea) const;

    // Indexed by the toggle state: 0 active (the accent colour), 1 bypassed (grey).
    const std::array<juce::Image, 2> images;
    const juce::Colour offColour;
    const juce::Colour onColour;

    // Each image at half, a quarter, ... of its size, for drawing it small.
    const std::array<std::vector<juce::Image>, 2> reductions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerToggleButton)
};

//==============================================================================
/** The strip of switches at the top of the editor, left to right: the bypass
    switch ("internal_bypass"), "DELTA" with its "SOLO" button ("delta"), and
    "SIDECHAIN" with "INTERNAL" and "EXTERNAL", which choose the detector's
    source ("sidechain") and behave as a pair of radio buttons.

    The bar paints nothing itself; the panel's artwork shows between its
    children. Host changes of "sidechain" reach the pair on the message thread.
*/
class NavBar : public juce::Component, private juce::AudioProcessorValueTreeState::Listener
{
public:
    NavBar (KestraneAudioProcessor&, juce::ValueTree& guiState, juce::AudioProcessorValueTreeState&);
    ~NavBar() override;

    /** Lays the children out in one row, 28 units high and vertically centred. */
    void resized() override;

private:
    /** Listens to "sidechain" only. May be called on any thread; the work is
        posted to the message thread.
    */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Sets "sidechain" to target (0 internal, 1 external) in one gesture. */
    void selectSidechainSource (float target);

    /** Lights "INTERNAL" or "EXTERNAL" from the parameter's current value. */
    void showSidechainSource();

    juce::AudioProcessorValueTreeState& apvts;

    juce::Label deltaLabel{ "DELTA", "DELTA" };
    NavBarTextButton soloButton{ "SOLO", "SOLO" };
    juce::Label sidechainLabel{ "Sidechain", "SIDECHAIN" };
    NavBarTextButton internalButton{ "INTERNAL", "INTERNAL" };
    NavBarTextButton externalButton{ "EXTERNAL", "EXTERNAL" };
    PowerToggleButton powerButton;

    // Declared after the buttons they bind, so they go first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> deltaAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    const int labelFontSize = 16;
    const std::array<NavBarTextButton*, 3> navButtons{ &soloButton, &internalButton, &externalButton };
    const std::array<juce::Label*, 2> navLabels{ &deltaLabel, &sidechainLabel };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavBar)
};
