#include "DisplayResampler.h"

#include <cstddef>

DisplayResampler::DisplayResampler() noexcept { reset(); }

void DisplayResampler::reset() noexcept
{
    history = {};
    subSamplePosition = 1.0;
    historyIndex = 0;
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

            history[static_cast<size_t> (historyIndex)] = frame;

            if (++historyIndex == historySize)
                historyIndex = 0;

            position -= 1.0;
        }

        const auto offset = static_cast<float> (position);

        // juce::LagrangeInterpolator's arithmetic, step for step: each history
        // sample, oldest first, is multiplied by its four factors one after the
        // other (never by their product), and the five terms are summed from 0
        // in that order. Products and sums stay separate statements so that no
        // compiler fuses them into a multiply-add.
        Frame result{};
        auto index = historyIndex;

        for (int k = 0; k < historySize; ++k)
        {
            auto term = history[static_cast<size_t> (index)];

            for (int m = 0; m < historySize; ++m)
            {
                if (m == k)
                    continue;

                const float factor = (static_cast<float> (m - 2) - offset) * (1.0f / static_cast<float> (m - k));

                term *= factor;
            }

            result += term;

            if (++index == historySize)
                index = 0;
        }

        for (int s = 0; s < numSignals; ++s)
            outputs[static_cast<size_t> (s)][i] = result[s];

        position += speedRatio;
    }

    subSamplePosition = position;
    return used;
}
