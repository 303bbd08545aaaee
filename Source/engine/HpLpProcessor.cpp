#include "HpLpProcessor.h"

#include <array>
#include <cmath>

namespace
{
constexpr float pi = 3.14159274f;
constexpr float sqrt2 = 1.41421354f;

// Glide time of both corner frequencies; the single-precision value makes the
// ramp 881 steps long at 44.1 kHz.
constexpr float glideSeconds = 0.02f;

// Writes a second-order set (a0 = 1) into the coefficients all channels share,
// in place, so the audio thread never allocates for an update.
void install (juce::dsp::IIR::Coefficients<float>& target, float b0, float b1, float b2, float a1, float a2) noexcept
{
    target = std::array<float, 6>{ b0, b1, b2, 1.0f, a1, a2 };
}

// The value reached after a block of n samples: n - 1 steps at once, then one
// more, which lands exactly on the target when it is the ramp's last.
template <typename SmootherType>
float advance (SmootherType& smoother, int numSamples) noexcept
{
    smoother.skip (numSamples - 1);
    return smoother.getNextValue();
}
} // namespace

//==============================================================================
HpLpProcessor::HpLpProcessor() = default;

void HpLpProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    highPassFilter.prepare (spec);
    lowPassFilter.prepare (spec);

    updateHPFCoefficients();
    updateLPFCoefficients();

    highPassSmoother.reset (sampleRate, glideSeconds);
    lowPassSmoother.reset (sampleRate, glideSeconds);
}

void HpLpProcessor::setHighPassFrequency (float newFrequency) noexcept
{
    highPassSmoother.setTargetValue (newFrequency);
}

void HpLpProcessor::setLowPassFrequency (float newFrequency) noexcept { lowPassSmoother.setTargetValue (newFrequency); }

void HpLpProcessor::advanceFrequencies (int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const auto previousHighPass = highPassSmoother.getCurrentValue();
    const auto previousLowPass = lowPassSmoother.getCurrentValue();

    highPassFrequency = advance (highPassSmoother, numSamples);
    lowPassFrequency = advance (lowPassSmoother, numSamples);

    if (!juce::approximatelyEqual (highPassFrequency, previousHighPass))
        updateHPFCoefficients();

    if (!juce::approximatelyEqual (lowPassFrequency, previousLowPass))
        updateLPFCoefficients();
}

void HpLpProcessor::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    highPassFilter.process (context);
    lowPassFilter.process (context);
}

void HpLpProcessor::resetFilterMemories() noexcept
{
    highPassFilter.reset();
    lowPassFilter.reset();
}

//==============================================================================
void HpLpProcessor::updateHPFCoefficients() noexcept
{
    if (sampleRate <= 0.0)
        return;

    const float k = std::tan (pi * highPassFrequency / static_cast<float> (sampleRate));
    const float c = 1.0f / (1.0f + sqrt2 * k + k * k);

    install (*highPassFilter.state, c, -2.0f * c, c, 2.0f * c * (k * k - 1.0f), c * (1.0f - sqrt2 * k + k * k));
}

void HpLpProcessor::updateLPFCoefficients() noexcept
{
    if (sampleRate <= 0.0)
        return;

    const auto nyquist = static_cast<float> (0.5 * sampleRate);
    const float f = std::min (lowPassFrequency, nyquist);

    // At half the sample rate the exact filter is the identity: its poles and
    // zeros coincide at the Nyquist frequency. Rounded, the formula puts the
    // poles on or just outside the unit circle, where content near the Nyquist
    // frequency builds up in the filter memories without bound over a long
    // run, so the exact limit is installed instead.
    if (f >= nyquist)
    {
        install (*lowPassFilter.state, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }

    const float n = 1.0f / std::tan (pi * f / static_cast<float> (sampleRate));
    const float c = 1.0f / (1.0f + sqrt2 * n + n * n);

    install (*lowPassFilter.state, c, 2.0f * c, c, 2.0f * c * (1.0f - n * n), c * (1.0f - sqrt2 * n + n * n));
}
