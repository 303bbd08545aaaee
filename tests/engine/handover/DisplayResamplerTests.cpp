/*
 * Feeds the same random blocks to one DisplayResampler and to one juce::LagrangeInterpolator per
 * signal, and compares the outputs bit for bit. Both sides are created once per ratio and kept
 * over 200 blocks, so a difference in what is carried from one block to the next shows as well.
 * The random generator has a fixed seed, so a failure comes back with the same blocks.
 */
#include "engine/handover/DisplayResampler.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace
{
std::vector<float> randomSignal (juce::Random& random, int numSamples)
{
    std::vector<float> signal (static_cast<size_t> (numSamples));
    for (auto& x : signal)
        x = random.nextFloat() * 2.0f - 1.0f;
    return signal;
}
} // namespace

// Over a stream of blocks of varying length, every output sample of each
// signal has exactly the bits a juce::LagrangeInterpolator of its own gives,
// and both report the same number of input samples used.
TEST (DisplayResampler, EqualsOneLagrangeInterpolatorPerSignalBitForBit)
{
    struct Case
    {
        // Input samples consumed per output sample: 2.5 shortens the signal, while 0.37 gives more
        // samples out than in.
        double ratio;
        int extraOutputSamples; // beyond what the input covers, so that silence is read in
    };

    const Case cases[] = { { 44100.0 / 21050.0, 0 },
                           { 48000.0 / 21050.0, 0 },
                           { 96000.0 / 21050.0, 0 },
                           { 192000.0 / 21050.0, 0 },
                           { 22050.0 / 21050.0, 0 },
                           { 0.37, 0 },
                           { 2.5, 0 },
                           { 3.0, 2 },
                           { 48000.0 / 21050.0, 3 } };

    juce::Random random (20260101);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ratio);

        DisplayResampler resampler;
        std::array<juce::LagrangeInterpolator, DisplayResampler::numSignals> references;

        for (int block = 0; block < 200; ++block)
        {
            // Every seventh block has just 1 to 8 samples. Such a block can be too short for any
            // output: 1 sample at ratio 2.5 gives numOutput 0, yet its input still has to be taken
            // into the history.
            const auto numInput = block % 7 == 0 ? 1 + random.nextInt (8) : 1 + random.nextInt (2048);
            // The cast rounds down. With 10 input samples at ratio 3.0 that is 3 outputs, and on
            // every fifth block 2 more, which ask for about 15 input samples.
            const auto numOutput = static_cast<int> (numInput / c.ratio) + (block % 5 == 0 ? c.extraOutputSamples : 0);

            std::array<std::vector<float>, DisplayResampler::numSignals> inputs, expected, actual;
            for (size_t s = 0; s < inputs.size(); ++s)
            {
                inputs[s] = randomSignal (random, numInput);
                expected[s].assign (static_cast<size_t> (numOutput), 0.0f);
                actual[s].assign (static_cast<size_t> (numOutput), 0.0f);
            }

            int expectedUsed = 0;
            // Each signal has the same ratio and lengths, so keeping just the last count is
            // enough. The final 0 turns wrap-around off: past the end of the input, the
            // interpolator reads zeros.
            for (size_t s = 0; s < inputs.size(); ++s)
                expectedUsed =
                    references[s].process (c.ratio, inputs[s].data(), expected[s].data(), numOutput, numInput, 0);

            const auto used =
                resampler.process (c.ratio, { inputs[0].data(), inputs[1].data(), inputs[2].data() },
                                   { actual[0].data(), actual[1].data(), actual[2].data() }, numOutput, numInput);

            ASSERT_EQ (used, expectedUsed) << "block " << block;

            for (size_t s = 0; s < inputs.size(); ++s)
                for (size_t i = 0; i < static_cast<size_t> (numOutput); ++i)
                    ASSERT_EQ (std::bit_cast<std::uint32_t> (actual[s][i]),
                               std::bit_cast<std::uint32_t> (expected[s][i]))
                        << "block " << block << ", signal " << s << ", sample " << i;
        }
    }
}
