#pragma once

#include "CachedBlur.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A dial's value popup: the value text in white on frosted glass (a blurred
    snapshot of what lies beneath it, clipped to a rounded rectangle and
    darkened). The same label opens as the text field for typing a value.

    It takes no clicks; its text field is modal, so a click anywhere closes
    the field and keeps what was typed.
*/
class LargeDialLabel : public juce::Label
{
public:
    LargeDialLabel (const juce::String& name, const juce::String& labelText);
    ~LargeDialLabel() override;

    /** Takes a new snapshot of what lies beneath the label in its parent and
        blurs it for the backdrop. A label without a parent, without an area
        or lying wholly outside its parent keeps the backdrop it has.
    */
    void updateBlur();

    /** True while onEditorHide runs for a field closed with Escape, which
        drops what was typed: the owner then leaves its value alone.
    */
    bool isClosingWithoutTyping() const noexcept { return closingWithoutTyping; }

    /** What the text field holds while onEditorHide runs. The label itself
        may not hold it yet: hideEditor (false) runs onEditorHide before the
        label takes the field's text.
    */
    const juce::String& getClosingFieldText() const noexcept { return closingFieldText; }

    /** The blur that holds the backdrop. */
    const melatonin::CachedBlur& getBlur() const noexcept { return blur; }

    void paint (juce::Graphics&) override;

protected:
    void editorShown (juce::TextEditor*) override;
    void editorAboutToBeHidden (juce::TextEditor*) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

private:
    static constexpr float cornerSize = 7.0f;

    melatonin::CachedBlur blur{ 8 };
    bool closingWithoutTyping = false;
    juce::String closingFieldText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LargeDialLabel)
};

//==============================================================================
/** A dial's rotary slider whose double-click runs its owner's callback
    instead of the slider's own double-click behaviour, so a double-click
    never resets the value.
*/
class EditableSlider : public juce::Slider
{
public:
    EditableSlider() = default;
    ~EditableSlider() override;

    /** Runs on a double-click; nothing happens while it is empty. */
    std::function<void()> onDoubleClick;

    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableSlider)
};

//==============================================================================
/** The small dot on a dial's knob that shows the slider's position: it runs
    along the slider's rotary travel, just inside both ends, on a circle of
    0.22 x the shorter side around the centre.

    It does not listen to the slider: it lies beneath the transparent slider,
    whose repaint after each value change redraws it.
*/
class LargeDialIndicator : public juce::Component
{
public:
    explicit LargeDialIndicator (juce::Slider& sliderToShow);
    ~LargeDialIndicator() override;

    void setDotColour (juce::Colour newColour);
    juce::Colour getDotColour() const noexcept { return colour; }

    void paint (juce::Graphics&) override;

private:
    juce::Slider& slider;
    float startAngle = 0.0f; // radians clockwise from twelve o'clock
    float endAngle = 0.0f;
    float proportion = 0.0f; // the slider's value mapped to 0 ... 1
    juce::Colour colour{ 0xff000000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LargeDialIndicator)
};
