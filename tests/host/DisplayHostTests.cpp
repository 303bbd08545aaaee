#include "EditorDriver.h"

namespace
{
// The waveform display's visualiser inside the editor, in design units.
const juce::Rectangle<float> displayArea{ 70.0f + 5.0f, 307.0f + 45.0f, 1551.0f, 504.0f };

// The "Bars" switch above it.
const juce::Point<float> barsButton{ 70.0f + 166.0f + 30.0f, 307.0f + 15.0f + 15.0f };

/** Pixels that differ between two captures of the same area. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return differing;
}

/** The knob of the threshold dial, and somewhere on the panel that holds no control. */
const juce::Point<float> thresholdKnob{ 262.0f + 63.0f, 115.0f + 62.0f };
const juce::Point<float> awayFromTheControls{ 870.0f, 900.0f };

/** The display row the threshold marker lies on at a threshold: the gain's
    depth below the 2-unit inset, over half the inset's height (250 units).
*/
int markerRow (float decibels)
{
    const auto gain = std::max (std::pow (10.0f, decibels * 0.05f), 0.015848929f);
    return static_cast<int> (250.0f * (1.0f - gain) + 2.0f);
}

/** The share of a display row, give or take one row, in the marker's orange
    at full strength, or (faint) tinged with it at all.
*/
float orangeShareOf (const juce::Image& display, int row, bool faint = false)
{
    const auto isOrange = [faint] (juce::Colour c)
    {
        if (faint)
            return c.getRed() - c.getBlue() > 8;
        return c.getRed() > 150 && c.getGreen() > 40 && c.getGreen() < 130 && c.getBlue() < 90;
    };

    int orange = 0;
    for (int x = 0; x < display.getWidth(); ++x)
    {
        for (int y = row - 1; y <= row + 1; ++y)
        {
            if (isOrange (display.getPixelAt (x, y)))
            {
                ++orange;
                break;
            }
        }
    }
    return static_cast<float> (orange) / static_cast<float> (display.getWidth());
}

/** Waits until the marker lies on a row at full strength. */
bool markerShows (EditorDriver& driver, int row)
{
    return driver.waitUntil ([&] { return orangeShareOf (driver.capture (displayArea), row) > 0.9f; });
}

/** Waits until the marker has faded from a row, which it does within about
    five seconds of the pointer leaving (more on a busy machine).
*/
bool markerFades (EditorDriver& driver, int row)
{
    return driver.waitUntil ([&] { return orangeShareOf (driver.capture (displayArea), row, true) < 0.2f; }, 10000);
}

struct Lines
{
    int bars = 0, beats = 0;
};

/** The vertical lines crossing a row near the display's bottom, below the
    level bands of moderate noise and far from the gain-reduction curve: bar
    lines are white at alpha 0.3 over the background, beat lines half as
    strong. Adjacent columns count as one line.
*/
Lines linesIn (const juce::Image& display)
{
    const auto row = display.getHeight() - 8;
    Lines lines;
    int previous = 0; // 0 none, 1 beat, 2 bar
    for (int x = 0; x < display.getWidth(); ++x)
    {
        const auto c = display.getPixelAt (x, row);
        const auto grey = std::abs (c.getRed() - c.getBlue()) < 12;
        const auto kind = ! grey ? 0 : c.getRed() > 80 ? 2 : c.getRed() > 42 ? 1 : 0;
        if (kind != previous && kind == 2)
            ++lines.bars;
        if (kind != previous && kind == 1)
            ++lines.beats;
        previous = kind;
    }
    return lines;
}
} // namespace

TEST_F (HostedPlugin, DisplayScrollsWhileAudioPlays)
{
    EditorDriver driver (*plugin);

    // Nothing plays: the picture stands still.
    driver.settle (300);
    const auto still = driver.capture (displayArea);
    driver.settle (300);
    EXPECT_EQ (differingPixels (still, driver.capture (displayArea)), 0);

    AudioFeeder feeder (*plugin, AudioFeeder::noise (0.5f));
    const auto changedFrom = [&] (const juce::Image& before)
    {
        return driver.waitUntil (
            [&] { return differingPixels (before, driver.capture (displayArea)) > before.getWidth() * 10; });
    };

    EXPECT_TRUE (changedFrom (still)) << "the levels have come in";
    EXPECT_TRUE (changedFrom (driver.capture (displayArea))) << "and move on";
}

TEST_F (HostedPlugin, BarsOffHidesTheBarLines)
{
    EditorDriver driver (*plugin);
    AudioFeeder feeder (*plugin, AudioFeeder::noise (0.25f)); // 120 beats per minute in 4/4: a bar every 2 s

    // After about 4.5 s the bars at quarter notes 4 and 8 have passed, and the beats between them.
    Lines shown;
    EXPECT_TRUE (driver.waitUntil (
        [&]
        {
            shown = linesIn (driver.capture (displayArea));
            return shown.bars >= 2 && shown.beats >= 2;
        },
        10000));

    driver.click (barsButton);
    Lines hidden;
    EXPECT_TRUE (driver.waitUntil (
        [&]
        {
            hidden = linesIn (driver.capture (displayArea));
            return hidden.bars == 0;
        }));
    EXPECT_GE (hidden.beats, shown.beats + shown.bars - 1) << "a bar's column shows its beat instead";
}

TEST_F (HostedPlugin, HoveringTheThresholdDialShowsTheMarkerAtTheThreshold)
{
    EditorDriver driver (*plugin);
    AudioFeeder feeder (*plugin, AudioFeeder::noise (0.25f));
    driver.settle (500);

    const auto atMinus20 = markerRow (-20.0f); // the default threshold
    EXPECT_LT (orangeShareOf (driver.capture (displayArea), atMinus20), 0.2f) << "no marker before hovering";

    driver.moveTo (thresholdKnob);
    EXPECT_TRUE (markerShows (driver, atMinus20)) << "the marker at -20 dB";

    // It follows the threshold, from the host too.
    HostHarness::setParameterText (*plugin, "threshold", "-6");
    EXPECT_TRUE (markerShows (driver, markerRow (-6.0f))) << "the marker at -6 dB";
    EXPECT_LT (orangeShareOf (driver.capture (displayArea), atMinus20), 0.2f);

    driver.moveTo (awayFromTheControls);
    EXPECT_TRUE (markerFades (driver, markerRow (-6.0f)));
}

TEST_F (HostedPlugin, TheMarkerShowsAndFadesAlsoWhileNoAudioPlays)
{
    EditorDriver driver (*plugin);
    const auto row = markerRow (-20.0f);

    driver.moveTo (thresholdKnob);
    EXPECT_TRUE (markerShows (driver, row));

    driver.moveTo (awayFromTheControls);
    EXPECT_TRUE (markerFades (driver, row));
}
