#include "DisplayResampler.h"

#include <cstddef>

namespace
{
// The factor of history sample k for position m of the Lagrange polynomial:
// 1 / (m - k), as juce::LagrangeInterpolator rounds it.
constexpr float inverseDistance (int m, int k) { return 1.0f / static_cast<float> (m - k); }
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
    auto position = subSamplePosition;
    int used = 0;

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
            for (size_t k = 0; k + 1 < history.size(); ++k)
                history[k] = history[k + 1];
            history.back() = frame;

            position -= 1.0;
        }

        const auto offset = static_cast<float> (position);

        // The distance of the read position from each of the five points.
        std::array<float, historySize> distances{};
        for (int m = 0; m < historySize; ++m)
            distances[static_cast<size_t> (m)] = static_cast<float> (m - 2) - offset;

        // juce::LagrangeInterpolator's arithmetic, step for step: each history
        // sample, oldest first, is multiplied by its four factors one after the
        // other (never by their product), and the five terms are summed from 0
        // in that order. Products and sums stay separate statements so that no
        // compiler fuses them into a multiply-add. The loops have fixed
        // lengths, so the compiler unrolls them completely.
        Frame result{};

        for (int k = 0; k < historySize; ++k)
        {
            auto term = history[static_cast<size_t> (k)];

            for (int m = 0; m < historySize; ++m)
            {
                if (m == k)
                    continue;

                const float factor = distances[static_cast<size_t> (m)] * inverseDistance (m, k);
                term *= factor;
            }

            result += term;
        }

        for (int s = 0; s < numSignals; ++s)
            outputs[static_cast<size_t> (s)][i] = result[s];

        position += speedRatio;
    }

    subSamplePosition = position;
    return used;
}
