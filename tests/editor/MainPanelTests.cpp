/*
 * Checks MainPanel on a real processor: where its children lie, what its artwork and labels show,
 * and how its dials follow the "digital_opto" parameter. A parameter change does not reach the
 * dials at once but through a call posted to the message loop. The tests therefore set the value,
 * run deliverPostedCalls and only then read the dials' states as a string of seven digits. The
 * processor belongs to the fixture and outlives the panels, so one test can replace a panel while
 * the parameter keeps its value.
 */
#include "EditorTestSupport.h"
#include "editor/LargeDial.h"
#include "editor/LookAndFeel.h"
#include "editor/MainPanel.h"
#include "editor/Util.h"
#include "support/MessagePump.h"
#include "support/ParameterValues.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace EditorTestSupport;

namespace
{
// Searches direct children only and stops at the first one with the name. The result is null when
// there is none, or when that child is not a label, so callers assert on it before use.
juce::Label* findLabel (juce::Component& panel, const juce::String& name)
{
    for (auto* child : panel.getChildren())
        if (child->getName() == name)
            return dynamic_cast<juce::Label*> (child);
    return nullptr;
}

/** The dials in the panel's stacking order, left to right. */
std::vector<LargeDial*> dialsOf (juce::Component& panel)
{
    // getChildren runs from the back to the front. That this is also left to right follows from
    // the order in which the panel stacks its dials: x is 74, 262, 388, 514, 1090, 1216 and 1342.
    std::vector<LargeDial*> dials;
    for (auto* child : panel.getChildren())
        if (auto* dial = dynamic_cast<LargeDial*> (child))
            dials.push_back (dial);
    return dials;
}

// Counted from zero in the order of dialsOf: high pass, threshold, ratio, knee, then attack.
constexpr size_t attackIndex = 4;

/** Which of the seven dials are disabled, left to right, as "0000110". */
std::string disabledDials (juce::Component& panel)
{
    // One digit per dial, so a single comparison checks both that the right dials changed and that
    // the others did not.
    std::string states;
    for (auto* dial : dialsOf (panel))
        states += dial->isDisabled() ? '1' : '0';
    return states;
}

/** Sets "digital_opto" the way the host or the toggle does: 0 Digital, 1 Opto. */
void setDigitalOpto (KestraneAudioProcessor& processor, float choice)
{
    setPlainValue (processor.apvts, Params::idOf (Params::ID::digitalOpto), choice);
}
} // namespace

class MainPanelTest : public ::testing::Test
{
protected:
    std::unique_ptr<MainPanel> makePanel()
    {
        auto panel = std::make_unique<MainPanel> (processor, processor.guiState, processor.apvts);
        panel->setBounds (0, 0, 1731, 958);
        // Components start out invisible, and getComponentAt finds nothing in an invisible panel.
        panel->setVisible (true);
        return panel;
    }

    // Panels hold on to this processor and are locals of the test bodies, so they are gone before
    // the fixture's members are destroyed.
    KestraneAudioProcessor processor;
    BaseLookAndFeel lookAndFeel;
};

TEST_F (MainPanelTest, ChildrenInStackingOrderAtTheirPlaces)
{
    auto panel = makePanel();

    const struct
    {
        const char* name;
        juce::Rectangle<int> bounds;
        const char* scaleText = nullptr; // for the high-pass dial's scale labels
    } expected[] = {
        { "", { 0, 0, 1731, 958 } },    // the artwork
        { "", { 606, 43, 518, 28 } },   // the navigation bar
        { "", { 70, 307, 1598, 559 } }, // the waveform display
        { "", { 663, 91, 406, 212 } },  // the preset browser
        { "OptoLabel", { 1557, 155, 76, 21 } },
        { "", { 74, 115, 127, 136 } }, // high pass
        { "", { 72, 194, 45, 45 }, "20hz" },
        { "", { 47, 143, 45, 45 }, "40hz" },
        { "", { 88, 103, 45, 45 }, "120hz" },
        { "", { 141, 103, 45, 45 }, "300hz" },
        { "", { 182, 143, 45, 45 }, "500hz" },
        { "", { 157, 194, 45, 45 }, "1khz" },
        { "", { 262, 115, 127, 136 } },  // threshold
        { "", { 388, 115, 127, 136 } },  // ratio
        { "", { 514, 115, 127, 136 } },  // knee
        { "", { 1090, 115, 127, 136 } }, // attack
        { "", { 1216, 115, 127, 136 } }, // release
        { "", { 1342, 115, 127, 136 } }, // make-up gain
        { "", { 1575, 188, 39, 24 } },   // the digital/opto toggle
        { "Version", { 1125, 43, 300, 28 } },
    };

    const auto& children = panel->getChildren();
    // Asserted, not merely expected, because the loop and the fixed positions below index into the
    // children.
    ASSERT_EQ (children.size(), static_cast<int> (std::size (expected)));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        auto* child = children[static_cast<int> (i)];
        EXPECT_EQ (child->getName(), expected[i].name) << "stacking position " << i;
        EXPECT_EQ (child->getBoundsInParent(), expected[i].bounds) << "stacking position " << i;
        EXPECT_TRUE (child->isVisible()) << "stacking position " << i;

        // Rows without a scale text leave the pointer null and skip this check.
        if (expected[i].scaleText != nullptr)
        {
            auto* label = dynamic_cast<juce::Label*> (child);
            ASSERT_NE (label, nullptr) << "stacking position " << i;
            EXPECT_EQ (label->getText(), expected[i].scaleText);
        }
    }

    const auto dials = dialsOf (*panel);
    ASSERT_EQ (dials.size(), 7u);
    // Later children are drawn over earlier ones, so position 5 puts the dial beneath the labels
    // at positions 6 to 11.
    EXPECT_EQ (children[5], dials[0]) << "the high-pass dial lies under its own scale texts";
    EXPECT_NE (dynamic_cast<NavBar*> (children[1]), nullptr);
    EXPECT_NE (dynamic_cast<WaveformComponent*> (children[2]), nullptr);
    EXPECT_NE (dynamic_cast<PresetManagerView*> (children[3]), nullptr);
    EXPECT_NE (dynamic_cast<OptoReleaseComponent*> (children[18]), nullptr);

    auto* artwork = dynamic_cast<juce::DrawableImage*> (children.getFirst());
    ASSERT_NE (artwork, nullptr);
    // The image has twice the panel's size each way, 2 x 1731 by 2 x 958, and is shown at half
    // scale.
    EXPECT_EQ (artwork->getImage().getBounds(), juce::Rectangle<int> (0, 0, 3462, 1916));
}

TEST_F (MainPanelTest, ArtworkShowsTheLightFrameAndTheDarkDisplayField)
{
    auto panel = makePanel();
    // At scale 1 a pixel of the snapshot is one unit of the panel, so the layout's coordinates can
    // be used as they are.
    const auto snapshot = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (snapshot.getBounds(), juce::Rectangle<int> (0, 0, 1731, 958));

    const auto brightness = [&] (int x, int y) { return snapshot.getPixelAt (x, y).getPerceivedBrightness(); };
    // The middle of the field: 70 + 1598 / 2 is 869, and 307 + 559 / 2 is 586 when truncated.
    EXPECT_LT (brightness (869, 586), 0.25f) << "inside the display field (70, 307, 1598, 559)";
    EXPECT_LT (brightness (100, 330), 0.25f);
    EXPECT_GT (brightness (35, 586), 0.7f) << "the frame beside the field";
    // The field ends at y 866 (307 + 559), so this point lies 34 units below it.
    EXPECT_GT (brightness (869, 900), 0.7f) << "the frame below the field";
}

TEST_F (MainPanelTest, LayoutDoesNotDependOnThePanelsSize)
{
    auto panel = makePanel();
    auto* version = findLabel (*panel, "Version");
    ASSERT_NE (version, nullptr);

    // Half the usual size, which leaves the label at x 1125 beyond the panel's right edge; its
    // bounds must stay the same even so.
    panel->setBounds (0, 0, 865, 479);
    EXPECT_EQ (version->getBounds(), juce::Rectangle<int> (1125, 43, 300, 28));
}

TEST_F (MainPanelTest, OpticalLabel)
{
    auto panel = makePanel();
    auto* label = findLabel (*panel, "OptoLabel");
    ASSERT_NE (label, nullptr);

    EXPECT_EQ (label->getText(), "OPTICAL");
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (label->getFont(), BaseLookAndFeel::getFont (500, 23));
    // 23 x 0.9 is 20.7, truncated to 20.
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 20.0f);
    EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), 0xff3d3d3du);
}

TEST_F (MainPanelTest, VersionLabel)
{
    auto panel = makePanel();
    auto* label = findLabel (*panel, "Version");
    ASSERT_NE (label, nullptr);

    EXPECT_EQ (label->getText(), "v1.0.6");
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::left));
    EXPECT_EQ (label->getFont(), BaseLookAndFeel::getFont (600, 16));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 14.0f);
    // The same grey as "Gray105" but with alpha 0x40, 64 of 255 or about a quarter.
    EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), 0x40696969u);
    EXPECT_EQ (panel->getChildren().getLast(), label) << "the version label lies on top";
}

//==============================================================================
TEST_F (MainPanelTest, OptoDisablesAttackAndReleaseAfterThePostedCall)
{
    auto panel = makePanel();
    ASSERT_EQ (disabledDials (*panel), "0000000");

    setDigitalOpto (processor, 1.0f);
    // A direct update would already show here; the unchanged string proves that the work is
    // deferred.
    EXPECT_EQ (disabledDials (*panel), "0000000") << "acts only on the message loop's next turn";
    deliverPostedCalls();
    EXPECT_EQ (disabledDials (*panel), "0000110") << "attack and release only";

    setDigitalOpto (processor, 0.0f);
    deliverPostedCalls();
    EXPECT_EQ (disabledDials (*panel), "0000000");
}

TEST_F (MainPanelTest, PanelBuiltWhileOptoIsSelectedStartsDisabled)
{
    // Set before the panel exists, so no change arrives later to trigger an update. The panel has
    // to read the value while it is built, and no posted call is run before the check.
    setDigitalOpto (processor, 1.0f);
    auto panel = makePanel();
    EXPECT_EQ (disabledDials (*panel), "0000110");

    // Laid out disabled from the first frame: the sliders take no clicks.
    const auto dials = dialsOf (*panel);
    // The dial's bounds are relative to the panel, which is what getComponentAt expects: the
    // centre is (1153, 183).
    const auto pointInAttack = dials[attackIndex]->getBounds().getCentre();
    EXPECT_NE (panel->getComponentAt (pointInAttack), nullptr);
    EXPECT_EQ (dynamic_cast<juce::Slider*> (panel->getComponentAt (pointInAttack)), nullptr);
    // The counter-check on a dial that is enabled. Its centre (137, 183) lies clear of the scale
    // labels stacked above it, so they cannot be found in place of the slider.
    EXPECT_NE (dynamic_cast<juce::Slider*> (panel->getComponentAt (dials[0]->getBounds().getCentre())), nullptr);
}

TEST_F (MainPanelTest, LastOfSeveralQuickChangesWins)
{
    auto panel = makePanel();
    // Each value differs from the one before, and the last differs from the starting state, so the
    // dials must really change. The result is the same whether the posted calls run singly or
    // merged.
    for (const float choice : { 1.0f, 0.0f, 1.0f, 0.0f, 1.0f })
        setDigitalOpto (processor, choice);

    deliverPostedCalls();
    EXPECT_EQ (disabledDials (*panel), "0000110");
}

TEST_F (MainPanelTest, ChangeFromAnotherThreadReachesThePanel)
{
    auto panel = makePanel();
    std::thread host ([this] { setDigitalOpto (processor, 1.0f); });
    // Joined before the calls are delivered, so the change is complete and its call is already
    // waiting for this thread.
    host.join();

    deliverPostedCalls();
    EXPECT_EQ (disabledDials (*panel), "0000110");
}

TEST_F (MainPanelTest, OtherParametersLeaveTheDialsAlone)
{
    auto panel = makePanel();
    auto* attack = processor.apvts.getParameter (Params::idOf (Params::ID::attack));
    // Attack belongs to a dial that Opto disables, which makes it a likely one to be confused with
    // the switch itself.
    attack->setValueNotifyingHost (1.0f);
    processor.apvts.getParameter (Params::idOf (Params::ID::sidechain))->setValueNotifyingHost (1.0f);

    deliverPostedCalls();
    EXPECT_EQ (disabledDials (*panel), "0000000");
}

TEST_F (MainPanelTest, ChangeAfterThePanelWentDoesNothing)
{
    auto panel = makePanel();
    setDigitalOpto (processor, 1.0f); // posted while the panel lives
    panel.reset();
    // This also puts the parameter back to Digital, so the next panel starts with "0000000" and a
    // stale Opto call would stand out as "0000110".
    setDigitalOpto (processor, 0.0f); // the listener is gone

    // A new panel, perhaps where the old one was, shows "Digital"; the call
    // posted for the old one, which would show "Opto", is dropped.
    auto next = makePanel();
    // Checked before the calls run as well, so that a failure afterwards can only come from the
    // old panel's call.
    ASSERT_EQ (disabledDials (*next), "0000000");
    deliverPostedCalls();
    EXPECT_EQ (disabledDials (*next), "0000000");
}

TEST_F (MainPanelTest, ArtworkShowsAroundTheBarsButtonsAndTheToggleShowsItsTrack)
{
    auto panel = makePanel();
    const auto snapshot = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
    const auto at = [&] (int x, int y) { return snapshot.getPixelAt (x, y); };

    // Inside the outline of "EXTERNAL" (411.5 to 496.5 in the bar at x 606),
    // left of its text: the light strip of the artwork.
    EXPECT_EQ (at (1024, 52).getAlpha(), 255);
    // The point is 6.5 units inside the button's left edge at 606 + 411.5 = 1017.5. A button that
    // filled its background would hide the artwork here.
    EXPECT_GT (at (1024, 52).getPerceivedBrightness(), 0.8f);

    // The toggle at (1575, 188): the knob at the left, the dark track to its right.
    EXPECT_GT (at (1575 + 13, 188 + 11).getPerceivedBrightness(), 0.7f);
    // Both probes assume the toggle's Digital position, which is the state of a new processor.
    EXPECT_LT (at (1575 + 28, 188 + 11).getPerceivedBrightness(), 0.2f);
}
