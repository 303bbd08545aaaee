#include "NavBar.h"

#include "LookAndFeel.h"
#include "Util.h"

#include <BinaryData.h>

namespace
{
constexpr float outlineCorner = 6.0f;
constexpr float outlineThickness = 1.0f;
constexpr int itemHeight = 28;

/** The outline of a bar button: 4 units in from each edge, collapsing to
    zero size (never a negative one) on a button 8 units or less across.
*/
juce::Rectangle<float> outlineArea (const juce::Component& button)
{
    return { 4.0f, 4.0f, static_cast<float> (juce::jmax (0, button.getWidth() - 8)),
             static_cast<float> (juce::jmax (0, button.getHeight() - 8)) };
}

juce::Image loadImage (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

/** The image at half its size, each pixel the average of a 2 x 2 block. */
juce::Image halved (const juce::Image& image)
{
    const auto source = image.convertedToFormat (juce::Image::ARGB);
    juce::Image result (juce::Image::ARGB, juce::jmax (1, source.getWidth() / 2),
                        juce::jmax (1, source.getHeight() / 2), false);

    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < to.height; ++y)
    {
        for (int x = 0; x < to.width; ++x)
        {
            // Premultiplied channels average correctly as they are.
            std::array<int, 4> sum{};
            for (const auto& [dx, dy] : { std::pair (0, 0), std::pair (1, 0), std::pair (0, 1), std::pair (1, 1) })
            {
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (from.getPixelPointer (
                    juce::jmin (2 * x + dx, from.width - 1), juce::jmin (2 * y + dy, from.height - 1)));
                sum[0] += p->getAlpha();
                sum[1] += p->getRed();
                sum[2] += p->getGreen();
                sum[3] += p->getBlue();
            }
            const auto average = [&] (size_t channel) { return static_cast<juce::uint8> ((sum[channel] + 2) / 4); };
            reinterpret_cast<juce::PixelARGB*> (to.getPixelPointer (x, y))
                ->setARGB (average (0), average (1), average (2), average (3));
        }
    }
    return result;
}

/** An image with its halvings, down to a single pixel: the first is the image itself. */
std::vector<juce::Image> reductionsOf (const juce::Image& image)
{
    std::vector<juce::Image> levels{ image };
    while (levels.back().isValid() && (levels.back().getWidth() > 1 || levels.back().getHeight() > 1))
        levels.push_back (halved (levels.back()));
    return levels;
}
} // namespace

//==============================================================================
NavBarTextButton::NavBarTextButton (const juce::String& name, const juce::String& tooltip)
    : juce::TextButton (name, tooltip)
    , onColour (BaseLookAndFeel::schemeColour ("Gray105"))
    , offColour (BaseLookAndFeel::schemeColour ("Gray8"))
{
    setOpaque (true);
    setClickingTogglesState (true);
}

NavBarTextButton::~NavBarTextButton() = default;

void NavBarTextButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    g.setColour (on ? onColour : offColour);
    g.drawRoundedRectangle (outlineArea (*this), outlineCorner, outlineThickness);

    const auto font = BaseLookAndFeel::getFont (on ? 500 : 400, 14);
    g.setFont (font);

    // The text keeps clear of the rounded corners, less so on a side joined to
    // another button.
    const int width = getWidth();
    const int height = getHeight();
    const int yIndent = juce::jmin (4, proportionOfHeight (0.3f));
    const int cornerSize = juce::jmin (width, height) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (isConnectedOnRight() ? 4 : 2));

    // Too narrow a button leaves no room at all for the text.
    const int textWidth = juce::jmax (0, width - leftIndent - rightIndent);
    const int textHeight = juce::jmax (0, height - 2 * yIndent);
    g.drawFittedText (getButtonText(), leftIndent, yIndent, textWidth, textHeight, juce::Justification::centred, 2);
}

//==============================================================================
PowerToggleButton::PowerToggleButton()
    : juce::DrawableButton ("PowerButton", juce::DrawableButton::ImageOnButtonBackground)
    , images{ loadImage (BinaryData::PowerActive_png, BinaryData::PowerActive_pngSize),
              loadImage (BinaryData::PowerBypassed_png, BinaryData::PowerBypassed_pngSize) }
    , offColour (BaseLookAndFeel::schemeColour ("Gray105"))
    , onColour (BaseLookAndFeel::schemeColour ("Gray8"))
    , reductions{ reductionsOf (images[0]), reductionsOf (images[1]) }
{
    setOpaque (true);
    setClickingTogglesState (true);
}

PowerToggleButton::~PowerToggleButton() = default;

void PowerToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool bypassed = getToggleState();
    g.setColour (bypassed ? onColour : offColour);

    const auto frame = outlineArea (*this);
    g.drawRoundedRectangle (frame, outlineCorner, outlineThickness);

    // The symbol takes a square at the left of the frame's inside, the text
    // what is left beside it (nothing, if the inside is taller than wide).
    const juce::Rectangle<float> inner (6.0f, 6.0f, juce::jmax (0.0f, frame.getWidth() - 4.0f),
                                        juce::jmax (0.0f, frame.getHeight() - 4.0f));
    const auto side = inner.getHeight();
    const juce::Rectangle<float> iconArea (inner.getX(), inner.getY(), side, side);
    const juce::Rectangle<float> textArea (inner.getX() + side, inner.getY(),
                                           juce::jmax (0.0f, inner.getWidth() - side), side);

    drawSymbol (g, bypassed ? 1 : 0, iconArea);

    g.setFont (BaseLookAndFeel::getFont (bypassed ? 400 : 500, 14));
    g.drawText (bypassed ? "BYPASS" : "ACTIVE", textArea, juce::Justification::centred, true);
}

void PowerToggleButton::drawSymbol (juce::Graphics& g, size_t index, juce::Rectangle<float> iconArea) const
{
    const auto& image = images[index];
    if (! image.isValid())
        return;

    const juce::RectanglePlacement placement (juce::RectanglePlacement::centred
                                              | juce::RectanglePlacement::onlyReduceInSize);
    const auto target = placement.appliedTo (image.getBounds().toFloat(), iconArea);

    // The renderer blends only the 2 x 2 source pixels nearest each screen
    // pixel, so an image shown at an eighth of its size would lose parts of
    // its strokes. The smallest halving at least twice the size on screen is
    // drawn instead: each of its pixels already averages the ones it stands for.
    const auto pixelWidth = target.getWidth() * g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& levels = reductions[index];
    size_t level = 0;
    while (level + 1 < levels.size() && static_cast<float> (levels[level + 1].getWidth()) >= 2.0f * pixelWidth)
        ++level;

    g.drawImage (levels[level], target, juce::RectanglePlacement::stretchToFit);
}

//==============================================================================
NavBar::NavBar (KestraneAudioProcessor&, juce::ValueTree&, juce::AudioProcessorValueTreeState& parameters)
    : apvts (parameters)
{
    for (auto* button : navButtons)
        addAndMakeVisible (button);
    addAndMakeVisible (powerButton);

    for (auto* label : navLabels)
    {
        addAndMakeVisible (label);
        label->setColour (juce::Label::textColourId, BaseLookAndFeel::schemeColour ("Gray105"));
        label->setFont (BaseLookAndFeel::getFont (600, static_cast<float> (labelFontSize)));
        label->setJustificationType (juce::Justification::right); // ends next to the buttons it names
    }

    deltaAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        apvts, Params::idOf (Params::ID::delta), soloButton);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        apvts, Params::idOf (Params::ID::internalBypass), powerButton);

    internalButton.onClick = [this] { selectSidechainSource (0.0f); };
    externalButton.onClick = [this] { selectSidechainSource (1.0f); };
    showSidechainSource();

    Util::AsyncUI::prepare (*this); // the listener may post from the host's threads
    apvts.addParameterListener (Params::idOf (Params::ID::sidechain), this);
}

NavBar::~NavBar() { apvts.removeParameterListener (Params::idOf (Params::ID::sidechain), this); }

void NavBar::resized()
{
    juce::FlexBox box (juce::FlexBox::Direction::row, juce::FlexBox::Wrap::noWrap, juce::FlexBox::AlignContent::stretch,
                       juce::FlexBox::AlignItems::center, juce::FlexBox::JustifyContent::spaceAround);

    // The spacers share what the fixed items leave of the width equally.
    const auto spacer = [] { return juce::FlexItem().withFlex (1.0f); };
    const auto item = [] (juce::Component& component, float minimumWidth)
    {
        return juce::FlexItem (component)
            .withFlex (0.0f, 1.0f, 0.0f)
            .withMinWidth (minimumWidth)
            .withHeight (static_cast<float> (itemHeight));
    };

    box.items = { spacer(),
                  item (powerButton, 86.0f),
                  spacer(),
                  item (deltaLabel, 41.0f),
                  item (soloButton, 60.0f),
                  spacer(),
                  item (sidechainLabel, 75.0f),
                  item (internalButton, 85.0f),
                  item (externalButton, 85.0f),
                  spacer() };
    box.performLayout (getLocalBounds().toFloat());
}

void NavBar::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID != Params::idOf (Params::ID::sidechain))
        return;

    // The value is read when the call runs, so the last change always wins.
    Util::AsyncUI::call (this, [this] { showSidechainSource(); });
}

void NavBar::selectSidechainSource (float target)
{
    auto* sidechain = apvts.getParameter (Params::idOf (Params::ID::sidechain));
    sidechain->beginChangeGesture();
    sidechain->setValueNotifyingHost (target);
    sidechain->endChangeGesture();

    // The clicked button has just toggled itself; this lights it again if it
    // was already lit, so the pair acts as radio buttons.
    showSidechainSource();
}

void NavBar::showSidechainSource()
{
    const bool external = apvts.getParameter (Params::idOf (Params::ID::sidechain))->getValue() > 0.5f;
    internalButton.setToggleState (! external, juce::dontSendNotification);
    externalButton.setToggleState (external, juce::dontSendNotification);
}
