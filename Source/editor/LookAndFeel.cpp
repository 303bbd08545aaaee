/*
 * Supplies the editor's shared style: colours looked up by name, fonts of one family, default
 * colours for stock widgets and custom drawing for a few of them. The colour table is filled
 * during static initialisation and the typefaces on first request; both are constant from then on.
 * The constructor fetches its colours with at(), which throws when a name is missing, whereas
 * schemeColour(), used while drawing, falls back to black.
 */
#include "LookAndFeel.h"

#include "NamedColours.h"

#include <BinaryData.h>

namespace
{
juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}
} // namespace

// Static objects in other source files must not read this table while they are being initialised,
// as C++ leaves the order between files open.
const std::map<juce::String, juce::Colour> BaseLookAndFeel::colourScheme = []
{
    std::map<juce::String, juce::Colour> scheme;
    // The length is passed along with the characters, so a key needs no terminating zero. If a
    // name occurs twice in the table, emplace keeps the first colour.
    for (const auto& [key, argb] : NamedColours::table)
        scheme.emplace (juce::String (key.data(), key.size()), juce::Colour (argb));
    return scheme;
}();

juce::Colour BaseLookAndFeel::schemeColour (const juce::String& key)
{
    // A misspelt key raises no error; it just shows up as black.
    const auto entry = colourScheme.find (key);
    return entry != colourScheme.end() ? entry->second : juce::Colours::black;
}

// The local static is initialised once even when two threads ask at the same moment.
const std::map<int, juce::Typeface::Ptr>& BaseLookAndFeel::typefaceMap()
{
    // Built on first use rather than while the module loads: making a typeface
    // starts the platform's font machinery, which should not run before the
    // host (or a test) has set up the process.
    static const std::map<int, juce::Typeface::Ptr> faces{
        { 400, makeTypeface (BinaryData::ManropeRegular_ttf, BinaryData::ManropeRegular_ttfSize) },
        { 500, makeTypeface (BinaryData::ManropeBold_ttf, BinaryData::ManropeBold_ttfSize) },
    };
    return faces;
}

juce::Font BaseLookAndFeel::getFont (int weight, float size)
{
    // Each weight is reduced to one of the map's two keys, so at() below always finds a face: 600
    // becomes 500, and 300 becomes 400.
    const int key = weight > 400 ? 500 : 400;
    juce::Font font{ juce::FontOptions{ typefaceMap().at (key) } };

    // Size 23 gives 20.7 and so a height of 20; size 16 gives 14.4 and so 14.
    const float height = size * 0.9f;
    font.setHeight (static_cast<float> (static_cast<int> (height)));
    return font;
}

//==============================================================================
BaseLookAndFeel::BaseLookAndFeel()
{
    // With several instances, the one constructed last is the default.
    juce::LookAndFeel::setDefaultLookAndFeel (this);

    // A separate typeface object for text whose font names no typeface.
    setDefaultSansSerifTypeface (makeTypeface (BinaryData::ManropeRegular_ttf, BinaryData::ManropeRegular_ttfSize));

    const auto& black = colourScheme.at ("Black");
    const auto& dropdownText = colourScheme.at ("PresetDropdownText");
    const auto& dropdownBackground = colourScheme.at ("PresetDropdownBg");

    setColour (juce::Label::textColourId, black);
    setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour (juce::TextButton::textColourOffId, black);
    setColour (juce::TextButton::textColourOnId, colourScheme.at ("Gray10"));
    setColour (juce::TextButton::buttonOnColourId, black);
    setColour (juce::Slider::thumbColourId, black);
    setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::textColourId, colourScheme.at ("Gray7"));
    setColour (juce::PopupMenu::backgroundColourId, dropdownBackground);
    setColour (juce::PopupMenu::textColourId, dropdownText);
    // The highlight is the text colour at 26 of 255, about 10 %, so the text stays readable on top
    // of it.
    setColour (juce::PopupMenu::highlightedBackgroundColourId,
               dropdownText.withAlpha (static_cast<juce::uint8> (0x1a)));
    setColour (juce::PopupMenu::highlightedTextColourId, dropdownText);
    setColour (juce::ListBox::backgroundColourId, dropdownBackground);
}

BaseLookAndFeel::~BaseLookAndFeel() = default;

//==============================================================================
void BaseLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                     bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    constexpr float cornerSize = 3.0f;

    // One pixel is left free on each side, because the outline below is centred on the track's
    // edge and would otherwise be cut off by half.
    const juce::Rectangle<float> track (static_cast<float> (x + 1), static_cast<float> (y + 1),
                                        static_cast<float> (width - 2), static_cast<float> (height - 2));
    g.setColour (schemeColour ("Black"));
    g.fillRoundedRectangle (track, cornerSize);
    g.setColour (schemeColour ("PresetDropdownText"));
    g.drawRoundedRectangle (track, cornerSize, 1.0f);

    // Without a thumb the insets below would produce a negative size. The colour set for the
    // outline is still active and fills the thumb as well.
    if (thumbSize <= 0)
        return;

    // A horizontal bar gets the same thumb turned on its side.
    const auto thumb = isScrollbarVertical
                           ? juce::Rectangle<int> (x + 3, y + thumbStartPosition + 2, width - 6, thumbSize - 6)
                           : juce::Rectangle<int> (x + thumbStartPosition + 2, y + 3, thumbSize - 6, height - 6);
    // For a vertical bar at (0, 0), 12 wide, a thumb of 40 starting at 10 is drawn at (3, 12) with
    // a size of 6 x 34.
    g.fillRoundedRectangle (thumb.toFloat(), cornerSize);
}

void BaseLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The text scales with the button: a height of 24 gives a bold font 21 high.
    g.setFont (getFont (600, static_cast<float> (button.getHeight())));

    const auto colourId =
        button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    // Asking the button lets a colour set on it override the defaults from the constructor.
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // Low buttons get a smaller indent so that some height remains for text: a height of 20 gives
    // 2 and leaves 16, a height of 4 gives 1 and leaves 2.
    const int yIndent = juce::jmin (2, button.proportionOfHeight (0.3f));
    const int textWidth = button.getWidth() - 4;

    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), 2, yIndent, textWidth, button.getHeight() - 2 * yIndent,
                          juce::Justification::centred, 2);
}

void BaseLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (36, 1, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void BaseLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.5f));

    const auto font = label.getLookAndFeel().getLabelFont (label);
    g.setFont (font);

    const auto border = getLabelBorderSize (label);
    // The 36 is the label's left edge from positionComboBoxText(); change both together, or the
    // placeholder drifts away from the chosen text.
    const juce::Rectangle<int> area (36, border.getTop(), label.getWidth() - border.getLeftAndRight(),
                                     label.getHeight() - border.getTopAndBottom());

    // An area 45 high with a font of 20 allows two lines; an area lower than one line still gets
    // one.
    const int maximumLines =
        juce::jmax (1, static_cast<int> (static_cast<float> (area.getHeight()) / font.getHeight()));
    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(), maximumLines,
                      label.getMinimumHorizontalScale());
}

// Without this empty override, LookAndFeel_V4 would paint its own track and thumb.
void BaseLookAndFeel::drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                                        juce::Slider::SliderStyle, juce::Slider&)
{
}

// The dial's slider lies above its knob art, so the stock rotary arc and thumb would cover that
// art.
void BaseLookAndFeel::drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) {}
