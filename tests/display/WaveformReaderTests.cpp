#include "DisplayProbes.h"

#include <gtest/gtest.h>

namespace
{
constexpr int historyLength = 336800;

/** A prepared processor (capacity 1024: the FIFO holds 1023 samples) and a
    display at the design size, whose reader ticks only when a test says so.
*/
class WaveformReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 512);
        makeDisplay (1598, 559);
    }

    void makeDisplay (int width, int height)
    {
        probe.reset();
        display = std::make_unique<WaveformComponent> (processor, processor.guiState);
        display->setBounds (0, 0, width, height);
        probe = std::make_unique<WaveformComponentProbe> (*display);
        probe->stopTimer();
    }

    void write (int first, int count)
    {
        ASSERT_EQ (writeDisplaySamples (processor, numberedSamples (first, count)), count);
    }

    void togglePause()
    {
        for (auto* child : display->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getName() == "||")
                button->triggerClick();
        deliverPostedCalls();
    }

    /** Input level n was written as the number n. */
    float historyInput (int index) const { return probe->history().getSample (0, index); }

    int fifoReady() const { return processor.waveformFifo.getNumReady(); }

    KestraneAudioProcessor processor;
    std::unique_ptr<WaveformComponent> display;
    std::unique_ptr<WaveformComponentProbe> probe;
};

void expectHistoryHolds (const WaveformComponentProbe& probe, int firstIndex, int firstNumber, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const auto n = static_cast<float> (firstNumber + i);
        const auto index = (firstIndex + i) % historyLength;
        ASSERT_EQ (probe.history().getSample (0, index), n) << "history index " << index;
        ASSERT_EQ (probe.history().getSample (1, index), -n) << "history index " << index;
        ASSERT_EQ (probe.history().getSample (2, index), 1.0f / (n + 1.0f)) << "history index " << index;
    }
}
} // namespace

TEST_F (WaveformReader, NewDisplayHistoryIsSilenceWithoutGainReduction)
{
    for (const auto index : { 0, 1000, historyLength - 1 })
    {
        EXPECT_EQ (probe->history().getSample (0, index), 0.0f);
        EXPECT_EQ (probe->history().getSample (1, index), 0.0f);
        EXPECT_EQ (probe->history().getSample (2, index), 1.0f);
    }
}

TEST_F (WaveformReader, DrainsTheFifoAlsoWhilePaused)
{
    write (0, 100);
    probe->tick();
    ASSERT_EQ (probe->regionFill(), 100);

    togglePause();
    ASSERT_TRUE (probe->paused());
    write (100, 300);
    processor.beatCrossed = true;
    processor.barCrossed = true;
    probe->tick();

    EXPECT_EQ (processor.pendingDisplaySamples.load(), 0);
    EXPECT_EQ (fifoReady(), 0);
    EXPECT_EQ (probe->historyWriteIndex(), 400);
    expectHistoryHolds (*probe, 0, 0, 400);
    EXPECT_EQ (probe->regionFill(), 100) << "no region is filled while paused";
    EXPECT_TRUE (processor.beatCrossed.load()) << "boundaries are not latched while paused";
    EXPECT_TRUE (processor.barCrossed.load());
}

TEST_F (WaveformReader, ContentsWrappingTheFifosEndArriveInWriteOrder)
{
    // 700 samples leave the FIFO's read start at 700 of 1024; the next 400
    // come in two blocks, 324 at the end and 76 from the start.
    write (0, 700);
    probe->tick();
    write (700, 400);
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    processor.waveformFifo.prepareToRead (400, start1, size1, start2, size2);
    ASSERT_EQ (size1, 324);
    ASSERT_EQ (size2, 76);

    probe->tick();
    EXPECT_EQ (probe->historyWriteIndex(), 1100);
    expectHistoryHolds (*probe, 0, 0, 1100);

    // Regions of 217 samples completed at samples 217, 434, 651, 868 and 1085;
    // the one being filled has 1085 to 1099 at its start, and the rest of the
    // buffer still holds the region before it, which spans the wrap (868 to 1084).
    ASSERT_EQ (probe->regionFill(), 15);
    const auto& region = probe->currentRegion();
    for (int i = 0; i < 217; ++i)
    {
        const auto expected = static_cast<float> (i < 15 ? 1085 + i : 868 + i);
        ASSERT_EQ (region.sampleBuffers[0].getSample (0, i), expected) << "region sample " << i;
        ASSERT_EQ (region.sampleBuffers[1].getSample (0, i), -expected) << "region sample " << i;
    }
}

TEST_F (WaveformReader, SeveralRegionsInOneTickOnlyTheFirstCarriesTheBeat)
{
    // At 16 s every second region is measured, so a beat on the first of four
    // regions shows on the column measured with the second one, which the
    // third and fourth move two columns to the left.
    write (0, 4 * 217);
    processor.beatCrossed = true;
    probe->tick();

    EXPECT_FALSE (processor.beatCrossed.load());
    EXPECT_FALSE (probe->beatPending());
    EXPECT_EQ (probe->regionFill(), 0);

    CompressionVisualiserProbe visualiser (probe->visualiser());
    const auto& marks = visualiser.beatMarks();
    ASSERT_EQ (marks.size(), 1551u);
    EXPECT_EQ (std::count (marks.begin(), marks.end(), true), 1);
    EXPECT_TRUE (marks[1551 - 1 - 2]);
    EXPECT_EQ (std::count (visualiser.barMarks().begin(), visualiser.barMarks().end(), true), 0);
}

TEST_F (WaveformReader, NothingIsReadWithoutPixelsOrHeight)
{
    for (const auto& size : { juce::Point<int> (47, 559), juce::Point<int> (1598, 55), juce::Point<int> (0, 0) })
    {
        SCOPED_TRACE (testing::Message() << size.x << " x " << size.y);
        makeDisplay (size.x, size.y);
        const auto pending = processor.pendingDisplaySamples.load();
        write (0, 300);
        probe->tick();

        EXPECT_EQ (processor.pendingDisplaySamples.load(), pending + 300);
        EXPECT_EQ (fifoReady(), pending + 300);
        EXPECT_EQ (probe->historyWriteIndex(), 0);
        EXPECT_EQ (historyInput (0), 0.0f);
    }
}

TEST_F (WaveformReader, AnUnpreparedProcessorGivesNothingToRead)
{
    KestraneAudioProcessor unprepared;
    ASSERT_EQ (unprepared.waveformData.capacity, 0);
    unprepared.pendingDisplaySamples = 5; // whatever the count says, there is no room to read from

    WaveformComponent editorDisplay (unprepared, unprepared.guiState);
    editorDisplay.setBounds (0, 0, 1598, 559);
    WaveformComponentProbe unpreparedProbe (editorDisplay);
    unpreparedProbe.stopTimer();

    for (int tick = 0; tick < 3; ++tick)
        unpreparedProbe.tick();

    EXPECT_EQ (unprepared.pendingDisplaySamples.load(), 5);
    EXPECT_EQ (unpreparedProbe.historyWriteIndex(), 0);
}

TEST_F (WaveformReader, HistoryWrapsAfterSixteenSeconds)
{
    constexpr int chunk = 1000;
    constexpr int total = 337 * chunk; // 200 past the history's length
    for (int first = 0; first < total; first += chunk)
    {
        write (first, chunk);
        probe->tick();
    }

    EXPECT_EQ (probe->historyWriteIndex(), total - historyLength);
    expectHistoryHolds (*probe, 0, historyLength, total - historyLength);           // the newest overwrote the oldest
    expectHistoryHolds (*probe, total - historyLength, total - historyLength, 100); // the oldest kept
}

TEST_F (WaveformReader, BarCrossedWhilePausedGoesWithTheFirstRegionAfterThePause)
{
    write (0, 100);
    probe->tick();

    togglePause();
    write (100, 50);
    processor.barCrossed = true;
    probe->tick();
    EXPECT_TRUE (processor.barCrossed.load());
    EXPECT_FALSE (probe->barPending());

    togglePause();
    write (150, 117); // completes the region partly filled before the pause
    probe->tick();
    EXPECT_EQ (probe->regionFill(), 0);
    EXPECT_TRUE (probe->currentRegion().barFlag);
    EXPECT_FALSE (processor.barCrossed.load());
    EXPECT_FALSE (probe->barPending());

    // The samples taken while paused went into the history, not the region.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (probe->currentRegion().sampleBuffers[0].getSample (0, i), static_cast<float> (i));
    for (int i = 100; i < 217; ++i)
        ASSERT_EQ (probe->currentRegion().sampleBuffers[0].getSample (0, i), static_cast<float> (i + 50));

    write (267, 217);
    probe->tick();
    EXPECT_FALSE (probe->currentRegion().barFlag);
}

TEST_F (WaveformReader, TickDuringAPreparationIsSkipped)
{
    write (0, 300);
    {
        const juce::SpinLock::ScopedLockType preparing (processor.waveformPreparationLock);
        probe->tick();
    }
    EXPECT_EQ (processor.pendingDisplaySamples.load(), 300);
    EXPECT_EQ (probe->historyWriteIndex(), 0);

    probe->tick();
    EXPECT_EQ (probe->historyWriteIndex(), 300);
}

TEST_F (WaveformReader, AResizeStartsThePartlyFilledRegionAgain)
{
    // 200 samples of a 217-sample region are in when the display changes width.
    const struct
    {
        int width, samplesPerPixel;
    } cases[] = {
        { 800, 447 },  // narrower: a longer region
        { 1731, 200 }, // a region exactly as long as the part already filled
        { 3196, 106 }, // wider: a region shorter than that part
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "width " << c.width);
        [&]
        {
            makeDisplay (1598, 559);
            write (0, 200);
            probe->tick();
            ASSERT_EQ (probe->regionFill(), 200);

            display->setSize (c.width, 559);
            ASSERT_EQ (probe->currentRegion().samplesPerPixel, c.samplesPerPixel);
            // Checked before the next tick, which from a fill of 200 would copy
            // a negative count into the shorter region.
            ASSERT_EQ (probe->regionFill(), 0);

            write (200, c.samplesPerPixel);
            probe->tick();
            EXPECT_EQ (probe->regionFill(), 0) << "one region completed";
            expectHistoryHolds (*probe, 0, 0, 200 + c.samplesPerPixel);

            const auto& region = probe->currentRegion();
            for (int i = 0; i < c.samplesPerPixel; ++i)
            {
                const auto n = static_cast<float> (200 + i);
                ASSERT_EQ (region.sampleBuffers[0].getSample (0, i), n) << "region sample " << i;
                ASSERT_EQ (region.sampleBuffers[1].getSample (0, i), -n) << "region sample " << i;
                ASSERT_EQ (region.sampleBuffers[2].getSample (0, i), 1.0f / (n + 1.0f)) << "region sample " << i;
            }
        }();
    }
}
