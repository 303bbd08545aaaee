#include "LargeDial.h"

#include "LookAndFeel.h"
#include "Util.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
// The scale turns around the centre of the knob face (sliderBounds).
const juce::Point<float> scaleCentre{ 63.0f, 62.0f };

constexpr int scaleLabelSize = 45;

/** Where the scale label at an index sits around the centre: its distance,
    the offset of its box's corner from that point, and its justification.
    The two labels level with the knob's middle sit closer in and end or
    start at their point, so longer texts run away from the knob.
*/
struct ScaleLabelPlace
{
    float radius;
    juce::Point<float> offset;
    juce::Justification justification;
};

ScaleLabelPlace scaleLabelPlace (size_t index)
{
    switch (index)
    {
        case 1:
            return { 45.0f, { -45.0f, -26.0f }, juce::Justification::centredRight };
        case 4:
            return { 45.0f, { 1.0f, -26.0f }, juce::Justification::centredLeft };
        default:
            return { 58.0f, { -22.0f, -22.0f }, juce::Justification::centred };
    }
}

/** The end of the number at the start of text (after any leading spaces),
    or -1 when it does not start with one: an optional sign, digits with an
    optional decimal point (at least one digit), and an optional exponent.
*/
int endOfLeadingNumber (const juce::String& text)
{
    const auto length = text.length();
    int i = 0;
    while (i < length && juce::CharacterFunctions::isWhitespace (text[i]))
        ++i;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        ++i;

    int digits = 0;
    while (i < length && juce::CharacterFunctions::isDigit (text[i]))
        ++i, ++digits;
    if (i < length && text[i] == '.')
        ++i;
    while (i < length && juce::CharacterFunctions::isDigit (text[i]))
        ++i, ++digits;
    if (digits == 0)
        return -1;

    if (i < length && (text[i] == 'e' || text[i] == 'E'))
    {
        int j = i + 1;
        if (j < length && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < length && juce::CharacterFunctions::isDigit (text[j]))
        {
            while (j < length && juce::CharacterFunctions::isDigit (text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}
} // namespace

//==============================================================================
LargeDial::LargeDial (KestraneAudioProcessor& processor, juce::ValueTree state, juce::Identifier id)
    : titleColour (BaseLookAndFeel::schemeColour ("Gray2"))
    , apvts (processor.apvts)
    , guiState (std::move (state))
    , knobArt (juce::ImageCache::getFromMemory (BinaryData::KnobLight_png, BinaryData::KnobLight_pngSize))
    , knobArtBlackBackground (juce::ImageCache::getFromMemory (BinaryData::KnobDark_png, BinaryData::KnobDark_pngSize))
    , parameterId (id.toString())
    , valueLabel ("LargeDialLabel", parameterId)
    , thresholdHoverIds (Params::idOf (Params::ID::threshold))
{
    knobImage.setImage (knobArt);
    indicator.setDotColour (BaseLookAndFeel::schemeColour ("Black"));
    addAndMakeVisible (knobImage);

    if (auto* param = apvts.getParameter (parameterId))
        titleLabel.setText (param->name, juce::dontSendNotification);
    titleLabel.setFont (BaseLookAndFeel::getFont (500, 23));
    titleLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);

    addChildComponent (valueLabel);

    sliderAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, parameterId, slider);

    // The travel stays at the slider's default, 1.2 pi to 2.8 pi clockwise
    // from twelve o'clock, stopping at both ends.
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    slider.onDoubleClick = [this]
    {
        if (! disabled)
            showValue (true);
    };
    valueLabel.onEditorHide = [this] { applyTypedValue(); };
    slider.onValueChange = [this]
    {
        // Only the user's own drags show the popup, not host or preset changes.
        if (slider.isMouseButtonDown (false))
            showValue (false);
    };
    addAndMakeVisible (slider);

    for (const float position : { 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f })
        scaleTicks.emplace_back (position, ".");
    setupScaleLabels();
    resized();

    addAndMakeVisible (indicator);

    slider.toFront (false);
    valueLabel.toFront (false);

    // Enter and exit of any child reach mouseEnter and mouseExit too; while
    // the dial is enabled the slider covers all of it.
    addMouseListener (this, true);
    setInterceptsMouseClicks (true, true);
}

LargeDial::~LargeDial()
{
    removeMouseListener (this);
    sliderAttachment.reset();
}

//==============================================================================
void LargeDial::setupScaleLabels()
{
    for (auto& label : scaleLabels)
        if (auto* holder = label->getParentComponent())
            holder->removeChildComponent (label.get());
    scaleLabels.clear();

    auto* holder = getParentComponent() != nullptr ? getParentComponent() : this;
    for (const auto& tick : scaleTicks)
    {
        auto label = std::make_unique<juce::Label>();
        label->setText (tick.second, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centred);
        label->setFont (BaseLookAndFeel::getFont (400, 12));
        label->setColour (juce::Label::textColourId, BaseLookAndFeel::schemeColour ("Black"));
        label->setInterceptsMouseClicks (false, false);
        holder->addAndMakeVisible (*label);
        scaleLabels.push_back (std::move (label));
    }
}

void LargeDial::setDisabled (bool shouldBeDisabled)
{
    if (shouldBeDisabled == disabled)
        return;

    disabled = shouldBeDisabled;
    for (auto& label : scaleLabels)
        label->setColour (juce::Label::textColourId, dimmedIfDisabled (BaseLookAndFeel::schemeColour ("Black")));

    resized();
    repaint();
}

void LargeDial::setUseBlackWaveformBackground()
{
    knobImage.setImage (knobArtBlackBackground);
    useBlackWaveformBackground = true;
    indicator.setDotColour (BaseLookAndFeel::schemeColour ("Gray10"));
}

juce::Colour LargeDial::dimmedIfDisabled (juce::Colour colour) const
{
    return disabled ? colour.withAlpha (static_cast<juce::uint8> (0x4c)) : colour;
}

//==============================================================================
void LargeDial::resized()
{
    slider.setBounds (getLocalBounds());
    slider.setEnabled (! disabled);
    slider.setInterceptsMouseClicks (! disabled, ! disabled);

    indicator.setBounds (sliderBounds);
    indicator.setVisible (true);

    if (useBlackWaveformBackground)
    {
        indicator.setDotColour (dimmedIfDisabled (BaseLookAndFeel::schemeColour ("Gray10")));
        titleLabel.setColour (juce::Label::textColourId, dimmedIfDisabled (titleColour));
    }
    else
    {
        // The title keeps the look-and-feel's label colour.
        indicator.setDotColour (dimmedIfDisabled (BaseLookAndFeel::schemeColour ("Black")));
    }

    knobImage.setBoundingBox (imageBounds);
    titleLabel.setBounds (titleBounds);
    valueLabel.setBounds (valueLabelBounds);

    if (scaleLabels.empty())
        return;

    // Each label is placed in the coordinates of the component that holds it:
    // the dial, or the dial's parent (where the owner's own texts live).
    const auto positionInParent = getPosition().toFloat();
    const auto labelCount = juce::jmin (scaleLabels.size(), scaleTicks.size());
    for (size_t i = 0; i < labelCount; ++i)
    {
        auto& label = *scaleLabels[i];
        label.setVisible (true);

        const auto centre = label.getParentComponent() == this ? scaleCentre : scaleCentre + positionInParent;
        const float angle = scaleTicks[i].first * 4.6495571f + 2.3876104f; // 1.48 pi of travel from 0.76 pi
        const auto place = scaleLabelPlace (i);
        const auto corner =
            centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * place.radius + place.offset;

        label.setBounds (static_cast<int> (corner.x), static_cast<int> (corner.y), scaleLabelSize, scaleLabelSize);
        label.setFont (BaseLookAndFeel::getFont (400, 14));
        label.setJustificationType (place.justification);
        label.setColour (juce::Label::textColourId, dimmedIfDisabled (BaseLookAndFeel::schemeColour ("Black")));
    }
}

//==============================================================================
void LargeDial::showValue (bool openEditor)
{
    auto* param = apvts.getParameter (parameterId);
    if (param == nullptr)
        return;

    const auto text = param->getCurrentValueAsText();
    valueLabel.updateBlur(); // of what lies beneath, before the text changes
    valueLabel.setText (text, juce::dontSendNotification);
    valueLabel.setVisible (true);

    if (openEditor)
        valueLabel.showEditor();

    startTimer (popupTimerId, 1000);
}

void LargeDial::mouseEnter (const juce::MouseEvent&)
{
    showValue (false);

    if (thresholdHoverIds.contains (parameterId))
        guiState.setProperty (Params::thresholdHoverId, true, nullptr);
}

void LargeDial::mouseExit (const juce::MouseEvent&)
{
    // The popup is left to its timer.
    if (thresholdHoverIds.contains (parameterId))
        guiState.setProperty (Params::thresholdHoverId, false, nullptr);
}

void LargeDial::timerCallback (int timerID)
{
    if (timerID != popupTimerId)
        return;

    if (valueLabel.isBeingEdited() && valueLabel.hasKeyboardFocus (true))
    {
        startTimer (popupTimerId, 100);
        return;
    }

    valueLabel.giveAwayKeyboardFocus();
    valueLabel.setVisible (false);
    stopTimer (popupTimerId);
}

//==============================================================================
std::optional<float> LargeDial::valueFromTypedText (const juce::String& id, const juce::String& text,
                                                    const juce::NormalisableRange<float>& range)
{
    const int numberEnd = endOfLeadingNumber (text);
    if (numberEnd < 0)
        return std::nullopt;

    auto value = static_cast<float> (text.substring (0, numberEnd).getDoubleValue());

    // Times are typed in milliseconds, the unit they are shown in.
    if (id == Params::idOf (Params::ID::attack) || id == Params::idOf (Params::ID::release))
        value = value / 1000.0f;

    // The high-pass dial shows "1.00 kHz" from 1000 Hz on; a "k" after the
    // number reads that text back as the value it shows.
    if (id == Params::idOf (Params::ID::sidechainHP)
        && text.substring (numberEnd).trimStart().startsWithIgnoreCase ("k"))
        value = value * 1000.0f;

    return juce::jlimit (range.start, range.end, value);
}

void LargeDial::applyTypedValue()
{
    auto* param = apvts.getParameter (parameterId);
    if (param == nullptr)
        return;

    // Escape drops what was typed and keeps the value as it is.
    if (valueLabel.isClosingWithoutTyping())
    {
        valueLabel.setVisible (false);
        return;
    }

    const auto& range = param->getNormalisableRange();
    const auto value = valueFromTypedText (parameterId, valueLabel.getClosingFieldText(), range);
    if (! value.has_value())
    {
        // Nothing that reads as a number: the value stays and shows again.
        showValue (false);
        return;
    }

    const float normalised = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (*value));

    // Posted, so the gesture reaches the host after the field has closed.
    Util::AsyncUI::call (this,
                         [param, normalised]
                         {
                             param->beginChangeGesture();
                             param->setValueNotifyingHost (normalised);
                             param->endChangeGesture();
                         });

    valueLabel.setVisible (false);
}
