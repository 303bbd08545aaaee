/*
 * Checks BaseLookAndFeel from three sides: its static font and colour tables, the widget colours
 * and default instance that its constructor sets up, and what its drawing methods leave on an
 * image. The drawing tests share one path: the look-and-feel paints into a blank image, and the
 * pixels are then read back for colour and alpha. Constructing a BaseLookAndFeel makes it the
 * default for the whole process, so a test that builds one changes global state until that
 * instance goes. The table look-ups are static and need no instance.
 */
#include "EditorTestSupport.h"
#include "editor/LookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace EditorTestSupport;

namespace
{

/** The highest alpha of any pixel, and whether any pixel is not transparent. */
juce::uint8 maximumAlpha (const juce::Image& image)
{
    // Starting from zero means that a result of 0 says nothing at all was drawn, which several
    // tests below rely on.
    juce::uint8 highest = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            highest = juce::jmax (highest, image.getPixelAt (x, y).getAlpha());
    return highest;
}

/** Draws only the button's text, the way the look-and-feel draws it. */
juce::Image renderButtonText (BaseLookAndFeel& lookAndFeel, juce::TextButton& button)
{
    // A juce::Image needs at least one pixel each way, so a button of width 0 is still drawn, into
    // a single column.
    auto image = blankImage (juce::jmax (1, button.getWidth()), juce::jmax (1, button.getHeight()));
    juce::Graphics g (image);
    // The two flags are the highlighted and pressed states; with both off the mouse plays no part
    // in the result.
    lookAndFeel.drawButtonText (g, button, false, false);
    return image;
}

} // namespace

//==============================================================================
struct FontCase
{
    int weight;
    float size;
    // Weights above 400 take the bold face: 401 is already bold, while 300 and 400 are regular.
    bool bold;
    // The size times 0.9 with the fraction dropped: 23 gives 20.7 and so 20, 12 gives 10.8 and so
    // 10.
    float height;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FontCase. Without it a failing case would be reported as raw bytes.
void PrintTo (const FontCase& c, std::ostream* os) { *os << "weight " << c.weight << ", size " << c.size; }

class LookAndFeelFont : public ::testing::TestWithParam<FontCase>
{
};

TEST_P (LookAndFeelFont, PicksFaceByWeightAndTruncatesHeight)
{
    const auto& c = GetParam();
    const auto font = BaseLookAndFeel::getFont (c.weight, c.size);

    // The table is keyed by 400 and 500 alone, and at() throws for other keys, so a requested
    // weight such as 300 or 600 has to be mapped to one of these first.
    const auto& expectedFace = BaseLookAndFeel::typefaceMap().at (c.bold ? 500 : 400);
    // Comparing pointers shows that the font carries the very face held in the table, not another
    // one with the same name and style.
    EXPECT_EQ (font.getTypefacePtr().get(), expectedFace.get());
    EXPECT_EQ (font.getTypefaceName(), "Manrope");
    EXPECT_EQ (font.getTypefaceStyle(), c.bold ? "Bold" : "Regular");
    EXPECT_FLOAT_EQ (font.getHeight(), c.height);
}

// Several sizes sit where truncating and rounding differ: 15 x 0.9 is 13.5, which must give 13 and
// not 14.
INSTANTIATE_TEST_SUITE_P (Table, LookAndFeelFont,
                          ::testing::Values (FontCase{ 400, 14, false, 12 }, FontCase{ 401, 14, true, 12 },
                                             FontCase{ 300, 12, false, 10 }, FontCase{ 300, 15, false, 13 },
                                             FontCase{ 500, 16, true, 14 }, FontCase{ 600, 16, true, 14 },
                                             FontCase{ 500, 20, true, 18 }, FontCase{ 500, 23, true, 20 },
                                             FontCase{ 400, 30, false, 27 }, FontCase{ 600, 28.0f * 0.75f, true, 18 }),
                          [] (const auto& test)
                          {
                              // Test names must be unique within the suite and cannot hold a
                              // decimal point, so the size is cut to a whole number: 21.0 becomes
                              // "weight600size21". A second case of weight 600 and size 21.5 would
                              // clash with it.
                              return "weight" + std::to_string (test.param.weight) + "size"
                                     + std::to_string (static_cast<int> (test.param.size));
                          });

TEST (LookAndFeel, FontOfSizeOneAsksForHeightZero)
{
    // 0.9 truncates to 0; the font then holds the framework's smallest height.
    const auto font = BaseLookAndFeel::getFont (500, 1);
    // The expected height is asked of the framework, not written out, so the test does not depend
    // on what that minimum is.
    EXPECT_FLOAT_EQ (font.getHeight(), juce::Font (juce::FontOptions (1.0f)).withHeight (0.0f).getHeight());
    EXPECT_LT (font.getHeight(), 1.0f);
}

TEST (LookAndFeel, TypefaceTableHoldsTheTwoEmbeddedFaces)
{
    const auto& faces = BaseLookAndFeel::typefaceMap();
    ASSERT_EQ (faces.size(), 2u);
    EXPECT_EQ (faces.at (400)->getStyle(), "Regular");
    EXPECT_EQ (faces.at (500)->getStyle(), "Bold");
    // Equal addresses show that both calls return one shared table, not a fresh copy.
    EXPECT_EQ (&faces, &BaseLookAndFeel::typefaceMap());
}

//==============================================================================
TEST (LookAndFeel, ColourTableHoldsTheTwelveColours)
{
    const std::map<juce::String, juce::uint32> expected{
        { "Black", 0xff232323 },
        { "Gray10", 0xffe1e1e1 },
        { "Gray7", 0xffa0a0a0 },
        { "Gray8", 0xffaeaeae },
        { "Gray2", 0xff3d3d3d },
        { "Gray1", 0xff1f1f1f },
        { "Gray105", 0xff696969 },
        { "PresetDropdownBg", 0xffe8e8e8 },
        { "PresetDropdownText", 0xff696969 },
        { "White", 0xffe8e8e8 },
        { "Gray26", 0xff1a1a1a },
        { "Red", 0xffff5121 },
    };

    // The size check catches surplus keys and the loop catches missing ones: an absent key yields
    // 0xff000000, which matches none of the values above.
    ASSERT_EQ (BaseLookAndFeel::colourScheme.size(), expected.size());
    for (const auto& [key, argb] : expected)
        EXPECT_EQ (BaseLookAndFeel::schemeColour (key).getARGB(), argb) << key;
}

TEST (LookAndFeel, UnknownColourKeyGivesOpaqueBlack)
{
    // Keys must match exactly, with case and spaces: "black" does not find "Black", nor "Gray 10"
    // the entry "Gray10".
    for (const auto* key : { "black", "BLACK", "Gray 10", "", "Missing" })
        EXPECT_EQ (BaseLookAndFeel::schemeColour (key).getARGB(), 0xff000000u) << key;

    EXPECT_EQ (BaseLookAndFeel::colourScheme.size(), 12u) << "a look-up must not add entries";
}

TEST (LookAndFeel, ConstructorSetsWidgetColours)
{
    BaseLookAndFeel lookAndFeel;
    const struct
    {
        int id;
        // Alpha is the top byte: 0x00000000 is fully transparent, and 0x1a696969 has alpha 26 of
        // 255, about a tenth.
        juce::uint32 argb;
    } expected[] = {
        { juce::Label::textColourId, 0xff232323 },
        { juce::TextButton::buttonColourId, 0x00000000 },
        { juce::TextButton::textColourOffId, 0xff232323 },
        { juce::TextButton::textColourOnId, 0xffe1e1e1 },
        { juce::TextButton::buttonOnColourId, 0xff232323 },
        { juce::Slider::thumbColourId, 0xff232323 },
        { juce::ComboBox::backgroundColourId, 0x00000000 },
        { juce::ComboBox::textColourId, 0xffa0a0a0 },
        { juce::PopupMenu::backgroundColourId, 0xffe8e8e8 },
        { juce::PopupMenu::textColourId, 0xff696969 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x1a696969 },
        { juce::PopupMenu::highlightedTextColourId, 0xff696969 },
        { juce::ListBox::backgroundColourId, 0xffe8e8e8 },
    };

    for (const auto& e : expected)
        EXPECT_EQ (lookAndFeel.findColour (e.id).getARGB(), e.argb) << std::hex << e.id;

    // This font names no typeface of its own, so the look-and-feel answers with its default face.
    const auto defaultFace = lookAndFeel.getTypefaceForFont (juce::Font (juce::FontOptions (12.0f)));
    ASSERT_NE (defaultFace, nullptr);
    EXPECT_EQ (defaultFace->getName(), "Manrope");
    EXPECT_EQ (defaultFace->getStyle(), "Regular");
}

TEST (LookAndFeel, LatestInstanceIsTheDefault)
{
    auto first = std::make_unique<BaseLookAndFeel>();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first.get());

    auto second = std::make_unique<BaseLookAndFeel>();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), second.get());

    // Once the default goes, the framework falls back to its own.
    second.reset();
    // The first instance is still alive here, so the failed cast shows that it does not become the
    // default again.
    EXPECT_EQ (dynamic_cast<BaseLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    first.reset();
    EXPECT_EQ (dynamic_cast<BaseLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

//==============================================================================
class LookAndFeelButton : public ::testing::Test
{
protected:
    // Red and lime are not in the colour table, so finding them in the image proves that the
    // button's own colours win over those of the look-and-feel.
    LookAndFeelButton()
    {
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::lime);
        button.setBounds (0, 0, 80, 20);
        parent.addAndMakeVisible (button);
    }

    BaseLookAndFeel lookAndFeel;
    juce::Component parent;
    // Declared last and so destroyed first, while the parent that lists it and the look-and-feel
    // still exist.
    juce::TextButton button{ "HOLD" };
};

TEST_F (LookAndFeelButton, TextUsesTheButtonsOwnColourAtFullAlpha)
{
    const auto image = renderButtonText (lookAndFeel, button);
    const auto pixel = strongestPixel (image);
    EXPECT_EQ (pixel.getAlpha(), 255);
    EXPECT_TRUE (sameColour (pixel, juce::Colours::red));
}

TEST_F (LookAndFeelButton, ToggledOnTextUsesTheOnColour)
{
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (sameColour (strongestPixel (renderButtonText (lookAndFeel, button)), juce::Colours::lime));
}

TEST_F (LookAndFeelButton, DisabledTextIsDrawnAtHalfAlpha)
{
    // A component counts as disabled when any of its parents is, so disabling the parent must dim
    // the text although the button's own flag is still set.
    for (auto* disabled : std::initializer_list<juce::Component*>{ &button, &parent })
    {
        disabled->setEnabled (false);
        const auto pixel = strongestPixel (renderButtonText (lookAndFeel, button));
        EXPECT_EQ (pixel.getAlpha(), 128) << "alpha round (255 x 0.5)";
        EXPECT_TRUE (sameColour (pixel, juce::Colours::red));
        // Enabled again so that the second pass tests the parent by itself.
        disabled->setEnabled (true);
    }
}

TEST_F (LookAndFeelButton, NarrowButtonDrawsNoText)
{
    for (const int width : { 0, 1, 4 })
    {
        button.setSize (width, 20);
        EXPECT_EQ (maximumAlpha (renderButtonText (lookAndFeel, button)), 0) << "width " << width;
    }

    // The counter-check: at 40 units text does appear, so the zeros above come from the width and
    // not from a drawing that never works.
    button.setSize (40, 20);
    EXPECT_GT (maximumAlpha (renderButtonText (lookAndFeel, button)), 0);
}

//==============================================================================
TEST (LookAndFeel, SlidersLeaveNoMarks)
{
    BaseLookAndFeel lookAndFeel;
    for (const auto style :
         { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::LinearHorizontal, juce::Slider::LinearVertical })
    {
        juce::Slider slider (style, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setBounds (0, 0, 60, 60);
        // Moved off the minimum, so that a filled track would have some length to show if one were
        // drawn.
        slider.setValue (0.5);

        auto image = blankImage (60, 60);
        juce::Graphics g (image);
        slider.paintEntireComponent (g, false);
        EXPECT_EQ (maximumAlpha (image), 0) << style;
        // The slider does not own the look-and-feel, so the link is cut before either of them is
        // destroyed.
        slider.setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeel, ScrollbarDrawsTrackOutlineAndThumb)
{
    BaseLookAndFeel lookAndFeel;
    // This one vertical bar serves every case; the orientation under test is the flag passed to
    // drawScrollbar, not the bar's own.
    juce::ScrollBar bar (true);
    const auto track = BaseLookAndFeel::schemeColour ("Black");
    const auto thumb = BaseLookAndFeel::schemeColour ("PresetDropdownText");

    const struct
    {
        bool vertical;
        // Thumb start and size run along the bar's length: 20 and 40 cover 20 to 60, so a probe at
        // 40 is inside and one at 80 is outside.
        int width, height, thumbStart, thumbSize;
        juce::Point<int> probe;
        juce::Colour expected;
    } cases[] = {
        { true, 12, 100, 20, 40, { 6, 40 }, thumb },  // inside the thumb
        { true, 12, 100, 20, 40, { 6, 80 }, track },  // below it
        { true, 12, 100, 0, 0, { 6, 40 }, track },    // no thumb at all
        { true, 12, 100, 0, 0, { 0, 50 }, thumb },    // the outline, half outside the track
        { false, 100, 12, 20, 40, { 40, 6 }, thumb }, // horizontal bars get a thumb too
        { false, 100, 12, 20, 40, { 80, 6 }, track },
    };

    for (const auto& c : cases)
    {
        auto image = blankImage (c.width, c.height);
        juce::Graphics g (image);
        lookAndFeel.drawScrollbar (g, bar, 0, 0, c.width, c.height, c.vertical, c.thumbStart, c.thumbSize, true, true);
        const auto pixel = image.getPixelAt (c.probe.x, c.probe.y);
        EXPECT_TRUE (sameColour (pixel, c.expected))
            << (c.vertical ? "vertical" : "horizontal") << " thumb " << c.thumbSize << " at " << c.probe.toString();
        // The limit of 100 lies below half coverage, about 127, so an edge pixel that is only
        // partly covered still passes while a clear one fails.
        EXPECT_GT (pixel.getAlpha(), 100);
    }
}

TEST (LookAndFeel, ComboBoxTextIsIndented)
{
    BaseLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setBounds (0, 0, 200, 30);

    // Fetched only after setLookAndFeel, because a combo box builds a new label when its
    // look-and-feel changes and an earlier pointer would dangle.
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // For a box of 200 x 30 the label is 30 units narrower and 2 lower in height, and its text
    // starts from x 36.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (36, 1, 170, 28));
    EXPECT_EQ (label->getFont(), lookAndFeel.getComboBoxFont (box));

    // Placeholder text: the combo box text colour at half alpha, left of x 36 stays clear.
    box.setTextWhenNothingSelected ("Nothing");
    auto image = blankImage (200, 30);
    {
        juce::Graphics g (image);
        lookAndFeel.drawComboBoxTextWhenNothingSelected (g, box, *label);
    }
    const auto pixel = strongestPixel (image);
    EXPECT_EQ (pixel.getAlpha(), 128);
    EXPECT_TRUE (sameColour (pixel, BaseLookAndFeel::schemeColour ("Gray7")));
    // The clip covers columns 0 to 35, everything left of the label.
    EXPECT_EQ (maximumAlpha (image.getClippedImage ({ 0, 0, 36, 30 })), 0);

    box.setLookAndFeel (nullptr);
}
