/*
 * Draws and drives the parts a dial is built from: a value popup on frosted glass, a slider that
 * reports double-clicks, and a dot that shows the slider's position. The popup blurs a picture of
 * its parent only when updateBlur() is called, and paint() reuses that result, so the owner must
 * call it before each showing. When the text field closes, its text and the Escape flag are held
 * in members just while the base class runs its callbacks.
 */
#include "LargeDialWidgets.h"

#include "LookAndFeel.h"

LargeDialLabel::LargeDialLabel (const juce::String& name, const juce::String& labelText)
    : juce::Label (name, labelText)
{
    // Clicks pass through the popup, its open field included, to the slider beneath.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (true);

    setJustificationType (juce::Justification::centred);
    setFont (BaseLookAndFeel::getFont (400, 20));

    // The label hands these to the text field it opens: white text and a
    // faint white selection, no background and no outline.
    const auto white = BaseLookAndFeel::schemeColour ("White");
    setColour (juce::Label::textColourId, white);
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textWhenEditingColourId, white);
    setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::highlightColourId, white.withAlpha (static_cast<juce::uint8> (0x4c)));
    setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::textColourId, white);
    setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
}

LargeDialLabel::~LargeDialLabel() = default;

void LargeDialLabel::updateBlur()
{
    auto* parent = getParentComponent();
    if (parent == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    // The snapshot is taken in the parent's coordinates; a label wholly outside the parent has
    // nothing to capture and keeps its old backdrop.
    const auto area = getBoundsInParent();
    if (area.getIntersection (parent->getLocalBounds()).isEmpty())
        return;

    // Not clipped to the parent, so the snapshot always covers the label
    // exactly, as the backdrop is drawn at (0, 0).
    const auto takeSnapshot = [&] { return parent->createComponentSnapshot (area, false, 1.0f); };

    juce::Image snapshot;
    if (isBeingEdited())
    {
        // The open field is part of the picture, so its backdrop blurs once more.
        snapshot = takeSnapshot();
    }
    else
    {
        // Hidden for the snapshot, or the popup's own glass and text would be blurred into its
        // next backdrop. An open field rules this out, as hiding the label would take the keyboard
        // focus from it.
        const bool wasVisible = isVisible();
        setVisible (false);
        snapshot = takeSnapshot();
        if (wasVisible)
            setVisible (true);
    }

    if (snapshot.isValid() && snapshot.getWidth() > 0 && snapshot.getHeight() > 0)
        blur.update (snapshot);
}

void LargeDialLabel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    if (blur.hasImage())
    {
        // Restores the clip afterwards, so the rounded glass shape limits the backdrop alone.
        const juce::Graphics::ScopedSaveState state (g);
        juce::Path glass;
        glass.addRoundedRectangle (bounds, cornerSize);
        if (g.reduceClipRegion (glass))
            g.drawImageAt (blur.getImage(), 0, 0);
    }

    g.setColour (BaseLookAndFeel::schemeColour ("Black").withAlpha (static_cast<juce::uint8> (0x80)));
    g.fillRoundedRectangle (bounds, cornerSize);

    juce::Label::paint (g);
}

void LargeDialLabel::editorShown (juce::TextEditor* field)
{
    if (field != nullptr)
    {
        field->setJustification (juce::Justification::centred);
        field->applyFontToAllText (BaseLookAndFeel::getFont (400, 20));
        field->setBorder (juce::BorderSize<int> (0));
        field->setSelectAllWhenFocused (true);
        field->setBounds (field->getBounds().translated (-1, -2));
    }

    juce::Label::editorShown (field);
}

void LargeDialLabel::editorAboutToBeHidden (juce::TextEditor* field)
{
    // The base call runs onEditorHide, where LargeDial reads this text; the label's own text is
    // still the old one then. The setter puts the former value back on return.
    const juce::ScopedValueSetter<juce::String> closing (closingFieldText,
                                                         field != nullptr ? field->getText() : juce::String());
    juce::Label::editorAboutToBeHidden (field);
}

void LargeDialLabel::textEditorEscapeKeyPressed (juce::TextEditor& field)
{
    // The base class puts the label's text back into the field and closes it, which runs
    // editorAboutToBeHidden() inside this call. Without the flag that text would be applied as if
    // typed: 1004 Hz shown as "1.00 kHz" would become 1000 Hz.
    const juce::ScopedValueSetter<bool> closing (closingWithoutTyping, true);
    juce::Label::textEditorEscapeKeyPressed (field);
}

//==============================================================================
EditableSlider::~EditableSlider() = default;

// The base class is not called, so its own double-click reset stays out of the way.
void EditableSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

//==============================================================================
LargeDialIndicator::LargeDialIndicator (juce::Slider& sliderToShow)
    : slider (sliderToShow)
{
}

LargeDialIndicator::~LargeDialIndicator() = default;

void LargeDialIndicator::setDotColour (juce::Colour newColour)
{
    if (colour == newColour)
        return;

    colour = newColour;
    repaint();
}

void LargeDialIndicator::paint (juce::Graphics& g)
{
    // Just inside both ends of the travel, so the dot never sits on the stops.
    constexpr float endInset = 0.12f;
    constexpr float dotSize = 6.0f;

    const auto rotary = slider.getRotaryParameters();
    startAngle = rotary.startAngleRadians + endInset;
    endAngle = rotary.endAngleRadians - endInset;
    // Taken through the slider's own range, so a skewed parameter's dot follows the knob's travel
    // rather than the raw value.
    proportion =
        static_cast<float> (juce::jlimit (0.0, 1.0, slider.getNormalisableRange().convertTo0to1 (slider.getValue())));

    g.setColour (colour);

    // From clockwise-from-twelve to the screen's angle from the x axis.
    const float angle = startAngle + proportion * (endAngle - startAngle) - juce::MathConstants<float>::halfPi;
    const juce::Point<float> centre (static_cast<float> (getWidth()) / 2.0f, static_cast<float> (getHeight()) / 2.0f);
    const float radius = 0.22f * static_cast<float> (juce::jmin (getWidth(), getHeight()));

    // With a travel of 1.2 pi to 2.8 pi, proportion 0.5 gives 2 pi, less half pi: straight up, as
    // y grows downwards. In a 90 x 90 box the radius is 19.8, so the dot's centre is (45, 25.2).
    g.fillEllipse (centre.x + radius * std::cos (angle) - dotSize / 2.0f,
                   centre.y + radius * std::sin (angle) - dotSize / 2.0f, dotSize, dotSize);
}
