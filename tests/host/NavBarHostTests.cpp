// The navigation bar and the digital/opto toggle of the built plug-in's
// editor, clicked with real pointer events and watched on the screen.

#include "EditorDriver.h"

#include <thread>

namespace
{
// Where the controls are, in design units: the bar's items sit at
// x = 606 + their place in the bar, the toggle at (1575, 188, 39, 24).
constexpr float barX = 606.0f;
constexpr float barCentreY = 43.0f + 14.0f;
const juce::Point<float> powerButton{ barX + 64.5f, barCentreY };     // 21.5 to 107.5
const juce::Point<float> soloButton{ barX + 200.0f, barCentreY };     // 170 to 230
const juce::Point<float> internalButton{ barX + 369.0f, barCentreY }; // 326.5 to 411.5
const juce::Point<float> externalButton{ barX + 454.0f, barCentreY }; // 411.5 to 496.5
const juce::Rectangle<float> internalArea{ barX + 327.0f, 43.0f, 84.0f, 28.0f };
const juce::Rectangle<float> externalArea{ barX + 412.0f, 43.0f, 84.0f, 28.0f };
const juce::Rectangle<float> toggleArea{ 1575.0f, 188.0f, 39.0f, 24.0f };

/** The darkest brightness in an image: a lit button's outline and text are
    "Gray105" (0.41), an unlit one's "Gray8" (0.68), on the light artwork.
*/
float darkest (const juce::Image& image)
{
    float lowest = 1.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            lowest = juce::jmin (lowest, image.getPixelAt (x, y).getPerceivedBrightness());
    return lowest;
}

bool looksLit (const EditorDriver& driver, juce::Rectangle<float> area)
{
    return darkest (driver.capture (area)) < 0.55f;
}

/** Which end the knob is at, from a capture of the toggle: the light knob
    covers x 6 to 21 at the left end and 18 to 33 at the right, over the dark
    track; -1 while it is neither clearly at one end nor the other.
*/
int knobEnd (const EditorDriver& driver)
{
    const auto image = driver.capture (toggleArea);
    const auto brightnessAt = [&] (float x, float y)
    {
        const auto scaleX = static_cast<float> (image.getWidth()) / toggleArea.getWidth();
        const auto scaleY = static_cast<float> (image.getHeight()) / toggleArea.getHeight();
        return image.getPixelAt (juce::roundToInt (x * scaleX), juce::roundToInt (y * scaleY)).getPerceivedBrightness();
    };

    const bool leftLight = brightnessAt (9.0f, 11.0f) > 0.6f;
    const bool rightLight = brightnessAt (30.0f, 11.0f) > 0.6f;
    if (leftLight != rightLight)
        return leftLight ? 0 : 1;
    return -1;
}
} // namespace

//==============================================================================
TEST_F (HostedPlugin, PowerButtonTogglesTheBypassInOneGesturePerClick)
{
    EditorDriver driver (*plugin);
    GestureRecorder recorder (*plugin);

    driver.click (powerButton);
    ASSERT_TRUE (driver.waitUntil ([&] { return parameter ("internal_bypass").getValue() > 0.5f; }));
    EXPECT_EQ (recorder.kindsOf ("internal_bypass"), "begin value end");

    recorder.clear();
    driver.click (powerButton);
    ASSERT_TRUE (driver.waitUntil ([&] { return parameter ("internal_bypass").getValue() < 0.5f; }));
    EXPECT_EQ (recorder.kindsOf ("internal_bypass"), "begin value end");
}

TEST_F (HostedPlugin, SoloButtonTogglesDelta)
{
    EditorDriver driver (*plugin);
    GestureRecorder recorder (*plugin);

    driver.click (soloButton);
    ASSERT_TRUE (driver.waitUntil ([&] { return parameter ("delta").getValue() > 0.5f; }));
    EXPECT_EQ (recorder.kindsOf ("delta"), "begin value end");

    driver.click (soloButton);
    EXPECT_TRUE (driver.waitUntil ([&] { return parameter ("delta").getValue() < 0.5f; }));
}

TEST_F (HostedPlugin, SidechainButtonsChooseTheSourceAsARadioPair)
{
    EditorDriver driver (*plugin);
    GestureRecorder recorder (*plugin);
    EXPECT_TRUE (looksLit (driver, internalArea));
    EXPECT_FALSE (looksLit (driver, externalArea));

    const struct
    {
        juce::Point<float> clicked;
        float value;
    } clicks[] = {
        { externalButton, 1.0f },
        { externalButton, 1.0f }, // the lit one: stays lit, sent again
        { internalButton, 0.0f },
        { internalButton, 0.0f },
    };

    for (const auto& c : clicks)
    {
        SCOPED_TRACE (c.clicked == externalButton ? "EXTERNAL" : "INTERNAL");
        recorder.clear();
        driver.click (c.clicked);
        ASSERT_TRUE (driver.waitUntil ([&] { return recorder.kindsOf ("sidechain") == "begin value end"; }))
            << recorder.kindsOf ("sidechain");

        const auto events = recorder.eventsOf ("sidechain");
        ASSERT_EQ (events.size(), 3u);
        EXPECT_EQ (events[1].normalisedValue, c.value);
        EXPECT_EQ (parameter ("sidechain").getValue(), c.value);

        EXPECT_TRUE (driver.waitUntil (
            [&]
            {
                return looksLit (driver, externalArea) == (c.value > 0.5f)
                       && looksLit (driver, internalArea) == (c.value < 0.5f);
            }));
    }
}

TEST_F (HostedPlugin, ToggleClickSwitchesDigitalOptoAndSlidesTheKnob)
{
    EditorDriver driver (*plugin);
    GestureRecorder recorder (*plugin);
    ASSERT_EQ (knobEnd (driver), 0);

    driver.click (toggleArea.getCentre());
    ASSERT_TRUE (driver.waitUntil ([&] { return parameter ("digital_opto").getValue() > 0.5f; }));
    EXPECT_EQ (recorder.kindsOf ("digital_opto"), "begin value end");
    EXPECT_TRUE (driver.waitUntil ([&] { return knobEnd (driver) == 1; }));

    driver.click (toggleArea.getCentre());
    ASSERT_TRUE (driver.waitUntil ([&] { return parameter ("digital_opto").getValue() < 0.5f; }));
    EXPECT_TRUE (driver.waitUntil ([&] { return knobEnd (driver) == 0; }));
}

TEST_F (HostedPlugin, HostAutomationMovesTheSidechainLightAndTheKnob)
{
    EditorDriver driver (*plugin);

    // As a host's automation thread does.
    std::thread automation (
        [this]
        {
            parameter ("sidechain").setValueNotifyingHost (1.0f);
            parameter ("digital_opto").setValueNotifyingHost (1.0f);
        });
    automation.join();

    EXPECT_TRUE (
        driver.waitUntil ([&] { return looksLit (driver, externalArea) && ! looksLit (driver, internalArea); }));
    EXPECT_TRUE (driver.waitUntil ([&] { return knobEnd (driver) == 1; }));

    parameter ("sidechain").setValueNotifyingHost (0.0f);
    parameter ("digital_opto").setValueNotifyingHost (0.0f);
    EXPECT_TRUE (
        driver.waitUntil ([&] { return looksLit (driver, internalArea) && ! looksLit (driver, externalArea); }));
    EXPECT_TRUE (driver.waitUntil ([&] { return knobEnd (driver) == 0; }));
}

TEST_F (HostedPlugin, AutomationAfterTheEditorClosedDoesNothing)
{
    EditorDriver driver (*plugin);

    // A change posted while the editor is open, then the editor goes before it runs.
    parameter ("sidechain").setValueNotifyingHost (1.0f);
    driver.close();

    for (const float value : { 0.0f, 1.0f, 0.0f })
    {
        parameter ("sidechain").setValueNotifyingHost (value);
        parameter ("digital_opto").setValueNotifyingHost (1.0f - value);
    }
    driver.settle (300);

    EXPECT_EQ (parameter ("sidechain").getValue(), 0.0f);
    EXPECT_EQ (parameter ("digital_opto").getValue(), 1.0f);

    // The plug-in still opens its editor, showing the values it holds.
    EditorDriver reopened (*plugin);
    EXPECT_TRUE (looksLit (reopened, internalArea));
    EXPECT_TRUE (reopened.waitUntil ([&] { return knobEnd (reopened) == 1; }));
}
