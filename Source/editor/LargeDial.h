#pragma once

#include "LargeDialWidgets.h"
#include "engine/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

/** The large rotary control of one continuous parameter.

    A stack of children that draws nothing itself; back to front: the knob
    art, the title, the scale labels, the position dot, an invisible rotary
    slider over the whole dial bound to the parameter, and the value popup.

    Dragging changes the parameter and shows the popup; moving onto the dial
    shows the popup for a second; a double-click opens the popup as a text
    field whose number is applied as one change gesture. Hovering the
    threshold dial sets "ThresholdHover" in the "GUI" tree.
*/
class LargeDial : public juce::Component, public juce::MultiTimer
{
public:
    /** The dial of an existing parameter of the processor; guiState is a
        handle of the processor's "GUI" tree.
    */
    LargeDial (KestraneAudioProcessor& processor, juce::ValueTree guiState, juce::Identifier parameterId);
    ~LargeDial() override;

    /** Scale positions (0 = start of travel, 1 = end) with their texts. The
        owner may replace them, then calls setupScaleLabels() and resized().
    */
    std::vector<std::pair<float, juce::String>> scaleTicks;

    /** Rebuilds the scale labels from scaleTicks. They become children of the
        dial's parent when it has one, so longer texts are not clipped by the
        dial's box, otherwise of the dial.
    */
    void setupScaleLabels();

    /** Disables or enables the dial: a disabled dial ignores drags and
        double-clicks and shows its dot, scale and (dark) title dimmed, but
        still shows its popup on hover. The current state changes nothing.
    */
    void setDisabled (bool shouldBeDisabled);
    bool isDisabled() const noexcept { return disabled; }

    /** Switches to the dark art and the dark colours, for good. The colours
        apply from the next resized().
    */
    void setUseBlackWaveformBackground();

    /** The value a text typed into the popup sets on a parameter with the
        given id and range, in the parameter's unit: the leading number,
        read as milliseconds on "attack" and "release" and as kilohertz when
        a "k" follows it on "sidechain_hp", clamped into the range. Nothing
        when the text does not start with a number.
    */
    static std::optional<float> valueFromTypedText (const juce::String& parameterId, const juce::String& text,
                                                    const juce::NormalisableRange<float>& range);

    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void timerCallback (int timerID) override;

    /** The popup's timer: 1000 ms after showing, 100 ms while a field is open. */
    static constexpr int popupTimerId = 1;

private:
    /** Shows the popup with the parameter's current value text, on a fresh
        backdrop, for a second; openEditor also opens the text field.
    */
    void showValue (bool openEditor);

    /** Applies what the text field held when it closed. */
    void applyTypedValue();

    juce::Colour dimmedIfDisabled (juce::Colour colour) const;

    juce::Colour titleColour;
    juce::AudioProcessorValueTreeState& apvts;
    juce::ValueTree guiState;

    // The art is four pixels per unit: 504 x 652 pixels in a 126 x 163 box
    // that reaches 2 units above and 25 units below the dial (its shadow).
    juce::DrawableImage knobImage;
    juce::Image knobArt;
    juce::Image knobArtBlackBackground;
    const juce::Rectangle<float> imageBounds{ 1.0f, -2.0f, 126.0f, 163.0f };

    juce::String parameterId;
    juce::Label titleLabel{ "LargeDialLabel" };
    const juce::Rectangle<int> titleBounds{ -2, 80, 128, 83 };

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
    EditableSlider slider;
    const juce::Rectangle<int> sliderBounds{ 18, 17, 90, 90 }; // the knob face; the scale turns around its centre
    LargeDialIndicator indicator{ slider };

    std::vector<std::unique_ptr<juce::Label>> scaleLabels;
    bool disabled = false;

    LargeDialLabel valueLabel;
    const juce::Rectangle<int> valueLabelBounds{ 30, 67, 66, 32 };

    juce::StringArray thresholdHoverIds;
    bool useBlackWaveformBackground = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LargeDial)
};
