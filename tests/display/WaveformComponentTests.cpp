/*
 * Drives a waveform display through its buttons, the processor's parameters and its GUI state
 * tree, then reads the outcome back through probes. The processor lives for the whole test while
 * open() replaces the display, so a setting that survives reopening must have been kept in the
 * processor. Both timers are stopped, so regions fill and the marker fades only when a test ticks
 * them. Clicks and parameter changes take effect through posted messages, which a test must
 * deliver before it checks their result.
 */
#include "DisplayProbes.h"
#include "support/ParameterValues.h"

#include <gtest/gtest.h>

namespace
{
class WaveformPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 512);
        open();
    }

    /** A new display at the design size, as the main panel makes it. */
    void open()
    {
        // The probe refers to the display, so it goes first.
        probe.reset();
        // Without this reset, the assignment below would build the new display while the old one
        // was still alive and attached to the same processor.
        display.reset();
        display = std::make_unique<WaveformComponent> (processor, processor.guiState);
        display->setBounds (70, 307, 1598, 559);
        probe = std::make_unique<WaveformComponentProbe> (*display);
        // The tests tick the reader and the fading themselves.
        probe->stopTimer();
        visualiser().stopTimer();
    }

    juce::TextButton& button (const juce::String& name)
    {
        // The search goes by component name, not by button text, because the text of the "||"
        // button changes to ">" while paused and its name does not.
        for (auto* child : display->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getName() == name)
                return *b;
        throw std::runtime_error ("no button " + name.toStdString());
    }

    void click (const juce::String& name)
    {
        // triggerClick() only posts the click, so the handler has not run until the posted calls
        // are delivered.
        button (name).triggerClick();
        deliverPostedCalls();
    }

    /** Part of a region filled from the hand-over. */
    void fillSomeOfARegion()
    {
        // 30 samples are fewer than one pixel's worth at any speed (54 at 4 s, 217 at 16 s), so no
        // region completes and the fill stays at exactly 30.
        writeDisplaySamples (processor, numberedSamples (0, 30));
        probe->tick();
        ASSERT_EQ (probe->regionFill(), 30);
    }

    // Wraps the visualiser of the current display, so fetch it again after open() instead of
    // keeping one from before.
    CompressionVisualiserProbe visualiser() { return CompressionVisualiserProbe (probe->visualiser()); }

    // Declared first and so destroyed last, after the display and the probe that refer to it.
    KestraneAudioProcessor processor;
    std::unique_ptr<WaveformComponent> display;
    std::unique_ptr<WaveformComponentProbe> probe;
};
} // namespace

TEST_F (WaveformPanel, NewPanelShowsSixteenSecondsRunningWithBeatsAndBars)
{
    // The speed index rises with the span: 0 is 4 s, 1 is 8 s and 2 is 16 s.
    EXPECT_EQ (probe->speedIndex(), 2);
    EXPECT_EQ (probe->currentRegion().spanSeconds, 16);
    EXPECT_FALSE (probe->paused());
    EXPECT_EQ (button ("||").getButtonText(), "||");
    EXPECT_TRUE (button ("Beats").getToggleState());
    EXPECT_TRUE (button ("Bars").getToggleState());
    EXPECT_TRUE (visualiser().beatLinesVisible());
    EXPECT_TRUE (visualiser().barLinesVisible());
}

TEST_F (WaveformPanel, LayoutAtTheDesignSize)
{
    // The visualiser is 47 pixels narrower and 55 lower than the display: 1598 - 47 = 1551 and 559
    // - 55 = 504.
    EXPECT_EQ (probe->visualiser().getBounds(), juce::Rectangle<int> (5, 45, 1551, 504));

    // The buttons stand in a row with gaps of 4 pixels: 0 + 30 + 4 = 34, and so on up to 102 + 60
    // + 4 = 166.
    const struct
    {
        const char* name;
        juce::Rectangle<int> bounds;
    } buttons[] = { { "-", { 0, 15, 30, 30 } },
                    { "+", { 34, 15, 30, 30 } },
                    { "||", { 68, 15, 30, 30 } },
                    { "Beats", { 102, 15, 60, 30 } },
                    { "Bars", { 166, 15, 60, 30 } } };
    for (const auto& b : buttons)
        EXPECT_EQ (button (b.name).getBounds(), b.bounds) << b.name;

    // The history holds 336800 samples for 16 s, and the division by 1551 pixels is truncated:
    // 336800 / 1551 = 217.2 gives 217, and half of it for 8 s, 168400 / 1551 = 108.6, gives 108.
    const int samplesPerPixel[] = { 54, 108, 217 };
    const int spans[] = { 4, 8, 16 };
    const int steps[] = { 8, 4, 2 };
    for (int s = 0; s < 3; ++s)
    {
        const auto& region = probe->region (s);
        EXPECT_EQ (region.numPixels, 1551);
        EXPECT_EQ (region.height, 504);
        EXPECT_EQ (region.samplesPerPixel, samplesPerPixel[s]) << "speed " << s;
        EXPECT_EQ (region.spanSeconds, spans[s]);
        EXPECT_EQ (region.interpolationStep, steps[s]);
    }

    // Each label is centred on its grid line, the lower ones mirrored about the centre.
    const char* texts[] = { "0dB", "-3dB", "-6dB", "-12dB", "-36dB" };
    // A label is 12 high, so its top is 6 above its line: 39 + 6 = 45 is the visualiser's top edge
    // and 543 + 6 = 549 its bottom edge. The other pairs mirror about the centre at 297 to within
    // a pixel of rounding.
    const int upperY[] = { 39, 112, 164, 227, 287 };
    const int lowerY[] = { 543, 469, 417, 354 };
    for (size_t k = 0; k < 5; ++k)
    {
        auto& upper = probe->upperLabel (k);
        EXPECT_EQ (upper.getBounds(), juce::Rectangle<int> (1561, upperY[k], 40, 12)) << texts[k];
        EXPECT_EQ (upper.getText(), texts[k]);
        EXPECT_FLOAT_EQ (upper.getFont().getHeight(), 12.0f);
        EXPECT_EQ (upper.findColour (juce::Label::textColourId), juce::Colour (0xffa0a0a0));
        // The innermost label, -36dB, has no lower counterpart.
        if (k < 4)
        {
            EXPECT_EQ (probe->lowerLabel (k).getBounds(), juce::Rectangle<int> (1561, lowerY[k], 40, 12)) << texts[k];
            EXPECT_EQ (probe->lowerLabel (k).getText(), texts[k]);
        }
    }
}

TEST_F (WaveformPanel, ZoomStopsAtFourAndSixteenSeconds)
{
    // A rebuild would replace every column from the history, which is silent.
    auto marked = visualiser();
    fillSomeOfARegion();
    // Neither silence nor the numbered samples give 0.77, so finding it later proves that the
    // column was left alone.
    marked.inputLevels()[0] = 0.77f;

    click ("-");
    EXPECT_EQ (probe->speedIndex(), 2);
    EXPECT_EQ (probe->regionFill(), 30) << "no change at 16 s";
    EXPECT_EQ (marked.inputLevels()[0], 0.77f) << "no rebuild at 16 s";

    // A real change of speed empties the partly filled region and rebuilds the columns, which
    // wipes the mark.
    click ("+");
    EXPECT_EQ (probe->speedIndex(), 1);
    EXPECT_EQ (probe->regionFill(), 0);
    EXPECT_EQ (marked.inputLevels()[0], 0.0f) << "rebuilt for 8 s";

    click ("+");
    ASSERT_EQ (probe->speedIndex(), 0);
    // The speed changes have cleared both the fill and the mark, so both are set again before
    // trying the other stop.
    fillSomeOfARegion();
    marked.inputLevels()[0] = 0.77f;
    click ("+");
    EXPECT_EQ (probe->speedIndex(), 0);
    EXPECT_EQ (probe->regionFill(), 30) << "no change at 4 s";
    EXPECT_EQ (marked.inputLevels()[0], 0.77f) << "no rebuild at 4 s";

    click ("-");
    EXPECT_EQ (probe->speedIndex(), 1);
}

TEST_F (WaveformPanel, PauseButtonShowsWhatAClickWillDo)
{
    click ("||");
    EXPECT_TRUE (probe->paused());
    EXPECT_EQ (button ("||").getButtonText(), ">");

    click ("||");
    EXPECT_FALSE (probe->paused());
    EXPECT_EQ (button ("||").getButtonText(), "||");
}

TEST_F (WaveformPanel, BeatAndBarSwitchesAreKeptInTheGuiTreeAcrossReopening)
{
    click ("Bars");
    // The switch writes the tree at once, which is where the next display finds it.
    EXPECT_FALSE (static_cast<bool> (processor.guiState.getProperty (Params::barsOnWaveformId)));
    EXPECT_FALSE (visualiser().barLinesVisible());
    EXPECT_TRUE (visualiser().beatLinesVisible());

    open();
    EXPECT_FALSE (button ("Bars").getToggleState());
    EXPECT_TRUE (button ("Beats").getToggleState());
    EXPECT_FALSE (visualiser().barLinesVisible());

    // Swaps the two states, so that each switch is seen both on and off after a reopening.
    click ("Beats");
    click ("Bars");
    open();
    EXPECT_FALSE (button ("Beats").getToggleState());
    EXPECT_TRUE (button ("Bars").getToggleState());
    EXPECT_FALSE (visualiser().beatLinesVisible());
    EXPECT_TRUE (visualiser().barLinesVisible());
}

TEST_F (WaveformPanel, MarkerFollowsTheThreshold)
{
    // Set before the display exists, so the display has to read the value itself; no later change
    // would tell it.
    setPlainValue (processor.apvts, Params::idOf (Params::ID::threshold), -30.0f);
    open();
    EXPECT_FLOAT_EQ (visualiser().thresholdDecibels(), -30.0f) << "the current value from the start";
    EXPECT_FALSE (visualiser().thresholdHovered());

    setPlainValue (processor.apvts, Params::idOf (Params::ID::threshold), -12.0f);
    EXPECT_FLOAT_EQ (visualiser().thresholdDecibels(), -30.0f) << "posted to the message thread";
    deliverPostedCalls();
    EXPECT_FLOAT_EQ (visualiser().thresholdDecibels(), -12.0f);

    // 3 differs from the threshold's -12, so a display that took its marker from the wrong
    // parameter would show it.
    for (const auto id : { Params::ID::ratio, Params::ID::knee, Params::ID::makeupGain })
        setPlainValue (processor.apvts, Params::idOf (id), 3.0f);
    deliverPostedCalls();
    EXPECT_FLOAT_EQ (visualiser().thresholdDecibels(), -12.0f);
}

TEST_F (WaveformPanel, HoveringTheThresholdShowsTheMarkerAtOnceAndEndingItLetsItFade)
{
    processor.guiState.setProperty (Params::thresholdHoverId, true, nullptr);
    deliverPostedCalls();
    EXPECT_TRUE (visualiser().thresholdHovered());
    EXPECT_EQ (visualiser().thresholdAlpha(), 1.0f);

    // Ending the hover leaves the alpha at 1.0; the fade starts with the next timer tick, which
    // takes it to 0.97.
    processor.guiState.setProperty (Params::thresholdHoverId, false, nullptr);
    deliverPostedCalls();
    EXPECT_FALSE (visualiser().thresholdHovered());
    EXPECT_EQ (visualiser().thresholdAlpha(), 1.0f) << "the visualiser's timer fades it";

    auto v = visualiser();
    v.tickTimer();
    EXPECT_FLOAT_EQ (v.thresholdAlpha(), 0.97f);
}

TEST_F (WaveformPanel, SwitchTextIsFullWhenOnAndHalfTransparentWhenOff)
{
    auto& beats = button ("Beats");
    // Glyph edges are antialiased and so partly transparent; the highest alpha in the picture
    // stands for the text colour's own. Drawing at twice the size gives the strokes more fully
    // covered pixels.
    const auto strongestAlpha = [&]
    {
        const auto image = beats.createComponentSnapshot (beats.getLocalBounds(), true, 2.0f);
        int strongest = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                strongest = std::max (strongest, static_cast<int> (image.getPixelAt (x, y).getAlpha()));
        return strongest;
    };

    EXPECT_GE (strongestAlpha(), 0xf0) << "on";
    beats.setToggleState (false, juce::dontSendNotification);
    // Off halves the alpha to about 128, and disabling halves it again to about 64.
    EXPECT_NEAR (strongestAlpha(), 0x80, 8) << "off";
    beats.setEnabled (false);
    EXPECT_NEAR (strongestAlpha(), 0x40, 8) << "off and disabled";
}
