#include "engine/dsp/HpLpProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
std::vector<float> coefficientsOf (const juce::dsp::IIR::Coefficients<float>& c)
{
    const auto* raw = c.getRawCoefficients();
    return { raw, raw + c.coefficients.size() };
}

// Prepares a filter and lets both glides from 0 Hz finish, so the high-pass sits at the given frequency.
void prepareSettled (HpLpProcessor& filter, double sampleRate, float highPassHz)
{
    filter.prepare ({ sampleRate, 512, 2 });
    filter.setHighPassFrequency (highPassHz);
    filter.setLowPassFrequency (20000.0f);
    filter.advanceFrequencies (static_cast<int> (sampleRate));
}
} // namespace

TEST (HpLpProcessor, GlideFrom20To1000HzTakes881SamplesWithFourRecomputations)
{
    HpLpProcessor filter;
    prepareSettled (filter, 44100.0, 20.0f);
    ASSERT_EQ (filter.getHighPassFrequency(), 20.0f);

    filter.setHighPassFrequency (1000.0f);

    std::vector<float> recomputedAt;
    for (int block = 0; block < 8; ++block)
    {
        const auto before = coefficientsOf (filter.getHighPassCoefficients());
        filter.advanceFrequencies (256);
        if (coefficientsOf (filter.getHighPassCoefficients()) != before)
            recomputedAt.push_back (filter.getHighPassFrequency());
    }

    ASSERT_EQ (recomputedAt.size(), 4u);
    EXPECT_NEAR (recomputedAt[0], 304.8f, 0.05f);
    EXPECT_NEAR (recomputedAt[1], 589.5f, 0.05f);
    EXPECT_NEAR (recomputedAt[2], 874.3f, 0.05f);
    EXPECT_EQ (recomputedAt[3], 1000.0f);

    // The ramp is 881 steps: one sample short of it the target is not yet reached.
    HpLpProcessor exact;
    prepareSettled (exact, 44100.0, 20.0f);
    exact.setHighPassFrequency (1000.0f);
    exact.advanceFrequencies (880);
    EXPECT_LT (exact.getHighPassFrequency(), 1000.0f);
    exact.advanceFrequencies (1);
    EXPECT_EQ (exact.getHighPassFrequency(), 1000.0f);
}

TEST (HpLpProcessor, FirstBlockAfterConstructionGlidesFromZero)
{
    HpLpProcessor filter;
    filter.prepare ({ 44100.0, 512, 2 });
    filter.setHighPassFrequency (20.0f);
    filter.setLowPassFrequency (20000.0f);

    filter.advanceFrequencies (512);
    EXPECT_NEAR (filter.getHighPassFrequency(), 11.6f, 0.05f);
    EXPECT_NEAR (filter.getLowPassFrequency(), 11600.0f, 50.0f);

    filter.advanceFrequencies (512);
    EXPECT_EQ (filter.getHighPassFrequency(), 20.0f);
    EXPECT_EQ (filter.getLowPassFrequency(), 20000.0f);
}

TEST (HpLpProcessor, UnchangedOrNearlyEqualTargetStartsNoRamp)
{
    HpLpProcessor filter;
    prepareSettled (filter, 48000.0, 200.0f);
    const auto settled = coefficientsOf (filter.getHighPassCoefficients());

    for (const auto target : { 200.0f, std::nextafter (200.0f, 1000.0f), std::nextafter (200.0f, 0.0f) })
    {
        filter.setHighPassFrequency (target);
        filter.advanceFrequencies (512);
        EXPECT_EQ (filter.getHighPassFrequency(), 200.0f);
        EXPECT_EQ (coefficientsOf (filter.getHighPassCoefficients()), settled);
    }
}

TEST (HpLpProcessor, LowPassIsLimitedToHalfTheSampleRateAndStaysNeutralThere)
{
    for (const auto sampleRate : { 32000.0, 22050.0, 40000.0 })
    {
        SCOPED_TRACE (sampleRate);
        HpLpProcessor filter;
        prepareSettled (filter, sampleRate, 20.0f);
        EXPECT_EQ (filter.getLowPassFrequency(), 20000.0f);

        // At half the sample rate the low-pass passes everything unchanged.
        const auto lowPass = coefficientsOf (filter.getLowPassCoefficients());
        EXPECT_EQ (lowPass, (std::vector<float>{ 1.0f, 0.0f, 0.0f, 0.0f, 0.0f }));

        // Alternating full-scale noise, the content the degenerate filter
        // would build up, stays bounded by the high-pass's own gain.
        juce::AudioBuffer<float> buffer (2, 4096);
        juce::Random random (1);
        float largest = 0.0f;
        for (int run = 0; run < 200; ++run)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto sign = (i % 2 == 0) ? 1.0f : -1.0f;
                buffer.setSample (0, i, sign * random.nextFloat());
                buffer.setSample (1, i, sign * random.nextFloat());
            }

            juce::dsp::AudioBlock<float> block (buffer);
            filter.process (juce::dsp::ProcessContextReplacing<float> (block));
            largest = std::max (largest, buffer.getMagnitude (0, buffer.getNumSamples()));
        }
        EXPECT_LT (largest, 2.0f);
    }

    // Above 40 kHz the 20 kHz corner is below half the sample rate and is used as it is.
    HpLpProcessor filter;
    prepareSettled (filter, 44100.0, 20.0f);
    EXPECT_NE (coefficientsOf (filter.getLowPassCoefficients())[0], 1.0f);
}

TEST (HpLpProcessor, FiltersFollowTheButterworthResponse)
{
    struct Case
    {
        float frequency;
        float expectedDb;
        float toleranceDb;
    };

    // High-pass at 200 Hz, low-pass at 20 kHz, 48 kHz: -3 dB at the corner,
    // flat in the band, 12 dB per octave below it.
    const Case cases[] = { { 200.0f, -3.01f, 0.05f }, { 1000.0f, 0.0f, 0.02f }, { 50.0f, -24.1f, 0.2f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frequency);
        HpLpProcessor filter;
        prepareSettled (filter, 48000.0, 200.0f);

        juce::AudioBuffer<float> buffer (2, 48000);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i,
                                  std::sin (juce::MathConstants<float>::twoPi * c.frequency * (float) i / 48000.0f));

        juce::dsp::AudioBlock<float> block (buffer);
        filter.process (juce::dsp::ProcessContextReplacing<float> (block));

        // Measure after the transient, over a whole number of periods.
        const auto rms = buffer.getRMSLevel (0, 24000, 24000);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (rms * std::sqrt (2.0f)), c.expectedDb, c.toleranceDb);
    }
}

TEST (HpLpProcessor, ComputesNothingBeforePreparation)
{
    HpLpProcessor filter;
    filter.setHighPassFrequency (500.0f);
    filter.advanceFrequencies (512);

    EXPECT_EQ (coefficientsOf (filter.getHighPassCoefficients()), std::vector<float> (5, 0.0f));
    EXPECT_EQ (coefficientsOf (filter.getLowPassCoefficients()), std::vector<float> (5, 0.0f));
}

// The filter gives exactly the bits of JUCE's own IIR filters, a high-pass
// over the block and then a low-pass, with the same coefficients: over odd
// channel counts, blocks of varying length, gliding corners, tiny signals the
// memories snap to zero from, and a reset.
TEST (HpLpProcessor, EqualsJuceHighPassThenLowPassBitForBit)
{
    using Duplicator =
        juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    juce::Random random (1234);

    for (const auto numChannels : { 1u, 2u, 3u, 4u })
    {
        SCOPED_TRACE (numChannels);

        const juce::dsp::ProcessSpec spec{ 48000.0, 2048, numChannels };
        HpLpProcessor filter;
        filter.prepare (spec);
        Duplicator highPass, lowPass;
        highPass.prepare (spec);
        lowPass.prepare (spec);

        for (int block = 0; block < 120; ++block)
        {
            if (block % 30 == 0)
            {
                filter.setHighPassFrequency (20.0f + 480.0f * random.nextFloat());
                filter.setLowPassFrequency (block == 60 ? 30000.0f : 20000.0f);
            }

            const auto numSamples = 1 + random.nextInt (2048);
            filter.advanceFrequencies (numSamples);
            *highPass.state = filter.getHighPassCoefficients();
            *lowPass.state = filter.getLowPassCoefficients();

            if (block == 90)
            {
                filter.resetFilterMemories();
                highPass.reset();
                lowPass.reset();
            }

            // Every fourth block is so quiet that the memories fall below the snapping threshold.
            const auto scale = block % 4 == 3 ? 1.0e-9f : 1.0f;
            juce::AudioBuffer<float> actual (static_cast<int> (numChannels), numSamples);
            for (int c = 0; c < actual.getNumChannels(); ++c)
                for (int i = 0; i < numSamples; ++i)
                    actual.setSample (c, i, scale * (random.nextFloat() * 2.0f - 1.0f));
            juce::AudioBuffer<float> expected (actual);

            juce::dsp::AudioBlock<float> actualBlock (actual), expectedBlock (expected);
            filter.process (juce::dsp::ProcessContextReplacing<float> (actualBlock));
            highPass.process (juce::dsp::ProcessContextReplacing<float> (expectedBlock));
            lowPass.process (juce::dsp::ProcessContextReplacing<float> (expectedBlock));

            for (int c = 0; c < actual.getNumChannels(); ++c)
                ASSERT_EQ (0, std::memcmp (actual.getReadPointer (c), expected.getReadPointer (c),
                                           sizeof (float) * static_cast<size_t> (numSamples)))
                    << "block " << block << ", channel " << c;
        }
    }
}
