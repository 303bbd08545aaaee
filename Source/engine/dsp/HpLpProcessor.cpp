#include "HpLpProcessor.h"

#include "FiniteSamples.h"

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

    // Each sample goes through the high-pass and then the low-pass, which
    // gives the same values as filtering the whole block twice. Up to four
    // channels run side by side, their recursions being independent.
    for (size_t first = 0; first < numChannels; first += frameLanes)
    {
        const auto count = std::min (frameLanes, numChannels - first);
        Channels filters (*this, first, count);

        std::array<float*, frameLanes> channels{};
        for (size_t c = 0; c < count; ++c)
            channels[c] = block.getChannelPointer (first + c);

        for (size_t i = 0; i < numSamples; ++i)
        {
            Frame frame{};
            for (size_t c = 0; c < count; ++c)
                frame[c] = channels[c][i];

            frame = filters.process (frame);

            for (size_t c = 0; c < count; ++c)
                channels[c][i] = frame[c];
        }

        filters.finish (*this);
    }
}

void HpLpProcessor::resetFilterMemories() noexcept { std::fill (memories.begin(), memories.end(), ChannelMemories{}); }

HpLpProcessor::Channels::Channels (const HpLpProcessor& owner, size_t firstChannel, size_t numChannels) noexcept
    : first (firstChannel)
    , count (std::min ({ numChannels, frameLanes, owner.memories.size() - std::min (first, owner.memories.size()) }))
{
    const auto* hp = owner.highPassCoefficients->getRawCoefficients();
    const auto* lp = owner.lowPassCoefficients->getRawCoefficients();
    const auto all = [] (float value) { return Frame{ value, value, value, value }; };
    hb0 = all (hp[0]), hb1 = all (hp[1]), hb2 = all (hp[2]), ha1 = all (hp[3]), ha2 = all (hp[4]);
    lb0 = all (lp[0]), lb1 = all (lp[1]), lb2 = all (lp[2]), la1 = all (lp[3]), la2 = all (lp[4]);

    // Lanes without a prepared channel run from silence and are not kept.
    for (size_t c = 0; c < count; ++c)
    {
        const auto& m = owner.memories[first + c];
        highPass1[c] = m.highPass1, highPass2[c] = m.highPass2, lowPass1[c] = m.lowPass1, lowPass2[c] = m.lowPass2;
    }
}

bool HpLpProcessor::Channels::hasOverflowed() const noexcept
{
    for (size_t c = 0; c < frameLanes; ++c)
        for (const auto value : { highPass1[c], highPass2[c], lowPass1[c], lowPass2[c] })
            if (! FiniteSamples::isFinite (value))
                return true;

    return false;
}

void HpLpProcessor::Channels::finish (HpLpProcessor& owner) const noexcept
{
    for (size_t c = 0; c < count; ++c)
    {
        auto& m = owner.memories[first + c];
        m = { highPass1[c], highPass2[c], lowPass1[c], lowPass2[c] };

        for (auto* value : { &m.highPass1, &m.highPass2, &m.lowPass1, &m.lowPass2 })
            juce::dsp::util::snapToZero (*value);
    }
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
