#include "HpLpProcessor.h"

#include <algorithm>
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
// Until the first preparation both sets are all zero.
HpLpProcessor::HpLpProcessor()
    : highPassCoefficients (new Coefficients())
    , lowPassCoefficients (new Coefficients())
{
}

void HpLpProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    memories.assign (spec.numChannels, {});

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

    if (! juce::approximatelyEqual (highPassFrequency, previousHighPass))
        updateHPFCoefficients();

    if (! juce::approximatelyEqual (lowPassFrequency, previousLowPass))
        updateLPFCoefficients();
}

void HpLpProcessor::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& block = context.getOutputBlock();
    const auto numChannels = std::min (block.getNumChannels(), memories.size());
    const auto numSamples = block.getNumSamples();

    // Two channels at a time: their recursions are independent, so the
    // processor works on both at once.
    size_t channel = 0;
    for (; channel + 1 < numChannels; channel += 2)
        processChannels<2> ({ block.getChannelPointer (channel), block.getChannelPointer (channel + 1) },
                            memories.data() + channel, numSamples);

    if (channel < numChannels)
        processChannels<1> ({ block.getChannelPointer (channel) }, memories.data() + channel, numSamples);
}

void HpLpProcessor::resetFilterMemories() noexcept { std::fill (memories.begin(), memories.end(), ChannelMemories{}); }

template <size_t numChannels>
void HpLpProcessor::processChannels (const std::array<float*, numChannels>& channels, ChannelMemories* channelMemories,
                                     size_t numSamples) const noexcept
{
    // The transposed direct form II of juce::dsp::IIR::Filter, operation for
    // operation: each sample goes through the high-pass and then the low-pass,
    // which gives the same values as filtering the whole block twice.
    const auto* hp = highPassCoefficients->getRawCoefficients();
    const auto* lp = lowPassCoefficients->getRawCoefficients();
    const float hb0 = hp[0], hb1 = hp[1], hb2 = hp[2], ha1 = hp[3], ha2 = hp[4];
    const float lb0 = lp[0], lb1 = lp[1], lb2 = lp[2], la1 = lp[3], la2 = lp[4];

    std::array<ChannelMemories, numChannels> m;
    std::copy (channelMemories, channelMemories + numChannels, m.begin());

    for (size_t i = 0; i < numSamples; ++i)
    {
        for (size_t c = 0; c < numChannels; ++c)
        {
            const float input = channels[c][i];
            const float highPassed = (input * hb0) + m[c].highPass1;
            m[c].highPass1 = (input * hb1) - (highPassed * ha1) + m[c].highPass2;
            m[c].highPass2 = (input * hb2) - (highPassed * ha2);

            const float lowPassed = (highPassed * lb0) + m[c].lowPass1;
            m[c].lowPass1 = (highPassed * lb1) - (lowPassed * la1) + m[c].lowPass2;
            m[c].lowPass2 = (highPassed * lb2) - (lowPassed * la2);

            channels[c][i] = lowPassed;
        }
    }

    // As the JUCE filter does at the end of every block.
    for (auto& memory : m)
        for (auto* value : { &memory.highPass1, &memory.highPass2, &memory.lowPass1, &memory.lowPass2 })
            juce::dsp::util::snapToZero (*value);

    std::copy (m.begin(), m.end(), channelMemories);
}

//==============================================================================
void HpLpProcessor::updateHPFCoefficients() noexcept
{
    if (sampleRate <= 0.0)
        return;

    const float k = std::tan (pi * highPassFrequency / static_cast<float> (sampleRate));
    const float c = 1.0f / (1.0f + sqrt2 * k + k * k);

    install (*highPassCoefficients, c, -2.0f * c, c, 2.0f * c * (k * k - 1.0f), c * (1.0f - sqrt2 * k + k * k));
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
        install (*lowPassCoefficients, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }

    const float n = 1.0f / std::tan (pi * f / static_cast<float> (sampleRate));
    const float c = 1.0f / (1.0f + sqrt2 * n + n * n);

    install (*lowPassCoefficients, c, 2.0f * c, c, 2.0f * c * (1.0f - n * n), c * (1.0f - sqrt2 * n + n * n));
}
