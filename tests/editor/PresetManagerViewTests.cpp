/*
 * Exercises the preset browser against a live processor and real preset files on disk, from its
 * stepping buttons and animated dropdown to its save dialog and message boxes. The fixture hands
 * the view a clock that reads a member, so tests move time by changing that member and calling the
 * timer callback themselves. Mouse events go straight to the component's handlers, while button
 * clicks and dialogs need queued messages delivered before their results can be checked. Results
 * are read from the label, the list, the files and the processor's state, where the preset's name
 * and the ratio show which file was loaded. The editor tests build their own processor and run on
 * real time instead.
 */
#include "EditorTestSupport.h"
#include "editor/LookAndFeel.h"
#include "editor/PluginEditor.h"
#include "editor/PresetManagerView.h"
#include "support/MessagePump.h"
#include "support/ParameterValues.h"

#include <gtest/gtest.h>

using namespace EditorTestSupport;

namespace
{

/** Colour channels within a step of the renderer's rounding. */
::testing::AssertionResult closeTo (juce::Colour actual, juce::Colour expected)
{
    // Each colour channel may differ by up to 2, so 0xe8 matches 0xe6 but not 0xe5. Alpha gets no
    // such margin, so a see-through pixel cannot pass for a solid one.
    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= 2; };
    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()) && actual.getAlpha() == expected.getAlpha())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not "
                                         << expected.toDisplayString (true);
}

// The expected row colours are worked out from these two by laying the text colour over the
// background at different strengths.
const juce::Colour dropdownBackground{ 0xffe8e8e8 };
const juce::Colour dropdownText{ 0xff696969 };
} // namespace

//==============================================================================
class PresetManagerViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The preset folder lies in the test program's private home.
        ASSERT_TRUE (folder.getFullPathName().contains ("kestrane-test-"));
        // A failed assertion above returns from SetUp, so this recursive delete runs only on a
        // path that carries the marker. The processor was already built with the fixture's
        // members, so whatever presets a test finds after openView() were put there by opening the
        // view or by the test.
        folder.getParentDirectory().deleteRecursively();
    }

    void TearDown() override
    {
        // The view goes while the processor and the clock member it uses still exist. The calls
        // left in the queue are then delivered here, so that they do not run during the next test.
        view.reset();
        deliverPostedCalls();
    }

    // Not part of SetUp, so that a test can put a preset name into the state before the view first
    // reads it.
    void openView()
    {
        // The lambda reads the member on every call, so a later change to now is seen by the view
        // at once.
        view = std::make_unique<PresetManagerView> (processor.apvts, [this] { return now; });
        view->setBounds (0, 0, 406, 212);
    }

    // Only builds the path and creates nothing. Some tests use it to make a folder where a preset
    // file would go.
    juce::File presetFile (const juce::String& name) const
    {
        return juce::File (folder.getFullPathName() + "/" + name + ".preset");
    }

    /** Leaves exactly these presets in the folder; the n-th sets the ratio to n + 2. */
    void keepOnlyPresets (const juce::StringArray& names)
    {
        // The search stays in the top folder and matches files only, so a subfolder survives, even
        // one whose name ends in .preset.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.preset"))
            file.deleteFile();

        // The differing ratios tell a test which file was loaded: for { "A", "B", "C" }, A holds
        // 2.0, B 3.0 and C 4.0.
        for (int i = 0; i < names.size(); ++i)
            presetFile (names[i]).replaceWithText ("<Parameters><PARAM id=\"ratio\" value=\"" + juce::String (i + 2)
                                                   + ".0\"/></Parameters>");
    }

    // This is the value in the parameter's own units, not the 0 to 1 range that
    // setValueNotifyingHost() takes.
    float ratio() const { return processor.apvts.getRawParameterValue ("ratio")->load(); }
    // A missing property also reads as an empty string here, so tests that must tell the two apart
    // ask hasProperty() instead.
    juce::String presetNameInState() const { return processor.apvts.state.getProperty ("presetName").toString(); }

    // Changes the name in the state only and loads no file. An empty name removes the property,
    // which gives the same state as when no preset was ever chosen.
    void setCurrentPreset (const juce::String& name)
    {
        if (name.isEmpty())
            processor.apvts.state.removeProperty ("presetName", nullptr);
        else
            processor.apvts.state.setProperty ("presetName", name, nullptr);
    }

    // This and the lookups below dereference what they find straight away, so they may be called
    // only while a view is open.
    juce::Label& label() const { return *dynamic_cast<juce::Label*> (findChild (*view, "Current Preset")); }
    juce::Button& button (const juce::String& name) const
    {
        return *dynamic_cast<juce::Button*> (findChild (*view, name));
    }
    PresetManagerViewBackground& background() const { return *findChild<PresetManagerViewBackground> (*view); }
    PresetManagerView::PresetListBox& list() const { return *findChild<PresetManagerView::PresetListBox> (*view); }

    /** A click as the button's own mouse handling sends it. */
    void click (juce::Button& b)
    {
        // triggerClick() only posts a message. The click handler runs when the queue is delivered,
        // so checks made without the next line would see the old state.
        b.triggerClick();
        deliverPostedCalls();
    }

    // The point is half-way down the 32-unit header and left of the first button at x = 326. It
    // toggles the dropdown: the same click opens a closed one and closes an open one.
    void clickHeader() { background().mouseDown (mouseEventOn (background(), { 200.0f, 16.0f })); }

    /** Opens the dropdown and lets the arrow finish turning. */
    void openDropdown()
    {
        // The dropdown must be closed and at rest, since a header click during the turn is
        // ignored. Moving the clock on 200 ms and ticking once ends the turn, so that the next
        // header click counts.
        clickHeader();
        now += 200;
        view->timerCallback();
    }

    /** The message box the browser shows, if any. */
    juce::AlertWindow* alert() const
    {
        // Looks only at the topmost modal component and gives null when that is something else,
        // such as the file dialog.
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    /** What the message box says, or nothing when none shows; closes it with OK. */
    juce::String closeAlert()
    {
        auto* box = alert();
        if (box == nullptr)
            return {};

        // The text is copied before the click because the box is gone by the time the wait ends.
        // If another message box lay beneath this one, alert() would stay non-null and the
        // expectation would fail.
        const auto description = box->getDescription();
        findChild<juce::TextButton> (*box)->triggerClick();
        EXPECT_TRUE (MessagePump::runUntil ([this] { return alert() == nullptr; }));
        return description;
    }

    /** Presses and releases the mouse on a row, through the list's own row handling. */
    void clickRow (int row)
    {
        // The row must be in view in an open, unscrolled list. Rows 0 to 4 are within reach, as
        // row 4 is hit at y = 135, while row 5 would need y = 165 in a list 160 high.
        auto* rowComponent = rowComponentAt (row);
        // On failure this leaves only the helper, not the test that called it, so the test's own
        // checks still run.
        ASSERT_NE (rowComponent, nullptr);
        // Press and release share one event at one position, so the list sees a click and not a
        // drag.
        const auto event = mouseEventOn (*rowComponent, { 60.0f, 15.0f });
        rowComponent->mouseDown (event);
        rowComponent->mouseUp (event);
    }

    /** The list's own component that paints a row, as the mouse finds it. */
    juce::Component* rowComponentAt (int row) const
    {
        auto* found = list().getComponentAt (60, row * 30 + 15);
        return found != &list() ? found : nullptr;
    }

    // The height is measured from the list's visible top, so any scrolled distance comes on top of
    // it.
    void hover (float yInList) { list().mouseMove (mouseEventOn (list(), { 60.0f, yInList })); }

    /** The colour at the left end of a row, where no text is drawn. */
    juce::Colour rowColour (const juce::Image& listImage, int row) const
    {
        // Needs a snapshot at scale 1 of an unscrolled list. At x = 5 the pixel lies clear of the
        // text, which starts 20 units in.
        return listImage.getPixelAt (5, row * 30 + 15);
    }

    const juce::File folder{ PresetManager::defaultDirectory() };
    KestraneAudioProcessor processor;
    BaseLookAndFeel lookAndFeel;
    // Milliseconds, changed only by the tests. The start leaves room to set the clock back a
    // minute without going below zero.
    juce::int64 now = 5'000'000;
    // Declared last, so it is destroyed before the processor and the clock even if TearDown did
    // not release it.
    std::unique_ptr<PresetManagerView> view;
};

//==============================================================================
TEST_F (PresetManagerViewTest, OpeningInstallsTheFactoryPresetsAndShowsNoPreset)
{
    openView();

    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.preset").size(), 10);
    EXPECT_EQ (list().getNumRows(), 10);
    EXPECT_EQ (label().getText(), "No Preset") << "a state without \"presetName\"";

    // Back to front, with the list hidden and the label letting clicks through.
    const auto& children = view->getChildren();
    // An assertion, because the lines below index into the children and need all six to be there.
    ASSERT_EQ (children.size(), 6);
    EXPECT_EQ (children[0], &background());
    EXPECT_EQ (children[1], &button ("Previous Preset"));
    EXPECT_EQ (children[2], &button ("Next Preset"));
    EXPECT_EQ (children[3], &button ("Save"));
    EXPECT_EQ (children[4], &list());
    EXPECT_EQ (children[5], &label());
    EXPECT_FALSE (list().isVisible());
    // Both start as true, so the check below passes only if the call really writes false.
    bool labelTakesClicks = true, childrenTakeClicks = true;
    label().getInterceptsMouseClicks (labelTakesClicks, childrenTakeClicks);
    // The label is the front-most child and spans x = 24 to 346, which covers much of the header
    // and the first 20 units of the Previous button at 326. If it took clicks, neither would
    // receive them there.
    EXPECT_FALSE (labelTakesClicks);
    EXPECT_EQ (label().findColour (juce::Label::textColourId), dropdownText);

    EXPECT_EQ (background().getBounds(), juce::Rectangle<int> (0, 0, 406, 32));
    EXPECT_EQ (button ("Previous Preset").getBounds(), juce::Rectangle<int> (326, 5, 22, 22));
    EXPECT_EQ (button ("Next Preset").getBounds(), juce::Rectangle<int> (350, 5, 22, 22));
    EXPECT_EQ (button ("Save").getBounds(), juce::Rectangle<int> (374, 5, 22, 22));
    EXPECT_EQ (label().getBounds(), juce::Rectangle<int> (24, 1, 322, 31));
}

TEST_F (PresetManagerViewTest, TheLabelShowsTheStatesPresetWhenItOpens)
{
    setCurrentPreset ("FET");
    openView();
    EXPECT_EQ (label().getText(), "FET");
}

TEST_F (PresetManagerViewTest, TheIconsAreTheEmbeddedArtInTheirColours)
{
    openView();

    // The floppy disk is recoloured from black; the triangles keep their grey.
    const auto drawn = [] (juce::Button& b)
    {
        // At four times the size a 22-unit button gives 88 by 88 pixels, enough for a sizeable
        // count of solid ones. Pixels on smoothed edges are not fully opaque and are left out, so
        // the map holds only the art's plain colours.
        const auto image = b.createComponentSnapshot (b.getLocalBounds(), true, 4.0f);
        std::map<juce::uint32, int> opaque;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() == 255)
                    ++opaque[c.getARGB()];
        return opaque;
    };

    const auto save = drawn (button ("Save"));
    ASSERT_FALSE (save.empty());
    EXPECT_GT (save.at (0xff696969), 200) << "Gray105";
    // A single solid black pixel would show that part of the icon escaped the recolouring.
    EXPECT_EQ (save.count (0xff000000), 0u);

    for (const auto* name : { "Previous Preset", "Next Preset" })
    {
        const auto triangle = drawn (button (name));
        ASSERT_EQ (triangle.count (0xffa0a0a0), 1u) << name;
        EXPECT_GT (triangle.at (0xffa0a0a0), 100) << name;
    }
}

//==============================================================================
struct StepCase
{
    const char* what;
    juce::StringArray presets;
    // Both expected results start from this name; the Previous click does not follow on from the
    // Next click.
    const char* current;
    const char* afterNext;
    const char* afterPrevious;
};

TEST_F (PresetManagerViewTest, NextAndPreviousStepThroughTheFolderAndWrap)
{
    // A name that is not found sends Next to the first preset and Previous to the last. The
    // lower-case "b" shows that the comparison is exact: if it matched "B", Next would give "C"
    // and Previous "A", the reverse of what is expected.
    const StepCase cases[] = {
        { "the last wraps to the first", { "A", "B", "C" }, "C", "A", "B" },
        { "the first wraps to the last", { "A", "B", "C" }, "A", "B", "C" },
        { "a middle one", { "A", "B", "C" }, "B", "C", "A" },
        { "no current name", { "A", "B", "C" }, "", "A", "C" },
        { "a name not in the folder", { "A", "B", "C" }, "Gone", "A", "C" },
        { "a single preset", { "Solo" }, "Solo", "Solo", "Solo" },
        { "names compare case and all", { "A", "B", "C" }, "b", "A", "C" },
    };

    openView();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The files change while the view stays open, so the buttons must go by what the folder
        // holds at the click, not by what it held on opening.
        keepOnlyPresets (c.presets);

        for (const auto& [buttonName, expected] :
             { std::pair{ "Next Preset", c.afterNext }, std::pair{ "Previous Preset", c.afterPrevious } })
        {
            SCOPED_TRACE (buttonName);
            setCurrentPreset (c.current);
            // Moves the ratio to the bottom of its range, so that a value left by the previous
            // click cannot pass for a fresh load. With the single preset, both clicks load the
            // same file.
            processor.apvts.getParameter ("ratio")->setValueNotifyingHost (0.0f);

            click (button (buttonName));

            EXPECT_EQ (presetNameInState(), expected);
            EXPECT_EQ (label().getText(), expected);
            // Turns the expected name back into its file's value: "C" has index 2 and so ratio 4.
            EXPECT_FLOAT_EQ (ratio(), static_cast<float> (c.presets.indexOf (expected) + 2)) << "the file was loaded";
        }
    }
}

TEST_F (PresetManagerViewTest, AnEmptyFolderLeavesNothingToStepToOrList)
{
    openView();
    keepOnlyPresets ({});

    click (button ("Next Preset"));
    click (button ("Previous Preset"));
    EXPECT_EQ (label().getText(), "No Preset");
    EXPECT_FALSE (processor.apvts.state.hasProperty ("presetName"));

    clickHeader();
    // The list held ten rows when the view opened, so zero here also shows that opening the
    // dropdown reads the folder again.
    EXPECT_EQ (list().getNumRows(), 0);
    const auto image = list().createComponentSnapshot (list().getLocalBounds());
    // Samples every third pixel both ways; a single one off the plain background would reveal a
    // row, a leftover name or a highlight.
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            ASSERT_EQ (image.getPixelAt (x, y), dropdownBackground) << x << ", " << y;
}

//==============================================================================
TEST_F (PresetManagerViewTest, OpeningTurnsTheArrowOverIn200Milliseconds)
{
    openView();
    const auto start = now;
    clickHeader();

    // No tick has run yet. The open state, the list and the size change with the click itself, and
    // only the arrow takes time.
    EXPECT_TRUE (view->isDropdownOpen());
    EXPECT_TRUE (view->isDropdownAnimating());
    EXPECT_TRUE (view->isTimerRunning());
    EXPECT_TRUE (list().isVisible());
    // The list's 160 units show five whole rows of 30 and a third of the next, so a longer folder
    // has to scroll.
    EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (10, 40, 386, 160));
    EXPECT_EQ (background().getBounds(), juce::Rectangle<int> (0, 0, 406, 212)) << "the size changes at once";

    now = start + 100;
    view->timerCallback();
    // Half the time gives 1 - 0.5 cubed = 0.875, so the turn starts fast and slows towards its
    // end. The value is exact in binary, which is why plain equality works.
    EXPECT_EQ (background().getOpenAmount(), 0.875f);
    EXPECT_TRUE (view->isTimerRunning());

    now = start + 199;
    view->timerCallback();
    // One millisecond short of the end the curve gives 1 - 0.005 cubed, about 0.99999988. A float
    // can still tell that from 1, so an early finish would show.
    EXPECT_LT (background().getOpenAmount(), 1.0f);

    now = start + 200;
    view->timerCallback();
    EXPECT_EQ (background().getOpenAmount(), 1.0f);
    EXPECT_FALSE (view->isDropdownAnimating());
    EXPECT_FALSE (view->isTimerRunning());
    EXPECT_TRUE (view->isDropdownOpen());
}

TEST_F (PresetManagerViewTest, ClosingTurnsItBackAndEndsExactlyOnZero)
{
    openView();
    clickHeader();
    // The opening turn has to end first, or the closing click below would be ignored.
    now += 200;
    view->timerCallback();

    const auto start = now;
    clickHeader();
    EXPECT_FALSE (view->isDropdownOpen());
    EXPECT_FALSE (list().isVisible());
    EXPECT_EQ (background().getBounds(), juce::Rectangle<int> (0, 0, 406, 32));

    now = start + 100;
    view->timerCallback();
    // Closing follows the same curve downwards: 1 - 0.875 = 0.125.
    EXPECT_EQ (background().getOpenAmount(), 0.125f);

    // This tick comes 50 ms late. Followed past its end, the curve would give 1 + 0.25 cubed and
    // so an amount of -0.015625, so the elapsed time has to be capped for the result to be exactly
    // zero.
    now = start + 250;
    view->timerCallback();
    EXPECT_EQ (background().getOpenAmount(), 0.0f);
    EXPECT_FALSE (view->isTimerRunning());
}

TEST_F (PresetManagerViewTest, HeaderClicksWhileTheArrowTurnsAreIgnored)
{
    openView();
    const auto start = now;
    clickHeader();

    now = start + 50;
    view->timerCallback();
    // Had this click counted, it would have closed the dropdown.
    clickHeader();
    EXPECT_TRUE (view->isDropdownOpen()) << "ignored while opening";

    now = start + 200;
    // The 200 ms still run from the first click. If the ignored click had restarted them, the
    // arrow would be turning here and the next click would be lost.
    view->timerCallback();
    clickHeader();
    EXPECT_FALSE (view->isDropdownOpen()) << "taken once the animation has ended";
}

TEST_F (PresetManagerViewTest, AnOutsideClickWhileOpeningClosesFromTheEndValue)
{
    openView();
    // Has no tie to the view and lies far from its 406 by 212 area, so its events count as clicks
    // elsewhere.
    juce::Component elsewhere;
    elsewhere.setBounds (2000, 2000, 50, 50);

    const auto start = now;
    clickHeader();
    now = start + 100;
    view->timerCallback();
    ASSERT_EQ (background().getOpenAmount(), 0.875f);

    // Unlike a header click, a click outside is acted on even while the arrow turns.
    view->mouseDown (mouseEventOn (elsewhere, { 10.0f, 10.0f }));
    EXPECT_FALSE (view->isDropdownOpen());
    EXPECT_TRUE (view->isDropdownAnimating());

    // The closing animation starts again from fully open.
    now = start + 200;
    view->timerCallback();
    // The closing is 100 of its 200 ms in, hence 1 - 0.875. Had it set out from the 0.875 reached
    // so far, the amount would be 0.875 * 0.125, about 0.109.
    EXPECT_EQ (background().getOpenAmount(), 0.125f);
}

TEST_F (PresetManagerViewTest, AClockThatGoesBackEndsTheAnimation)
{
    openView();
    clickHeader();

    // The elapsed time is now negative. Waiting for it to reach 200 ms would keep the arrow
    // turning for over a minute, so the next tick has to jump to the end value and stop the timer.
    now -= 60'000; // the wall clock was set back a minute
    view->timerCallback();
    EXPECT_EQ (background().getOpenAmount(), 1.0f);
    EXPECT_FALSE (view->isDropdownAnimating());
    EXPECT_FALSE (view->isTimerRunning());
}

//==============================================================================
class PresetBrowserInTheEditor : public ::testing::TestWithParam<int>
{
};

TEST_P (PresetBrowserInTheEditor, OutsideClicksCloseTheDropdownAtTheEditorsScale)
{
    KestraneAudioProcessor processor;
    // The size is stored before the editor is built, because the editor takes its size from the
    // processor.
    processor.editorWidth = GetParam();
    // Multiplying first matters in whole numbers, as 1916 / 3462 alone would be 0. A width of 865
    // gives a height of 478 and 1731 gives 958.
    processor.editorHeight = GetParam() * 1916 / 3462;
    KestraneAudioProcessorEditor editor (processor);
    ASSERT_EQ (editor.getWidth(), GetParam());

    auto* view = findChild<PresetManagerView> (editor);
    ASSERT_NE (view, nullptr);
    auto& panel = *view->getParentComponent();
    auto* header = findChild<PresetManagerViewBackground> (*view);
    header->mouseDown (mouseEventOn (*header, { 200.0f, 16.0f }));
    ASSERT_TRUE (view->isDropdownOpen());

    // Points in the panel's design units; the browser covers (663, 91, 406, 212).
    const juce::Point<float> inside[] = { { 664.0f, 92.0f }, { 1068.0f, 302.0f }, { 1000.0f, 150.0f } };
    // The browser ends at x = 1069 and y = 303. The first two points lie one unit inside opposite
    // corners, and the last four outside points lie one unit beyond each edge in turn.
    for (const auto point : inside)
    {
        view->mouseDown (mouseEventOn (panel, point));
        EXPECT_TRUE (view->isDropdownOpen()) << point.toString();
    }

    const juce::Point<float> outside[] = {
        { 325.0f, 180.0f }, // the threshold dial
        { 662.0f, 150.0f }, { 1070.0f, 150.0f }, { 800.0f, 90.0f }, { 800.0f, 304.0f },
    };
    for (const auto point : outside)
    {
        view->mouseDown (mouseEventOn (panel, point));
        EXPECT_FALSE (view->isDropdownOpen()) << point.toString();

        // Open again once the closing has ended.
        MessagePump::runUntil ([&] { return ! view->isDropdownAnimating(); });
        // This view runs on the real clock, so the wait above is needed: a header click during the
        // closing turn would be ignored and the assertion below would fail.
        header->mouseDown (mouseEventOn (*header, { 200.0f, 16.0f }));
        ASSERT_TRUE (view->isDropdownOpen());
    }
}

// The full design width, its half and its quarter, the last rounded down from 865.5.
INSTANTIATE_TEST_SUITE_P (Widths, PresetBrowserInTheEditor, ::testing::Values (865, 1731, 3462));

//==============================================================================
TEST_F (PresetManagerViewTest, RowsShowHoverAndSelection)
{
    openView();
    clickHeader();
    list().selectRow (1);
    hover (2 * 30 + 15);
    ASSERT_EQ (list().getHoveredRow(), 2);

    auto image = list().createComponentSnapshot (list().getLocalBounds());
    EXPECT_TRUE (closeTo (rowColour (image, 0), dropdownBackground)) << "neither";
    // Row 1 is selected but not hovered. Going from 232 towards 105 at 0x4c of 255 gives about 194
    // per channel, against about 213 for the hovered row, so closeTo's margin of 2 cannot confuse
    // them.
    EXPECT_TRUE (
        closeTo (rowColour (image, 1), dropdownBackground.overlaidWith (dropdownText.withAlpha ((juce::uint8) 0x4c))))
        << "selected";
    EXPECT_TRUE (
        closeTo (rowColour (image, 2), dropdownBackground.overlaidWith (dropdownText.withAlpha ((juce::uint8) 0x26))))
        << "hovered";

    hover (1 * 30 + 15);
    image = list().createComponentSnapshot (list().getLocalBounds());
    // Both together have a strength of their own, about half, which gives roughly 168. Laying the
    // two single tints over each other would give about 181.
    EXPECT_TRUE (
        closeTo (rowColour (image, 1), dropdownBackground.overlaidWith (dropdownText.withAlpha ((juce::uint8) 0x80))))
        << "hovered and selected";
    EXPECT_TRUE (closeTo (rowColour (image, 2), dropdownBackground)) << "no longer hovered";

    list().mouseExit (mouseEventOn (list(), { 60.0f, -5.0f }));
    EXPECT_EQ (list().getHoveredRow(), -1);
}

TEST_F (PresetManagerViewTest, TheHoveredRowCountsTheScrolledOffset)
{
    openView();
    clickHeader();
    ASSERT_EQ (list().getNumRows(), 10);

    hover (10.0f);
    EXPECT_EQ (list().getHoveredRow(), 0);

    // Ten rows take 300 units and 160 are visible, so the list can scroll up to 140 and a position
    // of 45 is reached in full.
    list().getViewport()->setViewPosition (0, 45);
    hover (10.0f);
    EXPECT_EQ (list().getHoveredRow(), 1) << "(45 + 10) / 30";

    // Moves over a row's component reach the list as well: row 3 starts
    // 45 units down the scrolled list.
    auto* row = list().getComponentAt (60, 70);
    ASSERT_NE (row, nullptr);
    // The event's y of 5 is relative to the row. In the list that is 45 + 5 = 50, and (50 + 45) /
    // 30 gives row 3; taken as it stands, the 5 would give (5 + 45) / 30, row 1.
    list().mouseMove (mouseEventOn (*row, { 60.0f, 5.0f }));
    EXPECT_EQ (list().getHoveredRow(), 3);

    // Below the last row there is none.
    keepOnlyPresets ({ "A", "B" });
    view->loadPresetList();
    list().getViewport()->setViewPosition (0, 0);
    // By position alone this would be row 3, but the two remaining rows end at 60.
    hover (100.0f);
    EXPECT_EQ (list().getHoveredRow(), -1);
}

TEST_F (PresetManagerViewTest, ALongNameEndsInAnEllipsisAtTheRowsEdge)
{
    openView();
    // Must come before the header click, since the list takes its names from the folder as it
    // opens.
    keepOnlyPresets ({ "A preset with a very long name that goes on and on, far beyond the right edge of its row" });
    clickHeader();

    constexpr float scale = 2.0f;
    const auto image = list().createComponentSnapshot ({ 0, 0, list().getWidth(), 30 }, true, scale);

    // Columns holding text, and for each its topmost and lowest text pixel.
    int left = image.getWidth(), right = -1;
    // Each column starts out empty, with its top at the image height and its bottom at -1. The
    // first text pixel replaces both, so a bottom still at -1 means that the column holds no text.
    std::vector<std::pair<int, int>> extent (static_cast<size_t> (image.getWidth()), { image.getHeight(), -1 });
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getPerceivedBrightness() < 0.7f)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                auto& [top, bottom] = extent[static_cast<size_t> (x)];
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }

    EXPECT_GE (left, 20 * scale) << "the text starts 20 units in";
    EXPECT_LE (left, 23 * scale);
    EXPECT_LT (right, image.getWidth());
    // The image is 772 pixels wide, so the last text pixel must lie beyond 732, within 20 units of
    // the edge. A name cut off much too early would fail here.
    EXPECT_GT (right, image.getWidth() - 20 * scale) << "the text fills the row";

    // The last few units are the ellipsis: dots, far lower than any letter.
    for (int x = right - static_cast<int> (6 * scale); x <= right; ++x)
    {
        // Columns between the dots hold no text and are skipped. The others may span at most 5
        // pixels, which is 2.5 units at this scale.
        if (const auto [top, bottom] = extent[static_cast<size_t> (x)]; bottom >= 0)
        {
            EXPECT_LE (bottom - top, static_cast<int> (2.5f * scale)) << "column " << x;
        }
    }
}

//==============================================================================
TEST_F (PresetManagerViewTest, ClickingARowLoadsItClosesTheListAndKeepsItSelected)
{
    openView();
    clickHeader();
    now += 200;
    view->timerCallback();

    clickRow (2);

    EXPECT_EQ (presetNameInState(), "British Bus - Slow");
    EXPECT_EQ (label().getText(), "British Bus - Slow");
    EXPECT_FLOAT_EQ (ratio(), 2.5f);
    EXPECT_FALSE (view->isDropdownOpen());
    EXPECT_FALSE (list().isVisible());

    // Lets the closing turn end, or the header click below would be ignored and the list would
    // stay hidden.
    now += 200;
    view->timerCallback();
    clickHeader();
    // Opening reads the folder again, and the selection has to survive that.
    EXPECT_TRUE (list().isRowSelected (2));
    const auto image = list().createComponentSnapshot (list().getLocalBounds());
    EXPECT_TRUE (
        closeTo (rowColour (image, 2), dropdownBackground.overlaidWith (dropdownText.withAlpha ((juce::uint8) 0x4c))));
}

TEST_F (PresetManagerViewTest, TheListReadsTheFolderEachTimeItOpens)
{
    openView();
    ASSERT_EQ (list().getNumRows(), 10);

    presetFile ("Added Meanwhile").replaceWithText ("<Parameters><PARAM id=\"ratio\" value=\"9.0\"/></Parameters>");
    openDropdown();
    ASSERT_EQ (list().getNumRows(), 11);
    clickRow (0); // sorts before "American Bus"
    EXPECT_EQ (presetNameInState(), "Added Meanwhile");
    EXPECT_FLOAT_EQ (ratio(), 9.0f);

    now += 200;
    view->timerCallback();
    presetFile ("Added Meanwhile").deleteFile();
    presetFile ("VCA").deleteFile();
    openDropdown();
    // Of the eleven presets two are gone, the added one and "VCA". Row 0 therefore moves back to
    // the first factory preset.
    EXPECT_EQ (list().getNumRows(), 9);
    clickRow (0);
    EXPECT_EQ (presetNameInState(), "American Bus");
}

//==============================================================================
/** A folder of presets of which some do not load: in list order "Alpha" (ratio
    2) and "Charlie" (ratio 3) load; "Broken" holds plain text, "Cut Short" XML
    that stops half-way and "Doubled" an element with the same attribute twice,
    which the state reader refuses.
*/
class PresetsThatDoNotLoadTest : public PresetManagerViewTest
{
protected:
    void SetUp() override
    {
        PresetManagerViewTest::SetUp();
        // Opening comes first, so the factory presets it installs are already there for
        // writeFolder() to clear away.
        openView();
        writeFolder();
    }

    void writeFolder()
    {
        // Clears out other preset files first, so calling this again brings the folder back to its
        // five files whatever a test added or deleted.
        keepOnlyPresets ({ "Alpha", "Charlie" });
        presetFile ("Broken").replaceWithText ("slow & gentle, ratio 4");
        presetFile ("Cut Short")
            .replaceWithText ("<?xml version=\"1.0\"?>\n<Parameters presetName=\"Cut Short\">\n"
                              "  <PARAM id=\"ratio\" val");
        presetFile ("Doubled").replaceWithText (
            "<Parameters><PARAM id=\"ratio\" value=\"6.0\" value=\"7.0\"/></Parameters>");
    }

    static constexpr auto unreadable = "its file could not be read as a preset";

    /** What the message box says of a preset that did not load. */
    static juce::String notLoaded (const juce::String& name, const juce::String& reason = unreadable)
    {
        return "Preset not loaded. \"" + name + "\" was not loaded: " + reason + ".";
    }

    // alert() sees only the topmost box, so this count is what reveals several boxes stacked up.
    static int modalComponents() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }
};

TEST_F (PresetsThatDoNotLoadTest, NextAndPreviousPassThemAndReportTheFirst)
{
    // In list order the folder reads Alpha, Broken, Charlie, Cut Short, Doubled. Next from Charlie
    // fails on Cut Short and Doubled, wraps and loads Alpha; only Cut Short, the first one tried,
    // is reported.
    const struct
    {
        const char* current;
        const char* buttonName;
        const char* loads;
        float ratio;
        const char* reported;
    } cases[] = {
        { "Alpha", "Next Preset", "Charlie", 3.0f, "Broken" },
        { "Charlie", "Next Preset", "Alpha", 2.0f, "Cut Short" },   // and "Doubled", then the wrap
        { "Alpha", "Previous Preset", "Charlie", 3.0f, "Doubled" }, // the wrap, then "Cut Short"
        { "Charlie", "Previous Preset", "Alpha", 2.0f, "Broken" },
        { "", "Next Preset", "Alpha", 2.0f, "" },
        { "", "Previous Preset", "Charlie", 3.0f, "Doubled" },
        { "Broken", "Next Preset", "Charlie", 3.0f, "" }, // the current one need not load
        { "Doubled", "Next Preset", "Alpha", 2.0f, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.buttonName) + " from \"" + c.current + "\"");
        setCurrentPreset (c.current);
        processor.apvts.getParameter ("ratio")->setValueNotifyingHost (0.0f);

        click (button (c.buttonName));

        EXPECT_EQ (presetNameInState(), c.loads);
        EXPECT_EQ (label().getText(), c.loads);
        EXPECT_FLOAT_EQ (ratio(), c.ratio);
        EXPECT_LE (modalComponents(), 1) << "one message box at most";
        // Also closes the box, so that the next case starts with none open.
        EXPECT_EQ (closeAlert(), juce::String (c.reported).isEmpty() ? juce::String() : notLoaded (c.reported));
    }
}

TEST_F (PresetsThatDoNotLoadTest, WhenNoneLoadsTheArrowsChangeNothing)
{
    presetFile ("Alpha").deleteFile();
    presetFile ("Charlie").deleteFile();
    setCurrentPreset ("Broken");
    setPlainValue (processor.apvts, "ratio", 5.0f);
    // The copy takes in the current parameter values as well as the preset name, so comparing the
    // text catches a change to either.
    const auto state = processor.apvts.copyState().toXmlString();

    // Only Broken, Cut Short and Doubled remain. From Broken, Next meets Cut Short first and
    // Previous wraps to Doubled, and the search must end after one round instead of going on for
    // ever.
    for (const auto& [buttonName, firstTried] :
         { std::pair{ "Next Preset", "Cut Short" }, std::pair{ "Previous Preset", "Doubled" } })
    {
        SCOPED_TRACE (buttonName);
        click (button (buttonName));

        EXPECT_EQ (processor.apvts.copyState().toXmlString(), state);
        EXPECT_EQ (label().getText(), "Broken");
        EXPECT_EQ (modalComponents(), 1) << "one message box, once round the list";
        EXPECT_EQ (closeAlert(), notLoaded (firstTried));
    }
}

TEST_F (PresetsThatDoNotLoadTest, ARowThatDoesNotLoadKeepsTheLabelAndSaysWhy)
{
    const struct
    {
        const char* what;
        // Also the index into the names below, which are in the list's order.
        int row;
        const char* reason;
    } cases[] = {
        { "plain text", 1, unreadable },
        { "cut-short XML", 3, unreadable },
        { "a refused document", 4, unreadable },
        { "a file that went", 2, "its file is not there" },
    };

    const char* const names[] = { "Alpha", "Broken", "Charlie", "Cut Short", "Doubled" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setCurrentPreset ("Alpha");
        const auto state = processor.apvts.copyState().toXmlString();
        // Setting the name in the state is not a load, so the test keeps whatever the label shows
        // now and does not assume it is "Alpha".
        const auto shown = label().getText();
        openDropdown();
        ASSERT_EQ (list().getNumRows(), 5);

        // Read again after the click: the one added meanwhile shows, the one gone does not.
        presetFile ("Echo").replaceWithText ("<Parameters/>");
        if (c.row == 2)
            presetFile ("Charlie").deleteFile();

        // The open list still has its five old rows, so in the last case row 2 is Charlie although
        // its file has just gone.
        clickRow (c.row);

        EXPECT_EQ (processor.apvts.copyState().toXmlString(), state) << "the host sees no change";
        EXPECT_EQ (label().getText(), shown);
        // Echo makes six, and losing Charlie brings it back to five. The list is read again even
        // though the load failed.
        EXPECT_EQ (list().getNumRows(), c.row == 2 ? 5 : 6);
        EXPECT_FALSE (view->isDropdownOpen()) << "the dropdown closes as usual";
        EXPECT_EQ (closeAlert(), notLoaded (names[c.row], c.reason));

        now += 200;
        view->timerCallback();
        // Removes Echo and restores Charlie, so the next case finds five rows again.
        writeFolder();
    }
}

//==============================================================================
/** Drives the framework's own file browser, which the save button opens where
    the desktop has no native dialog (none is installed here).
*/
class PresetSaveDialogTest : public PresetManagerViewTest
{
protected:
    void SetUp() override
    {
        PresetManagerViewTest::SetUp();
        // Skipping in SetUp keeps the test body from running at all, as it could not drive a
        // native dialog.
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "this desktop has a native file dialog";
    }

    /** Opens the dialog; the name field has the keyboard focus. */
    juce::TextEditor& openDialog()
    {
        click (button ("Save"));
        dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        // This function returns a reference, so it cannot use the ASSERT macros, which need a void
        // return type. The exception ends the test as a failure instead.
        if (dialog == nullptr)
            throw std::runtime_error ("no file browser opened");

        auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
        if (field == nullptr || ! dialog->isParentOf (field))
            throw std::runtime_error ("the name field has no focus");
        return *field;
    }

    void type (juce::TextEditor& field, const juce::String& text, int keyCode)
    {
        field.insertTextAtCaret (text);
        field.keyPressed (juce::KeyPress (keyCode));
        deliverPostedCalls();
    }

    bool waitUntilTheDialogHasGone()
    {
        // The safe pointer turns null by itself once the dialog has been deleted, so this waits
        // for the component to go and not merely for it to be hidden.
        return MessagePump::runUntil ([this] { return dialog == nullptr; });
    }

    juce::Component::SafePointer<juce::FileChooserDialogBox> dialog;
};

TEST_F (PresetSaveDialogTest, ReturnSavesTheTypedNameIntoThePresetFolder)
{
    openView();
    type (openDialog(), "Mine", juce::KeyPress::returnKey);
    ASSERT_TRUE (waitUntilTheDialogHasGone());

    EXPECT_TRUE (presetFile ("Mine").existsAsFile());
    EXPECT_EQ (label().getText(), "Mine");
    EXPECT_EQ (presetNameInState(), "Mine");
    EXPECT_EQ (list().getNumRows(), 11);
    EXPECT_EQ (alert(), nullptr);
}

TEST_F (PresetSaveDialogTest, ANameChosenInAnotherFolderIsSavedIntoThePresetFolder)
{
    openView();
    // Lies beside the directory that SetUp deletes, not inside it, so a file found there could not
    // have come from the preset folder.
    const auto elsewhere = folder.getParentDirectory().getParentDirectory().getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());

    auto& field = openDialog();
    type (field, elsewhere.getChildFile ("Moved").getFullPathName(), juce::KeyPress::returnKey); // goes there
    ASSERT_NE (dialog, nullptr);
    // The first Return only moved the browser to the other folder and left the name in the field;
    // this second one confirms it.
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waitUntilTheDialogHasGone());

    EXPECT_TRUE (presetFile ("Moved").existsAsFile());
    // Only the name is taken from the chosen path, so nothing may be left behind in the other
    // folder.
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (label().getText(), "Moved");
}

TEST_F (PresetSaveDialogTest, EscapeSavesNothingButRefreshesTheList)
{
    setCurrentPreset ("FET");
    openView();
    auto& field = openDialog();
    presetFile ("Added Meanwhile").replaceWithText ("<Parameters/>");

    type (field, "Nope", juce::KeyPress::escapeKey);
    ASSERT_TRUE (waitUntilTheDialogHasGone());

    EXPECT_FALSE (presetFile ("Nope").exists());
    EXPECT_EQ (label().getText(), "FET");
    EXPECT_EQ (presetNameInState(), "FET");
    // Ten factory presets and the file added while the dialog was open. Cancelling still reads the
    // folder again.
    EXPECT_EQ (list().getNumRows(), 11);
}

TEST_F (PresetSaveDialogTest, ARefusedNameIsReportedAndNotShown)
{
    setCurrentPreset ("FET");
    openView();
    type (openDialog(), "back\\slash", juce::KeyPress::returnKey);
    ASSERT_TRUE (waitUntilTheDialogHasGone());

    EXPECT_EQ (label().getText(), "FET");
    EXPECT_EQ (presetNameInState(), "FET");
    // Counts folders as well as files, so neither a new file nor a new directory may come from the
    // refused name.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 10);

    ASSERT_NE (alert(), nullptr);
    EXPECT_EQ (alert()->getDescription(),
               "Preset not saved. \"back\\slash\" was not saved: the name is not a plain file name.");
}

TEST_F (PresetSaveDialogTest, AFailedWriteIsReportedAndNotShown)
{
    openView();
    // A folder of that name, holding something, cannot be replaced by a file.
    presetFile ("Taken").getChildFile ("kept").create();

    type (openDialog(), "Taken", juce::KeyPress::returnKey);
    ASSERT_TRUE (waitUntilTheDialogHasGone());

    EXPECT_EQ (label().getText(), "No Preset");
    // The name must not reach the state before the file has been written, or a failed save would
    // leave the state naming a preset that was never stored.
    EXPECT_FALSE (processor.apvts.state.hasProperty ("presetName"));
    ASSERT_NE (alert(), nullptr);
    EXPECT_EQ (alert()->getDescription(), "Preset not saved. \"Taken\" was not saved: the file could not be written.");

    // OK closes it.
    findChild<juce::TextButton> (*alert())->triggerClick();
    EXPECT_TRUE (MessagePump::runUntil ([this] { return alert() == nullptr; }));
}

TEST_F (PresetSaveDialogTest, DialogsCloseWithTheBrowser)
{
    openView();
    openDialog();
    // Nobody answers the dialog here; it has to close because its owner is destroyed.
    view.reset();
    EXPECT_TRUE (waitUntilTheDialogHasGone());

    openView();
    presetFile ("Taken").getChildFile ("kept").create();
    type (openDialog(), "Taken", juce::KeyPress::returnKey);
    ASSERT_TRUE (waitUntilTheDialogHasGone());
    ASSERT_NE (alert(), nullptr);

    // The second half does the same with a message box: without a click on OK, it must be gone
    // once the queue has been delivered.
    view.reset();
    deliverPostedCalls();
    EXPECT_EQ (alert(), nullptr);
}
