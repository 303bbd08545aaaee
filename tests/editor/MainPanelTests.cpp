#include "editor/LookAndFeel.h"
#include "editor/MainPanel.h"
#include "editor/Util.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
juce::Label* findLabel (juce::Component& panel, const juce::String& name)
{
    for (auto* child : panel.getChildren())
        if (child->getName() == name)
            return dynamic_cast<juce::Label*> (child);
    return nullptr;
}

/** Sets "digital_opto" the way the host or the toggle does: 0 Digital, 1 Opto. */
void setDigitalOpto (KestraneAudioProcessor& processor, float choice)
{
    auto* parameter = processor.apvts.getParameter (Params::idOf (Params::ID::digitalOpto));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (choice));
}

/** Runs the message loop until everything posted before this call has run. */
void deliverPostedCalls()
{
    juce::Component marker;
    bool delivered = false;
    Util::AsyncUI::call (&marker, [&] { delivered = true; });
    ASSERT_TRUE (MessagePump::runUntil ([&] { return delivered; }));
}
} // namespace

class MainPanelTest : public ::testing::Test
{
protected:
    std::unique_ptr<MainPanel> makePanel()
    {
        auto panel = std::make_unique<MainPanel> (processor, processor.guiState, processor.apvts);
        panel->setBounds (0, 0, 1731, 958);
        return panel;
    }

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
    } expected[] = {
        { "", { 0, 0, 1731, 958 } },    // the artwork
        { "", { 70, 307, 1598, 559 } }, // the waveform display
        { "OptoLabel", { 1557, 155, 76, 21 } },
        { "Version", { 1125, 43, 300, 28 } },
    };

    const auto& children = panel->getChildren();
    ASSERT_EQ (children.size(), static_cast<int> (std::size (expected)));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        auto* child = children[static_cast<int> (i)];
        EXPECT_EQ (child->getName(), expected[i].name) << "stacking position " << i;
        EXPECT_EQ (child->getBoundsInParent(), expected[i].bounds) << "stacking position " << i;
        EXPECT_TRUE (child->isVisible()) << "stacking position " << i;
    }

    auto* artwork = dynamic_cast<juce::DrawableImage*> (children.getFirst());
    ASSERT_NE (artwork, nullptr);
    EXPECT_NE (dynamic_cast<WaveformComponent*> (children[1]), nullptr);
    EXPECT_EQ (artwork->getImage().getBounds(), juce::Rectangle<int> (0, 0, 3462, 1916));
}

TEST_F (MainPanelTest, ArtworkShowsTheLightFrameAndTheDarkDisplayField)
{
    auto panel = makePanel();
    const auto snapshot = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (snapshot.getBounds(), juce::Rectangle<int> (0, 0, 1731, 958));

    const auto brightness = [&] (int x, int y) { return snapshot.getPixelAt (x, y).getPerceivedBrightness(); };
    EXPECT_LT (brightness (869, 586), 0.25f) << "inside the display field (70, 307, 1598, 559)";
    EXPECT_LT (brightness (100, 330), 0.25f);
    EXPECT_GT (brightness (35, 586), 0.7f) << "the frame beside the field";
    EXPECT_GT (brightness (869, 900), 0.7f) << "the frame below the field";
}

TEST_F (MainPanelTest, LayoutDoesNotDependOnThePanelsSize)
{
    auto panel = makePanel();
    auto* version = findLabel (*panel, "Version");
    ASSERT_NE (version, nullptr);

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
    EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), 0x40696969u);
    EXPECT_EQ (panel->getChildren().getLast(), label) << "the version label lies on top";
}

//==============================================================================
TEST_F (MainPanelTest, OptoDisablesAttackAndReleaseAfterThePostedCall)
{
    auto panel = makePanel();
    ASSERT_FALSE (panel->isAttackReleaseDisabled());

    setDigitalOpto (processor, 1.0f);
    EXPECT_FALSE (panel->isAttackReleaseDisabled()) << "acts only on the message loop's next turn";
    deliverPostedCalls();
    EXPECT_TRUE (panel->isAttackReleaseDisabled());

    setDigitalOpto (processor, 0.0f);
    deliverPostedCalls();
    EXPECT_FALSE (panel->isAttackReleaseDisabled());
}

TEST_F (MainPanelTest, PanelBuiltWhileOptoIsSelectedStartsDisabled)
{
    setDigitalOpto (processor, 1.0f);
    auto panel = makePanel();
    EXPECT_TRUE (panel->isAttackReleaseDisabled());
}

TEST_F (MainPanelTest, LastOfSeveralQuickChangesWins)
{
    auto panel = makePanel();
    for (const float choice : { 1.0f, 0.0f, 1.0f, 0.0f, 1.0f })
        setDigitalOpto (processor, choice);

    deliverPostedCalls();
    EXPECT_TRUE (panel->isAttackReleaseDisabled());
}

TEST_F (MainPanelTest, ChangeFromAnotherThreadReachesThePanel)
{
    auto panel = makePanel();
    std::thread host ([this] { setDigitalOpto (processor, 1.0f); });
    host.join();

    deliverPostedCalls();
    EXPECT_TRUE (panel->isAttackReleaseDisabled());
}

TEST_F (MainPanelTest, OtherParametersLeaveTheDialsAlone)
{
    auto panel = makePanel();
    auto* attack = processor.apvts.getParameter (Params::idOf (Params::ID::attack));
    attack->setValueNotifyingHost (1.0f);
    processor.apvts.getParameter (Params::idOf (Params::ID::sidechain))->setValueNotifyingHost (1.0f);

    deliverPostedCalls();
    EXPECT_FALSE (panel->isAttackReleaseDisabled());
}

TEST_F (MainPanelTest, ChangeAfterThePanelWentDoesNothing)
{
    auto panel = makePanel();
    setDigitalOpto (processor, 1.0f); // posted while the panel lives
    panel.reset();
    setDigitalOpto (processor, 0.0f); // the listener is gone

    deliverPostedCalls(); // the pending call is dropped; nothing to crash on
    SUCCEED();
}
