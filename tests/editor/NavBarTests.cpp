#include "EditorTestSupport.h"
#include "editor/LookAndFeel.h"
#include "editor/NavBar.h"

#include <thread>

using namespace EditorTestSupport;

namespace
{
/** The buttons with their drawing open to the tests. */
struct TextButton : NavBarTextButton
{
    TextButton()
        : NavBarTextButton ("SOLO", "SOLO")
    {
    }
    using NavBarTextButton::paintButton;
};

struct PowerButton : PowerToggleButton
{
    using PowerToggleButton::paintButton;
};

/** Paints a button of the given size into an image of at least that size
    (larger to see what it would draw outside its bounds).
*/
template <typename Button>
juce::Image paint (Button& button, int width, int height, int imageWidth = 0, int imageHeight = 0)
{
    button.setSize (width, height);
    auto image = blankImage (juce::jmax (1, width, imageWidth), juce::jmax (1, height, imageHeight));
    juce::Graphics g (image);
    button.paintButton (g, false, false);
    return image;
}

/** Text drawn by itself, as a reference for what a button shows. */
juce::Image textImage (juce::Rectangle<int> imageSize, const juce::Font& font,
                       const std::function<void (juce::Graphics&)>& draw)
{
    auto image = blankImage (imageSize.getWidth(), imageSize.getHeight());
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    g.setFont (font);
    draw (g);
    return image;
}

// "Gray105", "Gray8" and "Red" of the colour table.
const juce::Colour gray105{ 0xff696969 };
const juce::Colour gray8{ 0xffaeaeae };
const juce::Colour red{ 0xffff5121 };
} // namespace

//==============================================================================
class NavBarTest : public ::testing::Test
{
protected:
    std::unique_ptr<NavBar> makeBar()
    {
        auto bar = std::make_unique<NavBar> (processor, processor.guiState, processor.apvts);
        bar->setBounds (0, 0, 518, 28);
        return bar;
    }

    static juce::Button& button (NavBar& bar, const char* name)
    {
        auto* found = findChild<juce::Button> (bar, name);
        if (found == nullptr)
            throw std::runtime_error (std::string ("no button ") + name);
        return *found;
    }

    float valueOf (Params::ID id) { return processor.apvts.getParameter (Params::idOf (id))->getValue(); }

    KestraneAudioProcessor processor;
    BaseLookAndFeel lookAndFeel;
};

TEST_F (NavBarTest, ChildrenInTheirOrderWithTheirLabels)
{
    auto bar = makeBar();
    const char* const names[] = { "SOLO", "INTERNAL", "EXTERNAL", "PowerButton", "DELTA", "Sidechain" };
    const auto& children = bar->getChildren();
    ASSERT_EQ (children.size(), static_cast<int> (std::size (names)));
    for (size_t i = 0; i < std::size (names); ++i)
    {
        EXPECT_EQ (children[static_cast<int> (i)]->getName(), names[i]);
        EXPECT_TRUE (children[static_cast<int> (i)]->isVisible()) << names[i];
    }

    for (const auto& [name, text] : { std::pair ("DELTA", "DELTA"), std::pair ("Sidechain", "SIDECHAIN") })
    {
        auto* label = findChild<juce::Label> (*bar, name);
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), text);
        EXPECT_EQ (label->getFont(), BaseLookAndFeel::getFont (600, 16));
        EXPECT_EQ (label->findColour (juce::Label::textColourId), gray105);
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::right));
    }

    for (const auto* name : { "SOLO", "INTERNAL", "EXTERNAL" })
        EXPECT_EQ (button (*bar, name).getButtonText(), name);
}

TEST_F (NavBarTest, RowLayoutSharesTheSpareWidthBetweenFourSpacers)
{
    auto bar = makeBar();

    // Fixed items take 432 units; at 518 each spacer is 21.5, and the bar
    // places its children at whole units, truncated.
    const struct
    {
        const char* name;
        int x, width;
    } expected[] = {
        { "PowerButton", 21, 86 }, // 21.5 to 107.5
        { "DELTA", 129, 41 },      // after the second spacer
        { "SOLO", 170, 60 },       //
        { "Sidechain", 251, 75 },  // 251.5 to 326.5
        { "INTERNAL", 326, 85 },   //
        { "EXTERNAL", 411, 85 },   // 411.5 to 496.5
    };

    for (const int height : { 28, 40 })
    {
        bar->setSize (518, height);
        for (const auto& e : expected)
        {
            auto* child = findChild (*bar, e.name);
            ASSERT_NE (child, nullptr);
            EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (e.x, (height - 28) / 2, e.width, 28))
                << e.name << " at height " << height;
        }
    }

    // Without spare width the spacers vanish and the items sit side by side.
    bar->setSize (432, 28);
    EXPECT_EQ (findChild (*bar, "PowerButton")->getBounds(), juce::Rectangle<int> (0, 0, 86, 28));
    EXPECT_EQ (findChild (*bar, "EXTERNAL")->getBounds(), juce::Rectangle<int> (347, 0, 85, 28));
}

//==============================================================================
TEST_F (NavBarTest, SidechainLightsFollowTheParameterWhenBuilt)
{
    for (const float value : { 0.0f, 1.0f })
    {
        setNormalised (processor, Params::ID::sidechain, value);
        auto bar = makeBar();
        EXPECT_EQ (button (*bar, "INTERNAL").getToggleState(), value < 0.5f) << value;
        EXPECT_EQ (button (*bar, "EXTERNAL").getToggleState(), value > 0.5f) << value;
    }
}

TEST_F (NavBarTest, SidechainButtonsActAsRadioButtonsInOneGestureEach)
{
    const struct
    {
        float before;
        const char* clicked;
        float after;
    } cases[] = {
        { 0.0f, "EXTERNAL", 1.0f },
        { 1.0f, "INTERNAL", 0.0f },
        { 0.0f, "INTERNAL", 0.0f }, // the lit one: stays lit, and is sent again
        { 1.0f, "EXTERNAL", 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.clicked) + " from " + juce::String (c.before));
        setNormalised (processor, Params::ID::sidechain, c.before);
        auto bar = makeBar();
        GestureLog log (processor, Params::ID::sidechain);

        click (button (*bar, c.clicked));

        EXPECT_EQ (valueOf (Params::ID::sidechain), c.after);
        EXPECT_EQ (log.events(), (std::vector<juce::String>{ "begin", "value " + juce::String (c.after), "end" }));
        EXPECT_EQ (button (*bar, "EXTERNAL").getToggleState(), c.after > 0.5f);
        EXPECT_EQ (button (*bar, "INTERNAL").getToggleState(), c.after < 0.5f);

        // Nothing posted by the click undoes the lights.
        deliverPostedCalls();
        EXPECT_EQ (button (*bar, "EXTERNAL").getToggleState(), c.after > 0.5f);
    }
}

TEST_F (NavBarTest, HostAutomationOfSidechainMovesTheLightOnceThePostedCallHasRun)
{
    auto bar = makeBar();

    std::thread host ([this] { setNormalised (processor, Params::ID::sidechain, 1.0f); });
    host.join();
    EXPECT_TRUE (button (*bar, "INTERNAL").getToggleState()) << "nothing happens on the host's thread";

    deliverPostedCalls();
    EXPECT_TRUE (button (*bar, "EXTERNAL").getToggleState());
    EXPECT_FALSE (button (*bar, "INTERNAL").getToggleState());

    // Several quick changes: the value read when the last call runs wins.
    for (const float value : { 0.0f, 1.0f, 0.0f })
        setNormalised (processor, Params::ID::sidechain, value);
    deliverPostedCalls();
    EXPECT_TRUE (button (*bar, "INTERNAL").getToggleState());
    EXPECT_FALSE (button (*bar, "EXTERNAL").getToggleState());
}

TEST_F (NavBarTest, AutomationAfterTheBarWentDoesNothing)
{
    auto bar = makeBar();
    setNormalised (processor, Params::ID::sidechain, 1.0f); // posted while the bar lives
    bar.reset();
    setNormalised (processor, Params::ID::sidechain, 0.0f); // the listener is gone

    deliverPostedCalls(); // the pending call is dropped; nothing to crash on
    EXPECT_EQ (valueOf (Params::ID::sidechain), 0.0f);
}

TEST_F (NavBarTest, SoloAndPowerButtonsAreBoundToDeltaAndBypass)
{
    for (const auto& [name, id] :
         { std::pair ("SOLO", Params::ID::delta), std::pair ("PowerButton", Params::ID::internalBypass) })
    {
        SCOPED_TRACE (name);
        auto bar = makeBar();
        auto& b = button (*bar, name);
        EXPECT_FALSE (b.getToggleState());

        GestureLog log (processor, id);
        click (b);
        EXPECT_EQ (valueOf (id), 1.0f);
        EXPECT_TRUE (b.getToggleState());
        EXPECT_EQ (log.events(), (std::vector<juce::String>{ "begin", "value 1", "end" }));

        click (b);
        EXPECT_EQ (valueOf (id), 0.0f);

        // A host change reaches the button through its attachment.
        setNormalised (processor, id, 1.0f);
        ASSERT_TRUE (MessagePump::runUntil ([&] { return b.getToggleState(); }));
        setNormalised (processor, id, 0.0f);
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ! b.getToggleState(); }));
    }
}

//==============================================================================
TEST (NavBarTextButton, LitIsDarkAndBoldUnlitIsLightAndRegular)
{
    BaseLookAndFeel lookAndFeel;
    TextButton button;
    EXPECT_TRUE (button.getClickingTogglesState());

    // At 60 x 28 the text goes into (7, 4, 46, 20).
    const juce::Rectangle<int> textArea (7, 4, 46, 20);
    const auto reference = [&] (int weight)
    {
        return textImage ({ 60, 28 }, BaseLookAndFeel::getFont (weight, 14),
                          [&] (juce::Graphics& g)
                          { g.drawFittedText ("SOLO", textArea, juce::Justification::centred, 2); });
    };
    const auto bold = reference (500);
    const auto regular = reference (400);

    for (const bool on : { true, false })
    {
        SCOPED_TRACE (on ? "lit" : "unlit");
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = paint (button, 60, 28);

        // The outline's bottom edge (y 24) holds no text: its colour alone.
        EXPECT_TRUE (sameColour (strongestPixel (image, { 10, 23, 40, 2 }), on ? gray105 : gray8));
        EXPECT_TRUE (sameColour (strongestPixel (image, textArea.reduced (2)), on ? gray105 : gray8));

        const auto inner = textArea.reduced (1);
        const auto toExpected = alphaDistance (image, on ? bold : regular, inner);
        const auto toOther = alphaDistance (image, on ? regular : bold, inner);
        EXPECT_LT (toExpected * 10, toOther) << "the face: distance " << toExpected << " against " << toOther;
    }
}

TEST (PowerToggleButton, ActiveShowsTheAccentSymbolBypassedTheGreyOne)
{
    BaseLookAndFeel lookAndFeel;
    PowerButton button;
    EXPECT_EQ (button.getName(), "PowerButton");
    EXPECT_TRUE (button.getClickingTogglesState());

    // At 86 x 28: frame (4, 4, 78, 20), icon (6, 6, 16, 16), text (22, 6, 58, 16).
    const juce::Rectangle<float> textArea (22.0f, 6.0f, 58.0f, 16.0f);
    const auto reference = [&] (const char* text, int weight)
    {
        return textImage ({ 86, 28 }, BaseLookAndFeel::getFont (weight, 14),
                          [&] (juce::Graphics& g) { g.drawText (text, textArea, juce::Justification::centred, true); });
    };

    const struct
    {
        bool bypassed;
        juce::Colour outline, symbol;
        juce::Image expectedText, otherFace, otherWord;
    } cases[] = {
        { false, gray105, red, reference ("ACTIVE", 500), reference ("ACTIVE", 400), reference ("BYPASS", 500) },
        { true, gray8, gray8, reference ("BYPASS", 400), reference ("BYPASS", 500), reference ("ACTIVE", 400) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bypassed ? "bypassed" : "active");
        button.setToggleState (c.bypassed, juce::dontSendNotification);
        const auto image = paint (button, 86, 28);

        EXPECT_TRUE (sameColour (strongestPixel (image, { 30, 23, 40, 2 }), c.outline)) << "outline";

        const juce::Rectangle<int> icon (6, 6, 16, 16);
        EXPECT_TRUE (sameColour (strongestPixel (image, icon), c.symbol)) << "symbol";
        const auto symbolInk = inkBounds (image.getClippedImage (icon));
        EXPECT_GT (symbolInk.getWidth(), 8) << "the symbol fills much of its square";
        EXPECT_GT (symbolInk.getHeight(), 8);

        const auto text = textArea.toNearestInt().withTrimmedLeft (2);
        EXPECT_TRUE (sameColour (strongestPixel (image, text), c.outline)) << "text";
        const auto toExpected = alphaDistance (image, c.expectedText, text);
        EXPECT_LT (toExpected * 10, alphaDistance (image, c.otherFace, text)) << "face";
        EXPECT_LT (toExpected * 10, alphaDistance (image, c.otherWord, text)) << "word";
    }
}

TEST (PowerToggleButton, SymbolStaysWholeWhenDrawnSmall)
{
    // At the smallest window the 16-unit icon is 8 pixels across; drawn from
    // the full image, the renderer would skip most of its pixels.
    BaseLookAndFeel lookAndFeel;
    PowerButton button;
    button.setSize (86, 28);

    for (const float scale : { 0.5f, 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto side = juce::roundToInt (16.0f * scale);
        auto image = blankImage (juce::roundToInt (86 * scale), juce::roundToInt (28 * scale));
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            button.paintButton (g, false, false);
        }

        // The ring's ink, summed, is what it covers on screen: the same share
        // of the square at every scale.
        const auto icon = juce::Rectangle<int> (side, side) + (juce::Point<float> (6.0f, 6.0f) * scale).toInt();
        double ink = 0.0;
        for (int y = icon.getY(); y < icon.getBottom(); ++y)
            for (int x = icon.getX(); x < icon.getRight(); ++x)
                ink += image.getPixelAt (x, y).getFloatAlpha();
        EXPECT_NEAR (ink / (side * side), 0.177, 0.02);
    }
}

//==============================================================================
TEST (NavBarButtons, EightUnitsOrLessDrawAZeroSizedOutline)
{
    BaseLookAndFeel lookAndFeel;
    TextButton text;
    PowerButton power;

    // Painted into a larger image, to see everything they draw. A zero-size
    // outline collapses onto its corner at (4, 4): at most a line through it.
    const struct
    {
        int width, height;
        juce::Rectangle<int> inkWithin;
    } cases[] = {
        { 8, 28, { 3, 3, 2, 23 } }, // a line down from (4, 4)
        { 6, 28, { 3, 3, 2, 23 } }, // narrower still: never a negative width
        { 60, 8, { 3, 3, 55, 2 } }, // a line across
        { 60, 2, { 3, 3, 55, 2 } }, //
        { 6, 6, { 3, 3, 2, 2 } },   // a point
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        // The text button's text goes beside the outline; only its outline is checked
        // where it has text room.
        if (c.width <= 8)
        {
            const auto ink = inkBounds (paint (text, c.width, c.height, 40, 40));
            EXPECT_TRUE (ink.isEmpty() || c.inkWithin.contains (ink)) << "text button ink " << ink.toString();
        }

        power.setToggleState (false, juce::dontSendNotification);
        if (c.height <= 8)
        {
            const auto ink = inkBounds (paint (power, c.width, c.height, 80, 40));
            EXPECT_TRUE (ink.isEmpty() || c.inkWithin.contains (ink)) << "power button ink " << ink.toString();
        }
    }
}

TEST (PowerToggleButton, InsideTallerThanWideLeavesNoRoomForText)
{
    BaseLookAndFeel lookAndFeel;
    PowerButton button;

    // At 27 x 28 the inside is 15 x 16: the icon takes it all, the text area
    // has zero width and no word is drawn. At 40 wide there is room again.
    const auto narrow = paint (button, 27, 28, 80, 40);
    EXPECT_TRUE (juce::Rectangle<int> (3, 3, 22, 23).contains (inkBounds (narrow))) << inkBounds (narrow).toString();

    const auto wide = paint (button, 40, 28, 80, 40);
    EXPECT_GT (inkBounds (wide.getClippedImage ({ 23, 6, 12, 16 })).getWidth(), 0) << "text beside the icon";
}
