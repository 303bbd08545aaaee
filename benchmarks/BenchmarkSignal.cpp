/*
 * Renders a few seconds of enveloped noise and tone once, then deals the result out in blocks that
 * wrap at its end. Player keeps a reference and a read position, not a copy, so the buffer must
 * outlive it and hold at least one sample.
 */
#include "BenchmarkSignal.h"

#include <cmath>

namespace BenchmarkSignal
{
namespace
{
    constexpr double beatsPerSecond = 2.0;
    constexpr int numBeats = 8;
    constexpr float onsetDb = -8.0f;
    constexpr float endOfBeatDb = -36.0f;

    // Level of the beat envelope at a time in seconds, in dB.
    float envelopeDb (double seconds)
    {
        // The phase runs from 0 to 1 within each half-second beat: 0.25 s gives 0.5, hence -22 dB.
        const auto phase = static_cast<float> (std::fmod (seconds * beatsPerSecond, 1.0));
        return onsetDb + (endOfBeatDb - onsetDb) * phase;
    }

    // Noise through a one-pole low-pass, scaled to an RMS of about 1, with a
    // 60 Hz tone beside it: more energy low down, as in most music.
    class Voice
    {
    public:
        // Uniform noise has a variance of 1/3 and the filter multiplies it by lowPass / (2 -
        // lowPass); noiseScale undoes both. It reads lowPass, which must therefore stay declared
        // before it.
        Voice (juce::int64 seed, double sampleRate)
            : random (seed)
            , lowPass (
                  static_cast<float> (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 2000.0 / sampleRate)))
            , noiseScale (std::sqrt ((2.0f - lowPass) / lowPass) * std::sqrt (3.0f))
        {
        }

        float next (double seconds)
        {
            state += lowPass * ((random.nextFloat() * 2.0f - 1.0f) - state);
            const auto tone = std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * seconds);
            // Noise and tone powers add up to about 1: 0.64 + 0.85² / 2 = 1.001.
            return 0.8f * noiseScale * state + 0.85f * static_cast<float> (tone);
        }

    private:
        juce::Random random;
        float lowPass;
        float noiseScale;
        float state = 0.0f;
    };
} // namespace

juce::AudioBuffer<float> make (double sampleRate)
{
    // Four seconds, or 192000 samples at 48 kHz: whole beats and 240 whole tone cycles, so neither
    // jumps at the loop point.
    const auto numSamples = static_cast<int> (std::lround (sampleRate * numBeats / beatsPerSecond));
    juce::AudioBuffer<float> signal (numChannels, numSamples);

    Voice mainCommon (11, sampleRate), mainLeft (12, sampleRate), mainRight (13, sampleRate);
    Voice sideCommon (21, sampleRate), sideLeft (22, sampleRate), sideRight (23, sampleRate);
    const auto sidechainDelay = 0.25 / beatsPerSecond;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = i / sampleRate;
        const auto mainGain = juce::Decibels::decibelsToGain (envelopeDb (t));
        // The added beat keeps the time positive without changing the phase. At t = 0 the envelope
        // is read at 0.375 s, phase 0.75, giving -29 dB.
        const auto sideGain = juce::Decibels::decibelsToGain (envelopeDb (t + 1.0 / beatsPerSecond - sidechainDelay));

        // Partly correlated left and right, as a stereo mix is.
        const auto m = mainCommon.next (t);
        const auto s = sideCommon.next (t);
        // 0.8² + 0.6² = 1, so mixing the shared and the separate noise keeps the noise level.
        signal.setSample (0, i, mainGain * (0.8f * m + 0.6f * mainLeft.next (t)));
        signal.setSample (1, i, mainGain * (0.8f * m + 0.6f * mainRight.next (t)));
        signal.setSample (2, i, sideGain * (0.8f * s + 0.6f * sideLeft.next (t)));
        signal.setSample (3, i, sideGain * (0.8f * s + 0.6f * sideRight.next (t)));
    }

    return signal;
}

//==============================================================================
Player::Player (const juce::AudioBuffer<float>& signalToPlay)
    : signal (signalToPlay)
{
}

void Player::fill (juce::AudioBuffer<float>& block) noexcept { copyNext (block, numChannels); }

void Player::fillWithSilentSidechain (juce::AudioBuffer<float>& block) noexcept { copyNext (block, 2); }

void Player::copyNext (juce::AudioBuffer<float>& block, int channelsToCopy) noexcept
{
    const auto numSamples = block.getNumSamples();
    const auto copied = juce::jmin (channelsToCopy, block.getNumChannels());

    for (int done = 0; done < numSamples;)
    {
        // Each run stops at the end of the block or of the signal, whichever is nearer: with 200
        // samples left, a block of 512 takes 200, then 312 from the start.
        const auto run = juce::jmin (numSamples - done, signal.getNumSamples() - position);

        for (int ch = 0; ch < copied; ++ch)
            block.copyFrom (ch, done, signal, ch, position, run);

        done += run;
        position = (position + run) % signal.getNumSamples();
    }

    for (int ch = copied; ch < block.getNumChannels(); ++ch)
        block.clear (ch, 0, numSamples);
}
} // namespace BenchmarkSignal
