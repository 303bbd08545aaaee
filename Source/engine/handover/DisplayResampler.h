#pragma once

#include <array>

/** Resamples the three display signals together with fourth-order Lagrange
    interpolation.

    Every signal comes out exactly as a juce::LagrangeInterpolator of its own
    would resample it (fed with the number of input samples available and no
    wrap-around): the three share one sequence of read positions, so the
    positions and the interpolation factors are computed once per output
    sample and applied to all three side by side.

    Belongs to the audio thread; never allocates.
*/
class DisplayResampler
{
public:
    static constexpr int numSignals = 3;

    DisplayResampler() noexcept;

    /** Forgets the input history and restarts at the first input sample. */
    void reset() noexcept;

    /** Produces numOutputSamples samples of each signal.

        @param speedRatio         input samples per output sample
        @param inputs             the input signals, numInputSamples each
        @param outputs            where the resampled signals go, numOutputSamples each
        @param numOutputSamples   the number of samples to produce
        @param numInputSamples    the input samples available; beyond them the signals read as silence
        @returns                  the number of input samples used
    */
    int process (double speedRatio, const std::array<const float*, numSignals>& inputs,
                 const std::array<float*, numSignals>& outputs, int numOutputSamples, int numInputSamples) noexcept;

    static constexpr int historySize = 5;

    /** One value per signal, padded to four: a frame is one vector register
        (SSE on x86-64, NEON on arm64), so the three signals are worked on
        with the same instructions. GCC and Clang lower the element-wise
        operations to plain scalar code on a target without vector registers.
    */
    using Frame = float __attribute__ ((vector_size (4 * sizeof (float))));

    /** The last five input frames, oldest first. */
    using History = std::array<Frame, historySize>;

private:
    History history{};
    double subSamplePosition = 1.0;
};
