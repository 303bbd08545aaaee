#include "DisplayProbes.h"

#include <gtest/gtest.h>

namespace
{
DisplayRegion makeRegion (int numPixels, int samplesPerPixel, int interpolationStep)
{
    DisplayRegion region;
    region.numPixels = numPixels;
    region.samplesPerPixel = samplesPerPixel;
    region.interpolationStep = interpolationStep;
    for (auto& buffer : region.sampleBuffers)
        buffer.setSize (1, samplesPerPixel);
    return region;
}

/** Fills a region whose peaks are the given input and output levels and gain. */
void fill (DisplayRegion& region, float input, float output, float gain)
{
    const float values[] = { input, output, gain };
    for (int c = 0; c < 3; ++c)
    {
        auto& buffer = region.sampleBuffers[static_cast<size_t> (c)];
        buffer.clear();
        // The peak is the largest magnitude, wherever it lies and whatever its sign.
        buffer.setSample (0, region.samplesPerPixel / 2, -values[c]);
        buffer.setSample (0, 0, values[c] * 0.5f);
    }
}

class PixelCaches : public ::testing::Test
{
protected:
    /** Hands over count regions of the given values, the last one carrying the flags. */
    void push (DisplayRegion& region, int count, float input, float output, float gain)
    {
        fill (region, input, output, gain);
        for (int i = 0; i < count; ++i)
            visualiser.pushNewDisplayRegionData (region);
    }

    CompressionVisualiser visualiser;
    CompressionVisualiserProbe probe{ visualiser };
};
} // namespace

TEST_F (PixelCaches, OneColumnIsWrittenEveryStepWithoutScrolling)
{
    auto region = makeRegion (1, 5, 4);
    push (region, 3, 0.7f, 0.6f, 0.5f);
    ASSERT_EQ (probe.inputLevels().size(), 1u);
    EXPECT_EQ (probe.inputLevels()[0], 0.0f) << "nothing computed before the fourth region";
    EXPECT_EQ (probe.gains()[0], 1.0f);

    push (region, 1, 0.7f, 0.6f, 0.5f);
    EXPECT_EQ (probe.inputLevels()[0], 0.7f);
    EXPECT_EQ (probe.outputLevels()[0], 0.6f);
    EXPECT_EQ (probe.gains()[0], 0.5f);

    push (region, 3, 0.2f, 0.2f, 0.2f);
    EXPECT_EQ (probe.inputLevels()[0], 0.7f);
    push (region, 1, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ (probe.inputLevels()[0], 0.2f);
    EXPECT_EQ (probe.outputLevels()[0], 0.3f);
    EXPECT_EQ (probe.gains()[0], 0.4f);
}

TEST_F (PixelCaches, ColumnsBetweenComputedValuesAreRamped)
{
    auto region = makeRegion (10, 5, 4);
    push (region, 4, 0.2f, 0.2f, 0.2f);
    push (region, 4, 0.6f, 0.6f, 0.6f);

    // From the newest value towards the one computed before it.
    const float expected[] = { 0.6f, 0.5f, 0.4f, 0.3f, 0.2f };
    for (int t = 0; t < 5; ++t)
    {
        const auto column = static_cast<size_t> (9 - t);
        EXPECT_NEAR (probe.inputLevels()[column], expected[t], 1.0e-6f) << "column " << column;
        EXPECT_NEAR (probe.outputLevels()[column], expected[t], 1.0e-6f) << "column " << column;
        EXPECT_NEAR (probe.gains()[column], expected[t], 1.0e-6f) << "column " << column;
    }

    // Between two computed values the newest column repeats the last one.
    push (region, 1, 0.9f, 0.9f, 0.9f);
    EXPECT_EQ (probe.inputLevels()[9], 0.6f);
    EXPECT_EQ (probe.inputLevels()[8], 0.6f);
    EXPECT_NEAR (probe.inputLevels()[7], 0.5f, 1.0e-6f);
}

TEST_F (PixelCaches, ABoundaryLandsOnTheNextComputedColumnOnly)
{
    auto region = makeRegion (10, 5, 4);
    push (region, 4, 0.1f, 0.1f, 1.0f);

    fill (region, 0.1f, 0.1f, 1.0f);
    for (int i = 0; i < 4; ++i)
    {
        region.beatFlag = i == 1;
        region.barFlag = i == 2;
        visualiser.pushNewDisplayRegionData (region);
    }

    for (size_t column = 0; column < 10; ++column)
    {
        EXPECT_EQ (probe.beatMarks()[column], column == 9) << "column " << column;
        EXPECT_EQ (probe.barMarks()[column], column == 9) << "column " << column;
    }

    // The marks then scroll with their column; the columns filled by the
    // scrolling until the next computed value are cleared by it.
    region.beatFlag = region.barFlag = false;
    for (int i = 0; i < 4; ++i)
        visualiser.pushNewDisplayRegionData (region);
    for (size_t column = 0; column < 10; ++column)
        EXPECT_EQ (probe.beatMarks()[column], column == 5) << "column " << column;
}

TEST_F (PixelCaches, RebuildShowsTheSpanEndingAtTheWriteIndexAcrossTheWrap)
{
    constexpr int m = 336800;
    juce::AudioBuffer<float> history (3, m);
    history.clear();

    // Four columns of ten samples end just before index 15, so the span starts
    // 25 samples before the end of the ring. Each column's peak is its number
    // plus one; the samples just outside the span are louder than any of them.
    const int writeIndex = 15;
    for (int j = 0; j < 40; ++j)
    {
        const auto index = (m - 25 + j) % m;
        const auto value = static_cast<float> (j / 10 + 1) * (j % 10 == 9 ? 1.0f : 0.5f);
        history.setSample (0, index, value);
        history.setSample (1, index, -value * 0.1f);
        history.setSample (2, index, value * 0.01f);
    }
    for (int c = 0; c < 3; ++c)
    {
        history.setSample (c, m - 26, 100.0f);
        history.setSample (c, writeIndex, 100.0f);
    }

    visualiser.rebuildCacheFromWaveformBuffer (history, writeIndex, makeRegion (4, 10, 1));
    ASSERT_EQ (probe.inputLevels().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        const auto peak = static_cast<float> (i + 1);
        EXPECT_EQ (probe.inputLevels()[i], peak) << "column " << i;
        EXPECT_FLOAT_EQ (probe.outputLevels()[i], peak * 0.1f) << "column " << i;
        EXPECT_FLOAT_EQ (probe.gains()[i], peak * 0.01f) << "column " << i;
    }
}

TEST_F (PixelCaches, RebuildRampsInPlaceInAscendingOrder)
{
    // Peaks 1, 5, 2, 8, 3 at step 2: each ramp reads the column two to its
    // left, which the ramp before it has just rewritten.
    const float peaks[] = { 1.0f, 5.0f, 2.0f, 8.0f, 3.0f };
    juce::AudioBuffer<float> history (3, 100);
    history.clear();
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 3; ++c)
            history.setSample (c, 50 + i, peaks[i]);

    visualiser.rebuildCacheFromWaveformBuffer (history, 55, makeRegion (5, 1, 2));

    const float expected[] = { 1.0f, 1.5f, 4.75f, 3.875f, 3.0f };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ (probe.inputLevels()[i], expected[i]) << "column " << i;
        EXPECT_FLOAT_EQ (probe.gains()[i], expected[i]) << "column " << i;
    }
}

TEST_F (PixelCaches, ZoomRebuildKeepsTheMarksAndTheirColumns)
{
    auto region = makeRegion (6, 5, 2);
    fill (region, 0.1f, 0.1f, 1.0f);
    region.barFlag = true;
    visualiser.pushNewDisplayRegionData (region);
    region.barFlag = false;
    visualiser.pushNewDisplayRegionData (region);
    ASSERT_TRUE (probe.barMarks()[5]);

    juce::AudioBuffer<float> history (3, 100);
    history.clear();
    visualiser.rebuildCacheFromWaveformBuffer (history, 0, makeRegion (8, 3, 4));
    EXPECT_EQ (probe.barMarks().size(), 8u);
    EXPECT_TRUE (probe.barMarks()[5]);
    EXPECT_EQ (std::count (probe.barMarks().begin(), probe.barMarks().end(), true), 1);
}

TEST_F (PixelCaches, GainReductionIsOneMinusTheShownGain)
{
    const struct
    {
        float gain, reduction;
    } cases[] = {
        { 1.0f, 0.0f },          // no reduction
        { 1.5f, 0.0f },          // above unity counts as unity
        { 0.5f, 0.5f },          // about -6 dB
        { 0.001f, 0.98415107f }, // -60 dB is shown at the -36 dB floor
        { 0.0f, 0.98415107f },
    };

    probe.setColumns (static_cast<int> (std::size (cases)), 0.0f, 0.0f, 1.0f);
    for (size_t i = 0; i < std::size (cases); ++i)
        probe.gains()[i] = cases[i].gain;

    visualiser.updateGlData();
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_FLOAT_EQ (probe.glGainReduction()[i], cases[i].reduction) << "gain " << cases[i].gain;
    EXPECT_FLOAT_EQ (probe.maxGainReduction(), 0.98415107f);
}

TEST_F (PixelCaches, UpdateWithEmptyCachesKeepsTheLastMaximumReduction)
{
    probe.setColumns (3, 0.0f, 0.0f, 0.25f);
    visualiser.updateGlData();
    ASSERT_FLOAT_EQ (probe.maxGainReduction(), 0.75f);

    // A rebuild for a display without pixels empties the caches.
    juce::AudioBuffer<float> history (3, 100);
    visualiser.rebuildCacheFromWaveformBuffer (history, 0, makeRegion (0, 0, 2));
    ASSERT_TRUE (probe.inputLevels().empty());

    visualiser.updateGlData();
    EXPECT_FLOAT_EQ (probe.maxGainReduction(), 0.75f);
}
