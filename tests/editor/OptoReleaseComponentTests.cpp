/*
 * Checks the two-position switch on its own, then the component that lays it over a track picture
 * and ties it to a real processor's parameter. A state change starts the switch's timer, the timer
 * moves the knob by 0.3 a step, and painting places the knob by that position. The slide helper
 * calls the timer callback by hand, so the positions are exact and no time passes. Where the real
 * timer or a host change matters, a test runs the message loop, since the toggle follows the
 * parameter there.
 */
#include "EditorTestSupport.h"
#include "editor/LookAndFeel.h"
#include "editor/OptoReleaseComponent.h"

#include <thread>

using namespace EditorTestSupport;

namespace
{
/** The switch with its drawing and its state changes open to the tests. */
struct Toggle : AnimatedToggleSliderPeakRms
{
    using AnimatedToggleSliderPeakRms::paintButton;
};

/** Drives the slide by hand: the positions after each step, until the timer stops (at most ten). */
std::vector<float> slide (AnimatedToggleSliderPeakRms& toggle)
{
    std::vector<float> positions;
    // The cap of ten turns a timer that never stops into a wrong count, which expectPositions
    // reports, instead of an endless loop. A toggle at rest gives an empty list.
    while (toggle.isTimerRunning() && positions.size() < 10)
    {
        toggle.timerCallback();
        positions.push_back (toggle.getPosition());
    }
    return positions;
}

void expectPositions (const std::vector<float>& actual, const std::vector<float>& expected)
{
    // The counts must match before the loop indexes both vectors; a shorter expected list would
    // otherwise be read past its end. The assertion leaves just this helper, and the calling test
    // goes on.
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-6f) << "step " << i + 1;
}

juce::Image paint (Toggle& toggle, int width, int height)
{
    toggle.setSize (width, height);
    // The toggle keeps the size asked for, even a height of 0, while the image gets at least one
    // pixel each way, because a JUCE image can't have an empty side.
    auto image = blankImage (juce::jmax (1, width), juce::jmax (1, height));
    juce::Graphics g (image);
    toggle.paintButton (g, false, false);
    return image;
}

AnimatedToggleSliderPeakRms& switchOf (OptoReleaseComponent& component)
{
    for (auto* child : component.getChildren())
        if (auto* toggle = dynamic_cast<AnimatedToggleSliderPeakRms*> (child))
            return *toggle;
    // An exception fails the test and needs no return value; GoogleTest's fatal assertions work
    // just in functions that return void.
    throw std::runtime_error ("no switch");
}
} // namespace

//==============================================================================
TEST (AnimatedToggle, SlidesInFourStepsAndStopsExactlyAtEachEnd)
{
    Toggle toggle;
    EXPECT_EQ (toggle.getName(), "");
    EXPECT_TRUE (toggle.getClickingTogglesState());
    EXPECT_EQ (toggle.getPosition(), 0.0f);
    EXPECT_FALSE (toggle.isTimerRunning());

    toggle.setToggleState (true, juce::dontSendNotification);
    ASSERT_TRUE (toggle.isTimerRunning());
    EXPECT_EQ (toggle.getTimerInterval(), 30);
    const auto right = slide (toggle);
    expectPositions (right, { 0.3f, 0.6f, 0.9f, 1.0f });
    // expectPositions allows a small error, so the end is compared once more exactly: 0.9 + 0.3
    // must be cut to 1, not left near it.
    EXPECT_EQ (right.back(), 1.0f) << "clamped, never 1.2";
    EXPECT_FALSE (toggle.isTimerRunning());

    toggle.setToggleState (false, juce::dontSendNotification);
    const auto left = slide (toggle);
    expectPositions (left, { 0.7f, 0.4f, 0.1f, 0.0f });
    EXPECT_EQ (left.back(), 0.0f) << "clamped, never -0.2";
    EXPECT_FALSE (toggle.isTimerRunning());
}

TEST (AnimatedToggle, ChangeInMidTravelReversesFromWhereTheKnobIs)
{
    Toggle toggle;
    toggle.setToggleState (true, juce::dontSendNotification);
    toggle.timerCallback();
    toggle.timerCallback();
    ASSERT_NEAR (toggle.getPosition(), 0.6f, 1.0e-6f);

    toggle.setToggleState (false, juce::dontSendNotification);
    // Two steps suffice from 0.6; a slide that restarted from the right end would give 0.7, 0.4,
    // 0.1, 0.
    expectPositions (slide (toggle), { 0.3f, 0.0f });
}

TEST (AnimatedToggle, StateChangeThatLeavesTheKnobCostsOneStep)
{
    Toggle toggle;
    // A new button starts as buttonNormal and setState ignores a state it already has, so the
    // order matters: buttonNormal comes last, where it is a real change.
    for (const auto state : { juce::Button::buttonOver, juce::Button::buttonDown, juce::Button::buttonNormal })
    {
        toggle.setState (state);
        ASSERT_TRUE (toggle.isTimerRunning()) << state;
        expectPositions (slide (toggle), { 0.0f });
    }

    toggle.setToggleState (true, juce::dontSendNotification);
    slide (toggle);
    toggle.setState (juce::Button::buttonOver);
    expectPositions (slide (toggle), { 1.0f });
}

TEST (AnimatedToggle, TimerSlidesTheKnobOnTheMessageLoop)
{
    Toggle toggle;
    toggle.setToggleState (true, juce::dontSendNotification);
    ASSERT_TRUE (MessagePump::runUntil ([&] { return ! toggle.isTimerRunning(); }));
    EXPECT_EQ (toggle.getPosition(), 1.0f);
}

TEST (AnimatedToggle, KnobIsAGreyGradientRoundedRectangleAtItsPlace)
{
    Toggle toggle;

    // At 39 x 24 the knob is 15 x 12 at (6 + 12 x position, 5).
    auto image = paint (toggle, 39, 24);
    EXPECT_EQ (inkBounds (image), juce::Rectangle<int> (6, 5, 15, 12));

    toggle.setToggleState (true, juce::dontSendNotification);
    slide (toggle);
    image = paint (toggle, 39, 24);
    EXPECT_EQ (inkBounds (image), juce::Rectangle<int> (18, 5, 15, 12));

    // Light at the top edge, darker at the bottom; the corners are rounded.
    EXPECT_TRUE (sameColour (image.getPixelAt (25, 5), juce::Colour (0xffe2e2e2), 4));
    EXPECT_TRUE (sameColour (image.getPixelAt (25, 16), juce::Colour (0xffb4b4b4), 4));
    EXPECT_EQ (image.getPixelAt (25, 10).getAlpha(), 255);
    EXPECT_LT (image.getPixelAt (18, 5).getAlpha(), 128);
}

TEST (AnimatedToggle, TwelveUnitsHighOrLessLeavesNoRoomForAKnob)
{
    Toggle toggle;
    for (const int height : { 12, 10, 4, 0 })
        EXPECT_TRUE (inkBounds (paint (toggle, 39, height)).isEmpty()) << "height " << height;

    // The other side of the limit: it proves that the empty results above come from the height and
    // not from a paint that draws nothing at all.
    EXPECT_FALSE (inkBounds (paint (toggle, 39, 13)).isEmpty());
}

//==============================================================================
class OptoReleaseComponentTest : public ::testing::Test
{
protected:
    std::unique_ptr<OptoReleaseComponent> makeComponent()
    {
        auto component = std::make_unique<OptoReleaseComponent> (processor, processor.guiState);
        component->setBounds (0, 0, 39, 24);
        return component;
    }

    float digitalOpto() { return processor.apvts.getParameter (Params::idOf (Params::ID::digitalOpto))->getValue(); }

    KestraneAudioProcessor processor;
    BaseLookAndFeel lookAndFeel;
};

TEST_F (OptoReleaseComponentTest, TrackBehindTheSwitchBothFillingTheComponent)
{
    auto component = makeComponent();
    const auto& children = component->getChildren();
    ASSERT_EQ (children.size(), 2);

    auto* track = dynamic_cast<juce::DrawableImage*> (children[0]);
    ASSERT_NE (track, nullptr) << "the track lies at the back";
    EXPECT_EQ (track->getImage().getBounds(), juce::Rectangle<int> (0, 0, 180, 120));
    // The picture is stretched to the component without keeping its ratio: 180 to 120 is 1.5, 39
    // to 24 is 1.625.
    EXPECT_EQ (track->getBoundingBox(), juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 39, 24)));
    EXPECT_EQ (&switchOf (*component), children[1]);
    EXPECT_EQ (children[1]->getBounds(), juce::Rectangle<int> (0, 0, 39, 24));

    // What shows: the dark track around the knob, the light knob on it, and
    // nothing at the corners, where the panel shows through.
    const auto snapshot = component->createComponentSnapshot (component->getLocalBounds(), true, 4.0f);
    // Takes points in component units and scales them to the snapshot's 156 x 96 pixels: (38.8,
    // 23.8) becomes (155, 95), the last pixel.
    const auto at = [&] (float x, float y) { return snapshot.getPixelAt (int (x * 4), int (y * 4)); };
    EXPECT_LT (at (28.0f, 11.0f).getPerceivedBrightness(), 0.2f) << "the empty end of the track";
    EXPECT_EQ (at (28.0f, 11.0f).getAlpha(), 255);
    EXPECT_GT (at (13.0f, 11.0f).getPerceivedBrightness(), 0.7f) << "the knob at the left";
    EXPECT_EQ (at (0.2f, 0.2f).getAlpha(), 0);
    EXPECT_EQ (at (38.8f, 23.8f).getAlpha(), 0);
}

TEST_F (OptoReleaseComponentTest, OpensAtTheLeftForDigitalAndSlidesRightForOpto)
{
    auto digital = makeComponent();
    EXPECT_FALSE (switchOf (*digital).getToggleState());
    EXPECT_FALSE (switchOf (*digital).isTimerRunning()) << "no slide while the knob is where it belongs";
    digital.reset();

    setNormalised (processor, Params::ID::digitalOpto, 1.0f);
    auto opto = makeComponent();
    auto& toggle = switchOf (*opto);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (toggle.getPosition(), 0.0f) << "the knob starts at the left whatever the choice";
    expectPositions (slide (toggle), { 0.3f, 0.6f, 0.9f, 1.0f });
}

TEST_F (OptoReleaseComponentTest, ClickSwitchesTheChoiceInOneGesture)
{
    auto component = makeComponent();
    auto& toggle = switchOf (*component);
    GestureLog log (processor, Params::ID::digitalOpto);

    click (toggle);
    EXPECT_EQ (digitalOpto(), 1.0f);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (log.events(), (std::vector<juce::String>{ "begin", "value 1", "end" }));
    EXPECT_TRUE (toggle.isTimerRunning());

    click (toggle);
    EXPECT_EQ (digitalOpto(), 0.0f);
    EXPECT_FALSE (toggle.getToggleState());
}

TEST_F (OptoReleaseComponentTest, HostChangeFromAnotherThreadSlidesTheKnob)
{
    auto component = makeComponent();
    auto& toggle = switchOf (*component);

    std::thread host ([this] { setNormalised (processor, Params::ID::digitalOpto, 1.0f); });
    // Joining first makes it certain that the change has happened. This thread hasn't run its
    // message loop since, so the switch can't have followed yet.
    host.join();
    EXPECT_FALSE (toggle.getToggleState()) << "nothing happens on the host's thread";

    // Both conditions are needed: the timer is also stopped before the change arrives, so waiting
    // for that alone would end at once.
    ASSERT_TRUE (MessagePump::runUntil ([&] { return toggle.getToggleState() && ! toggle.isTimerRunning(); }));
    EXPECT_EQ (toggle.getPosition(), 1.0f);
}

TEST_F (OptoReleaseComponentTest, HostChangeAfterTheComponentWentDoesNothing)
{
    auto component = makeComponent();
    setNormalised (processor, Params::ID::digitalOpto, 1.0f); // pending for the switch
    component.reset();
    setNormalised (processor, Params::ID::digitalOpto, 0.0f);

    deliverPostedCalls();
    // 50 ms is longer than the slide's 30 ms interval, so a callback left behind by the destroyed
    // component would have time to fire.
    MessagePump::runFor (50);
    EXPECT_EQ (digitalOpto(), 0.0f);
}
