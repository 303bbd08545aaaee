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
    constexpr auto lanes = std::tuple_size_v<Frame>;

    auto position = subSamplePosition;
    int used = 0;

    for (int i = 0; i < numOutputSamples; ++i)
    {
        while (position >= 1.0)
        {
            auto& slot = history[static_cast<size_t> (historyIndex)];
            slot = {};

            if (used < numInputSamples)
            {
                for (size_t s = 0; s < static_cast<size_t> (numSignals); ++s)
                    slot[s] = inputs[s][used];
                ++used;
            }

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

                for (size_t s = 0; s < lanes; ++s)
                    term[s] *= factor;
            }

            for (size_t s = 0; s < lanes; ++s)
                result[s] += term[s];

            if (++index == historySize)
                index = 0;
        }

        for (size_t s = 0; s < static_cast<size_t> (numSignals); ++s)
            outputs[s][i] = result[s];

        position += speedRatio;
    }

    subSamplePosition = position;
    return used;
}
