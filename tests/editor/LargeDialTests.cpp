/*
 * Checks a rotary dial control built on a plug-in parameter: its child components and layout, its
 * colours, the popup that shows the value and lets it be typed, and the blurred backdrop behind
 * that popup. Many tests build a dial without a window and call its mouse and timer handlers
 * directly, so they need no waiting. Tests that depend on keyboard focus or the real pointer put
 * the dial into a window first and run the message loop until the state they need has come about.
 * A typed value travels from the text field through a posted call to the parameter, so those tests
 * deliver posted calls before they read the result, and a gesture log records what the host hears
 * meanwhile.
 */
#include "EditorTestSupport.h"
#include "editor/LargeDial.h"
#include "editor/LookAndFeel.h"
#include "support/MessagePump.h"
#include "support/ParameterValues.h"

#include <EditorWindow.h>
#include <InputEvents.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace EditorTestSupport;

namespace
{
/** The title: the plain label named "LargeDialLabel" (the popup shares the name). */
juce::Label* titleOf (LargeDial& dial)
{
    // A lookup by name alone could stop at the popup, so the loop tells the two apart by type and
    // goes on past it.
    for (auto* child : dial.getChildren())
        if (child->getName() == "LargeDialLabel" && dynamic_cast<LargeDialLabel*> (child) == nullptr)
            return dynamic_cast<juce::Label*> (child);
    return nullptr;
}

/** The scale labels held by a component: its labels without a name. */
std::vector<juce::Label*> scaleLabelsIn (juce::Component& holder)
{
    // The result keeps the child order, back to front, and the tests index into it on that basis.
    // The title and the popup stay out because both carry a name.
    std::vector<juce::Label*> labels;
    for (auto* child : holder.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getName().isEmpty())
            labels.push_back (label);
    return labels;
}

// False only when both flags are off, so that neither the component nor its children can catch the
// mouse.
bool takesClicks (const juce::Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self || children;
}

/** Components shown in a real top-level window on the display, so they can
    take the keyboard focus and the pointer can move over them.
*/
struct OnScreen
{
    // Takes just the size of the rectangle; its position is dropped.
    explicit OnScreen (juce::Rectangle<int> size) { content.setSize (size.getWidth(), size.getHeight()); }

    // Add the children to content before calling this. It returns once the content is showing,
    // after a further 100 ms of message loop in which the window can settle.
    void show()
    {
        window = std::make_unique<EditorWindow> (content);
        MessagePump::runUntil ([this] { return content.isShowing(); });
        MessagePump::runFor (100);
    }

    /** Moves the real pointer to a point of a component in the window. */
    static void movePointer (juce::Component& component, juce::Point<int> local)
    {
        // Component coordinates are logical, while the real pointer moves in physical pixels. On a
        // display scaled by 2 with its origin at zero, logical (100, 50) becomes physical (200,
        // 100); without the conversion the pointer would miss the component there.
        const auto global = component.localPointToGlobal (local).toFloat();
        InputEvents::movePointer (juce::Desktop::getInstance().getDisplays().logicalToPhysical (global).roundToInt());
        InputEvents::flush();
    }

    // Declared before the window, which is built on a reference to it: members are destroyed in
    // reverse order, so the window goes first.
    juce::Component content;
    std::unique_ptr<EditorWindow> window;
};

} // namespace

//==============================================================================
class LargeDialTest : public ::testing::Test
{
protected:
    // The dial has no parent while it is constructed, which decides where its scale labels live.
    // The size matters too: the child bounds expected by the tests belong to a dial of 127 by 136.
    std::unique_ptr<LargeDial> makeDial (Params::ID id)
    {
        auto dial = std::make_unique<LargeDial> (processor, processor.guiState, Params::idOf (id));
        dial->setBounds (0, 0, 127, 136);
        return dial;
    }

    // Dereferences the lookup without a check, so the id has to be one the processor has
    // registered.
    juce::RangedAudioParameter& parameter (Params::ID id) { return *processor.apvts.getParameter (Params::idOf (id)); }

    // The leading :: is needed: inside the class the plain name finds this two-argument member and
    // hides the free function with three.
    void setPlainValue (Params::ID id, float value) { ::setPlainValue (processor.apvts, Params::idOf (id), value); }

    // The parameter stores a proportion from 0 to 1, which is converted back to its own unit here.
    // For the threshold, 0 reads as -60 and 1 as 0.
    float plainValue (Params::ID id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    /** Shows a dial in a window, so its text field can take the focus. */
    static std::unique_ptr<OnScreen> onScreen (LargeDial& dial)
    {
        // The window lasts as long as the returned object, so the caller has to keep it while the
        // text field needs the focus.
        auto screen = std::make_unique<OnScreen> (dial.getLocalBounds());
        screen->content.addAndMakeVisible (dial);
        screen->show();
        return screen;
    }

    /** Opens the popup's text field of a dial on screen as a double-click
        does, puts text into it and closes it with a key, then lets the posted
        change arrive.
    */
    static void typeInto (LargeDial& dial, const juce::String& text, const juce::KeyPress& closingKey)
    {
        // Returns void because the ASSERT macros need that. A failed one leaves just this helper,
        // and the calling test carries on with its own checks.
        auto* slider = findChild<EditableSlider> (dial);
        auto* popup = findChild<LargeDialLabel> (dial);
        ASSERT_NE (slider, nullptr);
        ASSERT_NE (popup, nullptr);

        // Calls the callback itself, so no mouse event or pointer position is involved.
        slider->onDoubleClick();
        auto* field = popup->getCurrentTextEditor();
        ASSERT_NE (field, nullptr);
        ASSERT_TRUE (field->hasKeyboardFocus (false));
        // The second argument suppresses the change notification, so the text is in place before
        // the closing key without any listener hearing of it.
        field->setText (text, false);
        field->keyPressed (closingKey);
        // The field may still be open when keyPressed returns, so the loop runs until it has
        // closed. Posted calls are delivered after that, since the closing field is what posts the
        // typed value.
        ASSERT_TRUE (MessagePump::runUntil ([popup] { return ! popup->isBeingEdited(); }));
        deliverPostedCalls();
    }

    // The framework builds a new fixture for each test, so parameter changes do not carry over.
    // Some tests rely on this by expecting a starting value they never set, such as -20.00 dB for
    // the threshold.
    KestraneAudioProcessor processor;
    BaseLookAndFeel lookAndFeel;
};

//==============================================================================
TEST_F (LargeDialTest, ChildrenBackToFront)
{
    // Children are listed back to front, so these indices are the painting order: the art lies at
    // the bottom and the popup above everything. The count is 1 art, 1 title, 6 scale labels, 1
    // dot, 1 slider and 1 popup. Adding a child or changing the order in which children are added
    // shifts the indices below.
    auto dial = makeDial (Params::ID::threshold);
    const auto& children = dial->getChildren();
    ASSERT_EQ (children.size(), 11);

    EXPECT_NE (dynamic_cast<juce::DrawableImage*> (children[0]), nullptr);
    EXPECT_EQ (children[1], titleOf (*dial));
    const auto labels = scaleLabelsIn (*dial);
    ASSERT_EQ (labels.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (children[2 + i], labels[static_cast<size_t> (i)]) << "scale label " << i;
    EXPECT_NE (dynamic_cast<LargeDialIndicator*> (children[8]), nullptr);
    EXPECT_NE (dynamic_cast<EditableSlider*> (children[9]), nullptr);
    EXPECT_NE (dynamic_cast<LargeDialLabel*> (children[10]), nullptr);

    // Some children reach beyond the dial's own rectangle: the art starts at y = -2 and ends at -2
    // + 163 = 161, while the dial is 136 high.
    EXPECT_EQ (children[0]->getBoundsInParent(), juce::Rectangle<int> (1, -2, 126, 163));
    EXPECT_EQ (children[1]->getBoundsInParent(), juce::Rectangle<int> (-2, 80, 128, 83));
    EXPECT_EQ (children[8]->getBoundsInParent(), juce::Rectangle<int> (18, 17, 90, 90));
    // The slider covers the whole dial, so the pointer meets it anywhere on the dial that the
    // popup does not cover.
    EXPECT_EQ (children[9]->getBoundsInParent(), juce::Rectangle<int> (0, 0, 127, 136));
    EXPECT_EQ (children[10]->getBoundsInParent(), juce::Rectangle<int> (30, 67, 66, 32));
    EXPECT_FALSE (children[10]->isVisible()) << "the popup starts hidden";

    EXPECT_EQ (titleOf (*dial)->getText(), "Threshold");
    EXPECT_EQ (titleOf (*dial)->getFont(), BaseLookAndFeel::getFont (500, 23));

    // The picture has four pixels per unit of its bounds: 4 * 126 = 504 and 4 * 163 = 652.
    auto* art = dynamic_cast<juce::DrawableImage*> (children[0]);
    EXPECT_EQ (art->getImage().getBounds(), juce::Rectangle<int> (504, 652));

    auto* slider = dynamic_cast<EditableSlider*> (children[9]);
    EXPECT_EQ (slider->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox);
    // Angles run clockwise from the top. 1.2 pi is 216 degrees, at the lower left, and 2.8 pi is
    // 504 degrees, which is 144 after a full turn, at the lower right. The middle of the travel is
    // 2 pi, straight up.
    EXPECT_FLOAT_EQ (slider->getRotaryParameters().startAngleRadians, juce::MathConstants<float>::pi * 1.2f);
    EXPECT_FLOAT_EQ (slider->getRotaryParameters().endAngleRadians, juce::MathConstants<float>::pi * 2.8f);
}

TEST_F (LargeDialTest, ScaleLabelsOfADialWithoutParent)
{
    auto dial = makeDial (Params::ID::ratio);
    const auto labels = scaleLabelsIn (*dial);
    ASSERT_EQ (labels.size(), 6u);

    // The labels run clockwise from the lower left to the lower right. The two at the sides are
    // aligned towards the knob: the left one to its right edge, the right one to its left edge.
    const struct
    {
        int x, y;
        juce::Justification justification;
    } expected[] = {
        { -1, 79, juce::Justification::centred },      { -26, 28, juce::Justification::centredRight },
        { 14, -11, juce::Justification::centred },     { 67, -11, juce::Justification::centred },
        { 108, 28, juce::Justification::centredLeft }, { 83, 79, juce::Justification::centred },
    };
    for (size_t i = 0; i < labels.size(); ++i)
    {
        EXPECT_EQ (labels[i]->getBounds(), juce::Rectangle<int> (expected[i].x, expected[i].y, 45, 45)) << i;
        EXPECT_EQ (labels[i]->getJustificationType(), expected[i].justification) << i;
        EXPECT_EQ (labels[i]->getText(), ".");
        EXPECT_EQ (labels[i]->getFont(), BaseLookAndFeel::getFont (400, 14));
        // The label boxes overlap the dial's area, so they have to let the mouse through to keep
        // from catching clicks meant for the dial.
        EXPECT_FALSE (takesClicks (*labels[i])) << i;
    }
}

TEST_F (LargeDialTest, OwnTextsOfADialWithAParentLiveInTheParent)
{
    // The panel is declared before the dial and outlives it, which the check after the reset at
    // the end depends on.
    juce::Component panel;
    panel.setBounds (0, 0, 1731, 958);
    auto dial = std::make_unique<LargeDial> (processor, processor.guiState, Params::idOf (Params::ID::sidechainHP));
    panel.addAndMakeVisible (*dial);
    dial->setBounds (74, 115, 127, 136);

    dial->scaleTicks = { { 0.0f, "20hz" },  { 0.2f, "40hz" },  { 0.4f, "120hz" },
                         { 0.6f, "300hz" }, { 0.8f, "500hz" }, { 1.0f, "1khz" } };
    // The order matters: the ticks are set first, this call rebuilds the labels from them in the
    // component that is now the parent, and resized() then places the new labels.
    dial->setupScaleLabels();
    dial->resized();

    EXPECT_TRUE (scaleLabelsIn (*dial).empty()) << "the dots are gone";
    const auto labels = scaleLabelsIn (panel);
    ASSERT_EQ (labels.size(), 6u);

    // These are in the panel's coordinates and are not quite the parentless positions moved by
    // (74, 115). Label 0 sits at x = -1 in the dial, and 74 - 1 is 73, yet 72 is expected. The
    // coordinates that were negative there come out one lower here, the others match exactly,
    // which fits fractions being cut off towards zero.
    const juce::Point<int> expected[] = { { 72, 194 },  { 47, 143 },  { 88, 103 },
                                          { 141, 103 }, { 182, 143 }, { 157, 194 } };
    for (size_t i = 0; i < labels.size(); ++i)
    {
        EXPECT_EQ (labels[i]->getBounds(), juce::Rectangle<int> (45, 45).withPosition (expected[i])) << i;
        EXPECT_EQ (labels[i]->getText(), dial->scaleTicks[i].second);
    }

    // The labels are children of the panel, so destroying the dial has to remove them from there.
    // The pointers in the earlier list dangle from here on, hence the new lookup.
    dial.reset();
    EXPECT_TRUE (scaleLabelsIn (panel).empty()) << "the dial takes its labels with it";
}

TEST_F (LargeDialTest, DotsOfADialThatLaterGetsAParentStayOnItsKnob)
{
    // The six dark dials keep the dots they made before they had a parent;
    // those are placed in the dial's own coordinates wherever it sits.
    juce::Component panel;
    // The difference from the test above is that setupScaleLabels is not called again once the
    // dial has a parent, so the labels made by the constructor remain.
    panel.setBounds (0, 0, 1731, 958);
    auto dial = std::make_unique<LargeDial> (processor, processor.guiState, Params::idOf (Params::ID::threshold));
    panel.addAndMakeVisible (*dial);
    dial->setBounds (262, 115, 127, 136);

    const auto labels = scaleLabelsIn (*dial);
    ASSERT_EQ (labels.size(), 6u);
    // The same numbers as for a dial without a parent. In the panel's coordinates this label would
    // be near (261, 194).
    EXPECT_EQ (labels[0]->getBounds(), juce::Rectangle<int> (-1, 79, 45, 45));
    EXPECT_EQ (labels[5]->getBounds(), juce::Rectangle<int> (83, 79, 45, 45));
}

//==============================================================================
namespace
{
/** The centre of what the indicator paints, in its units, from a picture at
    four pixels per unit.
*/
std::optional<juce::Point<double>> paintedCentre (juce::Component& component)
{
    // Averages the pixel positions weighted by their alpha, so soft edges count in part and the
    // result is finer than one pixel. Half a pixel is added to use pixel centres, and dividing by
    // the scale returns to units: column 125 counts as 125.5 / 4 = 31.375.
    constexpr float scale = 4.0f;
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    double sum = 0.0, sumX = 0.0, sumY = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const double alpha = image.getPixelAt (x, y).getFloatAlpha();
            sum += alpha;
            sumX += alpha * (x + 0.5);
            sumY += alpha * (y + 0.5);
        }
    // Nothing was painted, and the division below would be 0 / 0.
    if (sum == 0.0)
        return std::nullopt;
    return juce::Point<double> (sumX / sum / scale, sumY / sum / scale);
}
} // namespace

TEST_F (LargeDialTest, DotRunsAlongTheTravelOnARadiusOf19Point8)
{
    // A bare slider and indicator, without a dial or parameter, so the test controls the range and
    // its skew directly.
    EditableSlider slider;
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // A skewed range: the dot follows the proportion, not the value.
    slider.setNormalisableRange ({ 0.0, 100.0, 0.0, 0.5 });
    // With a skew of 0.5 the value is 100 times the square of the proportion, so proportion 0.5
    // gives the value 25. The dot must then stand at the top, not a quarter of the way along.
    LargeDialIndicator indicator (slider);
    indicator.setBounds (0, 0, 90, 90);

    // The centre of the 90 by 90 indicator is (45, 45). The first point is offset by (-13.5,
    // 14.5), and the root of 182.25 + 210.25 is 19.81, which lies within the tolerance of 19.8.
    // The middle point is straight above the centre: 45 - 19.8 = 25.2.
    const struct
    {
        double proportion;
        juce::Point<double> centre;
    } cases[] = { { 0.0, { 31.5, 59.5 } }, { 0.5, { 45.0, 25.2 } }, { 1.0, { 58.5, 59.5 } } };

    for (const auto& c : cases)
    {
        slider.setValue (slider.proportionOfLengthToValue (c.proportion));
        const auto centre = paintedCentre (indicator);
        ASSERT_TRUE (centre.has_value());
        EXPECT_NEAR (centre->x, c.centre.x, 0.05) << "proportion " << c.proportion;
        EXPECT_NEAR (centre->y, c.centre.y, 0.05) << "proportion " << c.proportion;
        EXPECT_NEAR (centre->getDistanceFrom ({ 45.0, 45.0 }), 19.8, 0.05) << "proportion " << c.proportion;
    }
}

TEST_F (LargeDialTest, DotFollowsTheParameterWithoutShowingThePopup)
{
    auto dial = makeDial (Params::ID::threshold);
    auto* indicator = findChild<LargeDialIndicator> (*dial);
    auto* popup = findChild<LargeDialLabel> (*dial);

    // -60 and 0 are the ends of the threshold's range, so the dot has to reach the same two end
    // points as in the test above.
    setPlainValue (Params::ID::threshold, -60.0f);
    const auto atStart = paintedCentre (*indicator);
    setPlainValue (Params::ID::threshold, 0.0f);
    const auto atEnd = paintedCentre (*indicator);

    ASSERT_TRUE (atStart && atEnd);
    EXPECT_NEAR (atStart->x, 31.5, 0.05);
    EXPECT_NEAR (atEnd->x, 58.5, 0.05);
    EXPECT_FALSE (popup->isVisible()) << "a host change shows no popup";
    EXPECT_FALSE (dial->isTimerRunning (LargeDial::popupTimerId));
}

//==============================================================================
TEST_F (LargeDialTest, PopupShowsTheValueAndGoesWhenItsTimerFires)
{
    auto dial = makeDial (Params::ID::threshold);
    auto* popup = findChild<LargeDialLabel> (*dial);
    ASSERT_EQ (popup->getText(), "threshold") << "the parameter id until it first shows";

    // The handler is called directly, so neither a window nor the pointer is needed.
    dial->mouseEnter (mouseEventOn (*dial));
    EXPECT_TRUE (popup->isVisible());
    EXPECT_EQ (popup->getText(), "-20.00 dB");
    EXPECT_EQ (dial->getTimerInterval (LargeDial::popupTimerId), 1000);

    // A later value shows at the next entry.
    setPlainValue (Params::ID::threshold, -31.5f);
    dial->mouseEnter (mouseEventOn (*dial));
    EXPECT_EQ (popup->getText(), "-31.50 dB");

    dial->mouseExit (mouseEventOn (*dial));
    EXPECT_TRUE (popup->isVisible()) << "leaving leaves the popup to its timer";

    // Fires the timer by hand instead of waiting a second. The callback has to stop the timer as
    // well as hide the popup, or it would keep firing with nothing left to hide.
    dial->timerCallback (LargeDial::popupTimerId);
    EXPECT_FALSE (popup->isVisible());
    EXPECT_FALSE (dial->isTimerRunning (LargeDial::popupTimerId));
}

TEST_F (LargeDialTest, PopupGoesASecondAfterTheLastEntry)
{
    // Lower bounds only: a busy machine may deliver the timer late, and the
    // framework's timer thread, which wakes at least every 100 ms, may count
    // up to one such wait from before the restart. The bound sits between the
    // 600 ms that a missed restart would leave and the full second.
    auto dial = makeDial (Params::ID::knee);
    auto* popup = findChild<LargeDialLabel> (*dial);
    const auto hidden = [popup] { return ! popup->isVisible(); };

    dial->mouseEnter (mouseEventOn (*dial));
    MessagePump::runFor (400);
    // Taken before the second entry, so the measured span can come out longer than the time since
    // the restart but not shorter.
    const auto lastEntry = juce::Time::getMillisecondCounterHiRes();
    dial->mouseEnter (mouseEventOn (*dial)); // restarts the second

    ASSERT_TRUE (MessagePump::runUntil (hidden, 5000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - lastEntry, 800.0);
}

TEST_F (LargeDialTest, ValueTextsOfEachKind)
{
    // The values are in the parameter's own unit. The times are held in seconds and shown in
    // milliseconds, so 0.015 reads "15 ms", and 1000 Hz switches to kilohertz.
    const struct
    {
        Params::ID id;
        float value;
        const char* text;
    } cases[] = {
        { Params::ID::sidechainHP, 1000.0f, "1.00 kHz" },
        { Params::ID::ratio, 3.0f, "3.00 : 1" },
        { Params::ID::attack, 0.015f, "15 ms" },
        { Params::ID::release, 0.2f, "200 ms" },
    };
    for (const auto& c : cases)
    {
        auto dial = makeDial (c.id);
        // The dial exists before the value changes, so the text has to be read from the parameter
        // on entry and not when the dial is made.
        setPlainValue (c.id, c.value);
        dial->mouseEnter (mouseEventOn (*dial));
        EXPECT_EQ (findChild<LargeDialLabel> (*dial)->getText(), c.text);
    }
}

TEST_F (LargeDialTest, OpenFieldWithTheFocusKeepsThePopup)
{
    // In a window, so the field can take the keyboard focus.
    OnScreen screen ({ 300, 200 });
    // Gives the focus somewhere to go later; it has to accept keyboard focus for grabKeyboardFocus
    // to work.
    juce::TextButton elsewhere ("elsewhere");
    elsewhere.setBounds (200, 10, 60, 30);
    elsewhere.setWantsKeyboardFocus (true);
    screen.content.addAndMakeVisible (elsewhere);
    auto dial = makeDial (Params::ID::ratio);
    screen.content.addAndMakeVisible (*dial);
    screen.show();

    auto* popup = findChild<LargeDialLabel> (*dial);
    findChild<EditableSlider> (*dial)->onDoubleClick();
    ASSERT_TRUE (popup->isBeingEdited());
    // The focus is held by the text editor, a child of the popup, so the query has to include
    // children.
    ASSERT_TRUE (MessagePump::runUntil ([popup] { return popup->hasKeyboardFocus (true); }));

    // While the field has the focus the callback must neither hide the popup nor stop the timer.
    // It shortens the interval from 1000 to 100, so the popup can go soon after the focus has
    // left.
    dial->timerCallback (LargeDial::popupTimerId);
    EXPECT_TRUE (popup->isVisible());
    EXPECT_TRUE (popup->isBeingEdited());
    EXPECT_EQ (dial->getTimerInterval (LargeDial::popupTimerId), 100) << "tests the focus again soon";

    // The focus moves elsewhere: the field closes, and the next tick hides the popup.
    elsewhere.grabKeyboardFocus();
    ASSERT_TRUE (MessagePump::runUntil ([popup] { return ! popup->isBeingEdited(); }));
    dial->timerCallback (LargeDial::popupTimerId);
    EXPECT_FALSE (popup->isVisible());
    EXPECT_FALSE (dial->isTimerRunning (LargeDial::popupTimerId));
}

//==============================================================================
TEST_F (LargeDialTest, TitleAndDotColours)
{
    // A dimmed colour keeps its red, green and blue and has alpha 0x4c, which is 76 of 255 or
    // about 30 percent.
    const auto black = 0xff232323u, blackDimmed = 0x4c232323u;
    const auto gray10 = 0xffe1e1e1u, gray10Dimmed = 0x4ce1e1e1u;
    const auto gray2 = 0xff3d3d3du, gray2Dimmed = 0x4c3d3d3du;

    auto light = makeDial (Params::ID::sidechainHP);
    auto* lightTitle = titleOf (*light);
    auto* lightDot = findChild<LargeDialIndicator> (*light);
    EXPECT_EQ (lightDot->getDotColour().getARGB(), black);
    // Tells an inherited colour from one set on the label: findColour gives a colour in both
    // cases, isColourSpecified is true just for the second.
    EXPECT_FALSE (lightTitle->isColourSpecified (juce::Label::textColourId)) << "the look-and-feel's label colour";
    EXPECT_EQ (lightTitle->findColour (juce::Label::textColourId).getARGB(), black);

    light->setDisabled (true);
    EXPECT_EQ (lightDot->getDotColour().getARGB(), blackDimmed);
    // Disabling gives the light title no colour of its own, while the dot and the scale labels
    // change to the dimmed one.
    EXPECT_FALSE (lightTitle->isColourSpecified (juce::Label::textColourId));
    for (auto* label : scaleLabelsIn (*light))
        EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), blackDimmed);

    light->setDisabled (false);
    EXPECT_EQ (lightDot->getDotColour().getARGB(), black);
    for (auto* label : scaleLabelsIn (*light))
        EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), black);

    auto dark = makeDial (Params::ID::makeupGain);
    auto* darkTitle = titleOf (*dark);
    auto* darkDot = findChild<LargeDialIndicator> (*dark);
    // Switches the dot and the art at once, but the title takes its new colour in resized().
    dark->setUseBlackWaveformBackground();
    EXPECT_EQ (darkDot->getDotColour().getARGB(), gray10);
    EXPECT_FALSE (darkTitle->isColourSpecified (juce::Label::textColourId)) << "the title waits for the layout";
    EXPECT_EQ (findChild<juce::DrawableImage> (*dark)->getImage().getBounds(), juce::Rectangle<int> (504, 652));
    // Image comparison looks at whether two images share the same pixel data, not at the pixels,
    // so this shows that the dials use separate pictures.
    EXPECT_NE (findChild<juce::DrawableImage> (*dark)->getImage(), findChild<juce::DrawableImage> (*light)->getImage())
        << "the dark art";

    dark->resized();
    EXPECT_EQ (darkTitle->findColour (juce::Label::textColourId).getARGB(), gray2);

    // No resized() is needed this time, because a change of the disabled state lays the dial out
    // itself.
    dark->setDisabled (true);
    EXPECT_EQ (darkDot->getDotColour().getARGB(), gray10Dimmed);
    EXPECT_EQ (darkTitle->findColour (juce::Label::textColourId).getARGB(), gray2Dimmed);
}

TEST_F (LargeDialTest, SetDisabledWithTheCurrentStateChangesNothing)
{
    // The title's bounds serve as a probe here: they stay at 1 by 1 unless a layout runs. Both
    // directions are tried, enabling an enabled dial and disabling a disabled one, with a real
    // change between them.
    auto dial = makeDial (Params::ID::attack);
    auto* title = titleOf (*dial);
    title->setBounds (0, 0, 1, 1); // moved by hand: only a new layout puts it back

    dial->setDisabled (false);
    EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (0, 0, 1, 1));
    EXPECT_FALSE (dial->isDisabled());

    dial->setDisabled (true);
    EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (-2, 80, 128, 83)) << "a change lays the dial out again";
    EXPECT_TRUE (dial->isDisabled());

    title->setBounds (0, 0, 1, 1);
    dial->setDisabled (true);
    EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (0, 0, 1, 1));
}

TEST_F (LargeDialTest, DisabledDialIgnoresDoubleClicksButShowsItsPopup)
{
    auto dial = makeDial (Params::ID::release);
    auto* slider = findChild<EditableSlider> (*dial);
    auto* popup = findChild<LargeDialLabel> (*dial);

    dial->setDisabled (true);
    EXPECT_FALSE (slider->isEnabled());
    EXPECT_FALSE (takesClicks (*slider));

    // Calling the callback directly bypasses the click filtering checked above, so the callback
    // itself has to refuse while the dial is disabled.
    slider->onDoubleClick();
    EXPECT_FALSE (popup->isVisible());
    EXPECT_FALSE (popup->isBeingEdited());

    // The entry goes to the dial and not to its disabled slider, so the value can still be read.
    dial->mouseEnter (mouseEventOn (*dial));
    EXPECT_TRUE (popup->isVisible());
    EXPECT_EQ (popup->getText(), "200 ms");

    dial->setDisabled (false);
    EXPECT_TRUE (slider->isEnabled());
    EXPECT_TRUE (takesClicks (*slider));
}

TEST_F (LargeDialTest, DoubleClickWithoutCallbackDoesNothingAndNeverResets)
{
    // The framework's slider jumps to its double-click return value by itself. 0 lies within the
    // range and the feature is switched on, so a handler that passed the event on to the base
    // class would turn 7 into 0.
    EditableSlider slider;
    slider.setRange (0.0, 10.0);
    slider.setValue (7.0);
    slider.setDoubleClickReturnValue (true, 0.0);

    slider.mouseDoubleClick (mouseEventOn (slider));
    EXPECT_DOUBLE_EQ (slider.getValue(), 7.0);

    // The first double-click ran with no callback set, so the slider has to check for one before
    // calling it.
    int calls = 0;
    slider.onDoubleClick = [&] { ++calls; };
    slider.mouseDoubleClick (mouseEventOn (slider));
    EXPECT_EQ (calls, 1);
    EXPECT_DOUBLE_EQ (slider.getValue(), 7.0);
}

//==============================================================================
struct TypedCase
{
    Params::ID id;
    const char* text;
    std::optional<float> value; // in the parameter's unit; none: no change
};

// The test framework finds this by argument-dependent lookup, so it has to stay in the namespace
// of TypedCase. Without it, a failing case would be printed as raw bytes.
void PrintTo (const TypedCase& c, std::ostream* os) { *os << Params::idOf (c.id) << " \"" << c.text << "\""; }

// A fixture of its own without a processor, because the parsing function is static and works from
// the id, the text and the range alone.
class TypedValue : public ::testing::TestWithParam<TypedCase>
{
};

TEST_P (TypedValue, ReadsTheLeadingNumberInTheParametersUnitAndClamps)
{
    const auto& c = GetParam();
    const auto id = Params::idOf (c.id);
    const auto value = LargeDial::valueFromTypedText (id, c.text, *Params::AllParameters.at (c.id).range);

    // Must stop the test on a mismatch, because the comparison below dereferences both optionals.
    ASSERT_EQ (value.has_value(), c.value.has_value());
    if (c.value)
    {
        EXPECT_FLOAT_EQ (*value, *c.value);
    }
}

// The same text can mean different things: "1k" is 1000 for the high-pass dial, but for the
// threshold the k is ignored and 1 is clamped to 0. A full exponent counts, so "1e1" is 10, while
// "2e" has no exponent digits and stays 2. "0.02 ms" is 0.00002 s, the lower end of the attack
// range, where "0" also lands.
INSTANTIATE_TEST_SUITE_P (
    Texts, TypedValue,
    ::testing::Values (
        // Times are typed in milliseconds and end at their range.
        TypedCase{ Params::ID::attack, "250", 0.25f }, TypedCase{ Params::ID::attack, "500", 0.25f },
        TypedCase{ Params::ID::attack, "15 ms", 0.015f }, TypedCase{ Params::ID::attack, "0.02 ms", 0.00002f },
        TypedCase{ Params::ID::attack, "0", 0.00002f }, TypedCase{ Params::ID::release, "1000", 1.0f },
        TypedCase{ Params::ID::release, "200 ms", 0.2f },
        // Clamped into the range; the text after the number is ignored.
        TypedCase{ Params::ID::threshold, "-70", -60.0f }, TypedCase{ Params::ID::threshold, "-20.00 dB", -20.0f },
        TypedCase{ Params::ID::threshold, "  -12.5", -12.5f }, TypedCase{ Params::ID::threshold, "+5", 0.0f },
        TypedCase{ Params::ID::threshold, "1k", 0.0f }, TypedCase{ Params::ID::ratio, "3.00 : 1", 3.0f },
        TypedCase{ Params::ID::ratio, "0.5", 1.0f }, TypedCase{ Params::ID::knee, ".5", 0.5f },
        TypedCase{ Params::ID::makeupGain, "1e1", 10.0f }, TypedCase{ Params::ID::makeupGain, "2e", 2.0f },
        // The high-pass dial reads its own texts back, kilohertz included.
        TypedCase{ Params::ID::sidechainHP, "300hz", 300.0f }, TypedCase{ Params::ID::sidechainHP, "20 Hz", 20.0f },
        TypedCase{ Params::ID::sidechainHP, "1.00 kHz", 1000.0f }, TypedCase{ Params::ID::sidechainHP, "1k", 1000.0f },
        TypedCase{ Params::ID::sidechainHP, "1 kHz", 1000.0f }, TypedCase{ Params::ID::sidechainHP, "0.5K", 500.0f },
        TypedCase{ Params::ID::sidechainHP, "5000", 1000.0f },
        // Without a number, nothing changes.
        TypedCase{ Params::ID::threshold, "abc", std::nullopt }, TypedCase{ Params::ID::threshold, "", std::nullopt },
        TypedCase{ Params::ID::ratio, "abc", std::nullopt }, TypedCase{ Params::ID::attack, "ms", std::nullopt },
        TypedCase{ Params::ID::threshold, "-inf", std::nullopt }, TypedCase{ Params::ID::threshold, "-", std::nullopt },
        TypedCase{ Params::ID::knee, ".", std::nullopt }, TypedCase{ Params::ID::sidechainHP, "k", std::nullopt }));

TEST_F (LargeDialTest, ReturnAppliesTheTypedValueAsOneGesture)
{
    // The expected values are proportions, not units. 250 ms is the upper end of the attack range
    // and gives 1, and -70 is clamped to -60 and gives 0. 1000 ms is one second but sits at 0.8,
    // so the release range goes on beyond it.
    const struct
    {
        Params::ID id;
        const char* text;
        float normalised;
    } cases[] = {
        { Params::ID::attack, "250", 1.0f },
        { Params::ID::release, "1000", 0.8f }, // a table point sits at its knot
        { Params::ID::threshold, "-70", 0.0f },
        { Params::ID::sidechainHP, "1.00 kHz", 1.0f },
    };

    for (const auto& c : cases)
    {
        auto dial = makeDial (c.id);
        const auto screen = onScreen (*dial);
        // Created once the dial is on screen, so it records the typed change and not what happens
        // while the dial is set up.
        GestureLog log (processor, c.id);
        typeInto (*dial, c.text, juce::KeyPress (juce::KeyPress::returnKey));

        EXPECT_EQ (log.kinds(), "begin value end") << c.text;
        EXPECT_FLOAT_EQ (parameter (c.id).getValue(), c.normalised) << c.text;
        EXPECT_FALSE (findChild<LargeDialLabel> (*dial)->isVisible()) << c.text;
    }
}

TEST_F (LargeDialTest, TypedValueReachesTheHostOnlyAfterTheFieldClosed)
{
    auto dial = makeDial (Params::ID::ratio);
    const auto screen = onScreen (*dial);
    const auto before = plainValue (Params::ID::ratio);
    // If the ratio already stood at 8, the later checks could not tell a typed value from no
    // change.
    ASSERT_NE (before, 8.0f);
    GestureLog log (processor, Params::ID::ratio);
    auto* popup = findChild<LargeDialLabel> (*dial);

    findChild<EditableSlider> (*dial)->onDoubleClick();
    popup->getCurrentTextEditor()->setText ("8", false);
    // Closes the field and keeps its text. The framework runs onEditorHide
    // first, while the label still holds the value it showed, and only then
    // takes the field's text and calls textWasEdited and onTextChange.
    popup->hideEditor (false);
    EXPECT_FALSE (popup->isBeingEdited());
    // The message loop has not run since the field closed, so the posted change is still waiting.
    EXPECT_EQ (log.kinds(), "") << "posted, not applied inside the closing field";
    EXPECT_FLOAT_EQ (plainValue (Params::ID::ratio), before);

    deliverPostedCalls();
    // The log stores values as text, so the expected number goes through the same float-to-text
    // conversion to match exactly.
    const auto eight = juce::String (parameter (Params::ID::ratio).convertTo0to1 (8.0f));
    EXPECT_EQ (log.events(), (std::vector<juce::String>{ "begin", "value " + eight, "end" }));
    EXPECT_FLOAT_EQ (plainValue (Params::ID::ratio), 8.0f) << "the typed 8, not the value the label showed";
}

TEST_F (LargeDialTest, EscapeClosesTheFieldAndChangesNothing)
{
    auto dial = makeDial (Params::ID::attack);
    const auto screen = onScreen (*dial);
    // Set before the log exists, so this change does not appear in it. A dial that wrote its
    // displayed text back would leave 0.015 instead of 0.0153, which the comparison below would
    // catch.
    setPlainValue (Params::ID::attack, 0.0153f); // reads "15 ms"
    GestureLog log (processor, Params::ID::attack);

    typeInto (*dial, "100", juce::KeyPress (juce::KeyPress::escapeKey));

    EXPECT_EQ (log.kinds(), "");
    EXPECT_FLOAT_EQ (plainValue (Params::ID::attack), 0.0153f) << "not the 15 ms it showed";
    EXPECT_FALSE (findChild<LargeDialLabel> (*dial)->isVisible());
}

TEST_F (LargeDialTest, TextWithoutANumberChangesNothingAndShowsTheValueAgain)
{
    // The empty text takes the same path as "abc": a field left without a number must not be read
    // as 0, which is a valid threshold.
    for (const auto* text : { "abc", "" })
    {
        auto dial = makeDial (Params::ID::threshold);
        const auto screen = onScreen (*dial);
        setPlainValue (Params::ID::threshold, -20.0f);
        GestureLog log (processor, Params::ID::threshold);

        typeInto (*dial, text, juce::KeyPress (juce::KeyPress::returnKey));

        EXPECT_EQ (log.kinds(), "") << '"' << text << '"';
        EXPECT_FLOAT_EQ (plainValue (Params::ID::threshold), -20.0f);
        auto* popup = findChild<LargeDialLabel> (*dial);
        // Unlike after an accepted value or Escape, the popup comes back, showing the unchanged
        // value and with a full second on its timer.
        EXPECT_TRUE (popup->isVisible());
        EXPECT_EQ (popup->getText(), "-20.00 dB");
        EXPECT_EQ (dial->getTimerInterval (LargeDial::popupTimerId), 1000);
    }
}

TEST_F (LargeDialTest, TypedValueForADialThatWentIsDropped)
{
    auto dial = makeDial (Params::ID::ratio);
    const auto screen = onScreen (*dial);
    GestureLog log (processor, Params::ID::ratio);
    auto* popup = findChild<LargeDialLabel> (*dial);

    findChild<EditableSlider> (*dial)->onDoubleClick();
    popup->getCurrentTextEditor()->setText ("8", false);
    popup->hideEditor (false);
    // The change is still queued at this point, so the call has to notice that its dial is gone
    // before touching it. The popup pointer dangles from here on.
    dial.reset();

    deliverPostedCalls();
    EXPECT_EQ (log.kinds(), "");
}

//==============================================================================
namespace
{
/** A parent that paints itself in one colour, for the popup to blur. */
struct PaintedParent : juce::Component
{
    explicit PaintedParent (juce::Colour c)
        : colour (c)
    {
        // The popup tests place their popups against this 200 by 100 area, some of them
        // deliberately across its edge or beyond it.
        setBounds (0, 0, 200, 100);
    }
    // Blurring a single flat colour leaves it as it is, so a different colour at the middle of the
    // backdrop would have to come from the popup itself.
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};
} // namespace

TEST_F (LargeDialTest, PopupBlursOnlyWhatLiesBeneathIt)
{
    PaintedParent parent (juce::Colours::red);
    LargeDialLabel popup ("LargeDialLabel", "-20.00 dB");
    popup.setBounds (30, 30, 66, 32);
    parent.addAndMakeVisible (popup);

    // The snapshot is taken of the parent, and the popup is one of its children, so it has to be
    // out of the picture meanwhile and then get its earlier visibility back. The checks below
    // cover both a visible and a hidden popup.
    popup.updateBlur();
    ASSERT_TRUE (popup.getBlur().hasImage());
    const auto& backdrop = popup.getBlur().getImage();
    EXPECT_EQ (backdrop.getBounds(), juce::Rectangle<int> (66, 32));
    EXPECT_EQ (backdrop.getPixelAt (33, 16), juce::Colours::red) << "the popup's own white text is not in it";
    EXPECT_TRUE (popup.isVisible()) << "shown again after the snapshot";

    popup.setVisible (false);
    popup.updateBlur();
    EXPECT_FALSE (popup.isVisible()) << "a hidden popup stays hidden";
}

TEST_F (LargeDialTest, PopupPaintsItsBackdropUnderTheDarkening)
{
    PaintedParent parent (juce::Colours::white);
    LargeDialLabel popup ("LargeDialLabel", "");
    popup.setBounds (30, 30, 66, 32);
    parent.addAndMakeVisible (popup);

    // Samples a point near the top edge, halfway across and clear of the rounded corners. The
    // popup has no text, so just its backdrop and the darkening can show there.
    const auto centreOfPopup = [&]
    { return popup.createComponentSnapshot (popup.getLocalBounds(), true, 1.0f).getPixelAt (33, 5); };

    // Before any snapshot: only the darkening ("Black" at half alpha).
    const auto dark = centreOfPopup();
    EXPECT_EQ (dark.getAlpha(), 0x80);
    EXPECT_NEAR (dark.getRed(), 0x23, 2);
    EXPECT_EQ (popup.createComponentSnapshot (popup.getLocalBounds(), true, 1.0f).getPixelAt (0, 0).getAlpha(), 0)
        << "outside the rounded corner";

    popup.updateBlur();
    const auto frosted = centreOfPopup();
    EXPECT_EQ (frosted.getAlpha(), 255);
    // Half of white and half of 0x23, which is 35: (255 + 35) / 2 = 145.
    EXPECT_NEAR (frosted.getRed(), (255 + 0x23) / 2, 2) << "white seen through the darkening";
}

TEST_F (LargeDialTest, PopupWithoutParentAreaOrPlaceKeepsItsBackdrop)
{
    PaintedParent parent (juce::Colours::green);
    LargeDialLabel popup ("LargeDialLabel", "");

    popup.setBounds (30, 30, 66, 32);
    popup.updateBlur();
    EXPECT_FALSE (popup.getBlur().hasImage()) << "no parent yet";

    parent.addAndMakeVisible (popup);
    popup.updateBlur();
    ASSERT_TRUE (popup.getBlur().hasImage());
    const auto kept = popup.getBlur().getImage(); // held, so a new snapshot makes a new image

    // Compares the shared pixel data and not the colours. The parent is plain green, so a
    // comparison of pixels could not tell a new snapshot from the old one.
    const auto stillKept = [&] { return popup.getBlur().getImage() == kept; };

    parent.removeChildComponent (&popup);
    popup.updateBlur();
    EXPECT_TRUE (stillKept()) << "without a parent";

    // Back in the parent, so that the empty width and then the empty height are the one reason
    // left to keep the old image.
    parent.addAndMakeVisible (popup);
    popup.setBounds (30, 30, 0, 32);
    popup.updateBlur();
    EXPECT_TRUE (stillKept()) << "without a width";
    popup.setBounds (30, 30, 66, 0);
    popup.updateBlur();
    EXPECT_TRUE (stillKept()) << "without a height";

    popup.setBounds (300, 30, 66, 32);
    popup.updateBlur();
    EXPECT_TRUE (stillKept()) << "wholly outside the parent";

    // Spans x = 180 to 246 in a parent 200 wide, so 20 of its 66 units lie inside. That is enough
    // for a new snapshot, and the image still has the popup's full size.
    popup.setBounds (180, 30, 66, 32); // partly inside
    popup.updateBlur();
    EXPECT_FALSE (stillKept());
    EXPECT_EQ (popup.getBlur().getImage().getBounds(), juce::Rectangle<int> (66, 32)) << "covers the popup exactly";
}

//==============================================================================
TEST_F (LargeDialTest, HoveringTheThresholdDialSetsThresholdHover)
{
    // The real pointer over dials in a window on the display.
    OnScreen screen ({ 400, 200 });
    auto threshold = makeDial (Params::ID::threshold);
    auto ratio = makeDial (Params::ID::ratio);
    screen.content.addAndMakeVisible (*threshold);
    screen.content.addAndMakeVisible (*ratio);
    // Puts the ratio dial at x = 200 to 327, clear of the threshold dial, which ends at 127. The
    // resting point (390, 190) lies beside and below both.
    ratio->setTopLeftPosition (200, 0);
    screen.show();

    const auto hovered = [this] { return processor.guiState.getProperty (Params::thresholdHoverId); };
    const juce::Point<int> onNeither{ 390, 190 };

    OnScreen::movePointer (screen.content, onNeither);
    MessagePump::runFor (100);
    // A marker that is neither true nor false, so a write of either value would show. It is set
    // after the pointer has been parked and the loop has run, so that earlier pointer events
    // cannot overwrite it.
    processor.guiState.setProperty (Params::thresholdHoverId, "untouched", nullptr);

    // Waiting for the popup proves that the ratio dial really received the pointer; without that,
    // the unchanged marker would say nothing.
    OnScreen::movePointer (*ratio, { 63, 62 });
    EXPECT_TRUE (MessagePump::runUntil ([&] { return findChild<LargeDialLabel> (*ratio)->isVisible(); }))
        << "the ratio dial shows its popup";
    OnScreen::movePointer (screen.content, onNeither);
    MessagePump::runFor (100);
    EXPECT_EQ (hovered(), juce::var ("untouched")) << "only the threshold dial writes it";

    // This point lies just above the popup, which starts at y = 67, so the popup does not appear
    // under the pointer.
    OnScreen::movePointer (*threshold, { 63, 62 });
    EXPECT_TRUE (MessagePump::runUntil ([&] { return hovered() == juce::var (true); }));
    EXPECT_TRUE (findChild<LargeDialLabel> (*threshold)->isVisible());

    OnScreen::movePointer (*threshold, { 100, 130 }); // still on the dial
    MessagePump::runFor (100);
    EXPECT_EQ (hovered(), juce::var (true));

    OnScreen::movePointer (screen.content, onNeither);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return hovered() == juce::var (false); }));
}
