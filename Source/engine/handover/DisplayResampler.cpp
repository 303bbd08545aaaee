#include "DisplayResampler.h"

#include "engine/dsp/VectorClones.h"

#include <cstddef>

namespace
{
// The factor of history sample k for position m of the Lagrange polynomial:
// 1 / (m - k), as juce::LagrangeInterpolator rounds it.
constexpr float inverseDistance (int m, int k) { return 1.0f / static_cast<float> (m - k); }

// The resampling itself, for process(): on the history and the sub-sample position it carries on.
KESTRANE_VECTOR_CLONES int resample (DisplayResampler::History& history, double& subSamplePosition, double speedRatio,
                                     const std::array<const float*, DisplayResampler::numSignals>& inputs,
                                     const std::array<float*, DisplayResampler::numSignals>& outputs,
                                     int numOutputSamples, int numInputSamples) noexcept
{
    using Frame = DisplayResampler::Frame;
    constexpr auto historySize = DisplayResampler::historySize;
    constexpr auto numSignals = DisplayResampler::numSignals;

    // The history is worked on as a local copy, which the stores to the
    // outputs cannot overwrite, so it stays in registers.
    auto h = history;
    auto position = subSamplePosition;
    int used = 0;

    // For history sample k, the four other points (as their offsets from
    // the centre point) and the inverses of their distances from point k,
    // in ascending order of the points.
    std::array<Frame, historySize> otherPoints{}, inverseDistances{};
    for (int k = 0; k < historySize; ++k)
        for (int j = 0; j < historySize - 1; ++j)
        {
            const auto m = j < k ? j : j + 1;
            otherPoints[static_cast<size_t> (k)][j] = static_cast<float> (m - 2);
            inverseDistances[static_cast<size_t> (k)][j] = inverseDistance (m, k);
        }

    for (int i = 0; i < numOutputSamples; ++i)
    {
        while (position >= 1.0)
        {
            Frame frame{};

            if (used < numInputSamples)
            {
                for (int s = 0; s < numSignals; ++s)
                    frame[s] = inputs[static_cast<size_t> (s)][used];
                ++used;
            }

            // Oldest first: the history moves up by one and the new frame goes last.
            for (size_t k = 0; k + 1 < h.size(); ++k)
                h[k] = h[k + 1];
            h.back() = frame;

            position -= 1.0;
        }

        const auto offset = static_cast<float> (position);
        const Frame offsets{ offset, offset, offset, offset };

        // juce::LagrangeInterpolator's arithmetic, step for step: each history
        // sample, oldest first, is multiplied by its four factors (the
        // distance of the read position from another point times the inverse
        // distance of the two points) one after the other, never by their
        // product, and the five terms are summed from 0 in that order. The
        // factors of a sample are computed side by side. Products and sums
        // stay separate statements so that no compiler fuses them into a
        // multiply-add. The loops have fixed lengths, so the compiler unrolls
        // them completely.
        Frame result{};

        for (size_t k = 0; k < h.size(); ++k)
        {
            const Frame distances = otherPoints[k] - offsets;
            const Frame factors = distances * inverseDistances[k];

            auto term = h[k];
            for (int j = 0; j < historySize - 1; ++j)
                term *= factors[j];

            result += term;
        }

        for (int s = 0; s < numSignals; ++s)
            outputs[static_cast<size_t> (s)][i] = result[s];

        position += speedRatio;
    }

    history = h;
    subSamplePosition = position;
    return used;
}
} // namespace

DisplayResampler::DisplayResampler() noexcept { reset(); }

void DisplayResampler::reset() noexcept
{
    history = {};
    subSamplePosition = 1.0;
}

int DisplayResampler::process (double speedRatio, const std::array<const float*, numSignals>& inputs,
                               const std::array<float*, numSignals>& outputs, int numOutputSamples,
                               int numInputSamples) noexcept
{
    return resample (history, subSamplePosition, speedRatio, inputs, outputs, numOutputSamples, numInputSamples);
}
