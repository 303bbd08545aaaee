#include "Compressor.h"

#include "FiniteSamples.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
constexpr float floorDb = -100.0f;

// Above the level of the largest finite sample (about 770.6 dB), so it only
// ever catches an infinite level and keeps the gain computer finite.
constexpr float ceilingDb = 800.0f;

constexpr float lowPassHz = 20000.0f;
constexpr double rmsWindowSeconds = 0.005;

// 0 dB, the gain whenever nothing is reduced, is exactly 1 without a call to pow.
float decibelsToGain (float db) noexcept
{
    if (db == 0.0f)
        return 1.0f;

    return db > floorDb ? std::pow (10.0f, 0.05f * db) : 0.0f;
}

// One step of a one-pole follower: the difference in single precision, the
// product and the sum in double precision, the result stored as a float.
float follow (float value, float target, double coefficient) noexcept
{
    return static_cast<float> (static_cast<double> (value) + static_cast<double> (target - value) * coefficient);
}
} // namespace

//==============================================================================
Compressor::Compressor() { resetOpto(); }

void Compressor::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    const auto maximumBlockSize = static_cast<int> (spec.maximumBlockSize);
    sidechainBuffer.setSize (2, maximumBlockSize, false, true);
    gainBuffer.setSize (1, maximumBlockSize, false, true);

    filter.prepare (spec);

    rmsWindowSamples = std::max (0, static_cast<int> (sampleRate * rmsWindowSeconds));
    if (rmsWindowSamples > 0)
        resetRMSCalculationBuffers (false);

    resetOpto();
}

void Compressor::updateParameters (float newThresholdDb, float newRatio, float attackSeconds, float releaseSeconds,
                                   float newKneeDb, bool optoSelected, float sidechainHighPassHz) noexcept
{
    thresholdDb = newThresholdDb;
    ratio = newRatio;
    slope = 1.0f / ratio + (-1.0f);

    attackCoefficient = 1.0 - std::exp (-1.0 / (static_cast<double> (attackSeconds) * sampleRate));
    releaseCoefficient = 1.0 - std::exp (-1.0 / (static_cast<double> (releaseSeconds) * sampleRate));

    kneeDb = newKneeDb;
    halfKneeDb = newKneeDb * 0.5f;

    // Entering "Opto" restarts the model from no reduction; going back to
    // "Digital" carries on from the gain the model reached.
    if (optoSelected && ! isOpto)
        resetOpto();

    isOpto = optoSelected;

    filter.setHighPassFrequency (sidechainHighPassHz);
    filter.setLowPassFrequency (lowPassHz);
}

void Compressor::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& block = context.getOutputBlock();
    const auto numChannels = block.getNumChannels();
    const auto numSamples = static_cast<int> (block.getNumSamples());

    if (numChannels == 0 || numSamples == 0)
        return;

    sidechainChannelA = numChannels > 3 ? 2 : 0;
    sidechainChannelB = numChannels > 3 ? 3 : 1;

    sidechainBuffer.setSize (2, numSamples, false, false, true);

    applySidechainFiltering (context, sidechainChannelA, sidechainChannelB);
    calculateRMS (numSamples);

    const auto* levels = sidechainBuffer.getReadPointer (0);
    auto* gains = sidechainBuffer.getWritePointer (1);

    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        processSingleChannelSample (i, levels, gains, gainStateDb);

    for (size_t channel = 0; channel < std::min<size_t> (numChannels, 2); ++channel)
        juce::FloatVectorOperations::multiply (block.getChannelPointer (channel), gains, numSamples);

    // Only a host that breaks its promised maximum block size gets here.
    if (gainBuffer.getNumSamples() < numSamples)
        gainBuffer.setSize (1, numSamples, false, false, true);

    gainBuffer.copyFrom (0, 0, gains, numSamples);
}

//==============================================================================
void Compressor::resetRMSCalculationBuffers (bool avoidReallocating)
{
    if (rmsBuffer.getNumChannels() == 1 && rmsBuffer.getNumSamples() == rmsWindowSamples)
        return;

    // The write index keeps its value; the modulo of the next square brings it into range.
    rmsBuffer.setSize (1, rmsWindowSamples, false, false, avoidReallocating);
    rmsBuffer.clear();
    rmsSum = 0.0f;
}

void Compressor::applySidechainFiltering (const juce::dsp::ProcessContextReplacing<float>& context, size_t channelA,
                                          size_t channelB) noexcept
{
    const auto& block = context.getInputBlock();
    const auto numSamples = static_cast<int> (block.getNumSamples());
    const auto lastChannel = block.getNumChannels() - 1;

    sidechainBuffer.copyFrom (0, 0, block.getChannelPointer (std::min (channelA, lastChannel)), numSamples);
    sidechainBuffer.copyFrom (1, 0, block.getChannelPointer (std::min (channelB, lastChannel)), numSamples);

    auto* a = sidechainBuffer.getWritePointer (0);
    auto* b = sidechainBuffer.getWritePointer (1);

    // A non-finite sample would stay in the filter memories for good.
    FiniteSamples::replaceNonFinite (a, numSamples);
    FiniteSamples::replaceNonFinite (b, numSamples);

    filter.advanceFrequencies (numSamples);

    juce::dsp::AudioBlock<float> sidechainBlock (sidechainBuffer);
    filter.process (juce::dsp::ProcessContextReplacing<float> (sidechainBlock));

    // Once a filter overflows, every later output is non-finite, so the last
    // sample tells; the filters then restart from silence.
    if (! FiniteSamples::isFinite (a[numSamples - 1]) || ! FiniteSamples::isFinite (b[numSamples - 1]))
    {
        filter.resetFilterMemories();
        FiniteSamples::replaceNonFinite (a, numSamples);
        FiniteSamples::replaceNonFinite (b, numSamples);
    }

    juce::FloatVectorOperations::abs (a, a, numSamples);
    juce::FloatVectorOperations::abs (b, b, numSamples);
    juce::FloatVectorOperations::max (a, a, b, numSamples);
}

void Compressor::calculateRMS (int numSamples) noexcept
{
    resetRMSCalculationBuffers (true);

    // Below 200 Hz the window holds no sample; the level is then the
    // rectified sample itself, the RMS over a single sample.
    const auto window = rmsWindowSamples;
    if (window <= 0)
        return;

    const auto windowLength = static_cast<float> (window);
    auto* x = sidechainBuffer.getWritePointer (0);
    auto* squares = rmsBuffer.getWritePointer (0);

    // An index left from a longer window comes into range as the modulo of
    // its next step would bring it; from there a compare wraps it.
    rmsWriteIndex %= window;

    for (int j = 0; j < numSamples; ++j)
    {
        const float square = x[j] * x[j];
        if (++rmsWriteIndex == window)
            rmsWriteIndex = 0;
        rmsSum = (rmsSum - squares[rmsWriteIndex]) + square;
        squares[rmsWriteIndex] = square;

        // The running sum keeps the rounding of every step, which adds up
        // without limit over a long session (after an hour of programme,
        // silence would read about -50 dB) and keeps an overflowing square
        // in the sum for good. Summing the window afresh once per pass
        // bounds both to a single window.
        if (rmsWriteIndex == window - 1)
            rmsSum = static_cast<float> (std::accumulate (squares, squares + window, 0.0));

        x[j] = std::sqrt (rmsSum / windowLength);
    }
}

void Compressor::processSingleChannelSample (size_t i, const float* levels, float* gains, float& state) noexcept
{
    const float x = levels[i];
    const float levelDb = x > 0.0f ? std::min (std::max (20.0f * std::log10 (x), floorDb), ceilingDb) : floorDb;

    const float overshoot = levelDb - thresholdDb;
    float gainDb = 0.0f;

    if (overshoot <= -halfKneeDb)
        gainDb = 0.0f;
    else if (overshoot <= halfKneeDb)
        gainDb = slope * 0.5f * (halfKneeDb + overshoot) * (halfKneeDb + overshoot) / kneeDb;
    else
        gainDb = slope * overshoot;

    if (isOpto)
    {
        gains[i] = optoStep (gainDb, state);
        return;
    }

    const float difference = gainDb - state;
    const double coefficient = difference < 0.0f ? attackCoefficient : releaseCoefficient;
    state = static_cast<float> (static_cast<double> (state) + static_cast<double> (difference) * coefficient);
    gains[i] = decibelsToGain (state);
}

//==============================================================================
void Compressor::resetOpto() noexcept
{
    optoSlowMemory = 1.0f;
    optoRecoveryLimit = 1.0f;
    optoAttackMemory = 1.0f;
    optoCellGain = 1.0f;
    optoAttackBlend = 0.0f;
    optoPoleAttackSeconds = -1.0f;

    // The per-sample coefficient of a follower that covers 95 % of a step in the given time.
    const auto coefficientFor = [this] (double seconds) { return 1.0 - std::pow (0.05, 1.0 / (seconds * sampleRate)); };

    optoSlowFallCoefficient = coefficientFor (35.0);
    optoSlowRiseCoefficient = coefficientFor (9.0);
    optoRecoveryFallCoefficient = coefficientFor (1.4);
    optoRecoveryRiseCoefficient = coefficientFor (0.9);
    optoMemoryActiveCoefficient = coefficientFor (1.1);
    optoMemoryIdleCoefficient = coefficientFor (12.0);
    optoReleaseCoefficient = coefficientFor (0.07);
    optoBlendRiseCoefficient = coefficientFor (0.015);
    optoBlendFallCoefficient = coefficientFor (0.002);
}

float Compressor::optoStep (float gainDb, float& state) noexcept
{
    const float target = decibelsToGain (gainDb);

    // The slow memory moves first: the recovery limit uses its new value.
    optoSlowMemory =
        follow (optoSlowMemory, target, optoSlowMemory <= target ? optoSlowRiseCoefficient : optoSlowFallCoefficient);
    optoSlowMemory = std::max (0.7f, optoSlowMemory);

    const float recoveryTarget = target < optoRecoveryLimit ? target : std::min (optoSlowMemory, target);
    optoRecoveryLimit =
        follow (optoRecoveryLimit, recoveryTarget,
                optoRecoveryLimit <= target ? optoRecoveryRiseCoefficient : optoRecoveryFallCoefficient);
    optoRecoveryLimit = std::max (0.4f, optoRecoveryLimit);

    // The attack memory and the cell decide with the cell gain of the previous sample.
    const float previousCell = optoCellGain;
    optoAttackMemory = follow (optoAttackMemory, target,
                               previousCell <= target ? optoMemoryIdleCoefficient : optoMemoryActiveCoefficient);

    const float limit = 12.0f * target;

    if (previousCell > target)
    {
        // Attack time between 21 ms (attack memory at or below 0.65) and 70 ms
        // (attack memory 1); only the attack uses it.
        const float attackSeconds = std::max ((optoAttackMemory - 0.5f) * 2.0f, 0.3f) * 70.0f / 1000.0f;

        // The attack time often repeats from sample to sample (always at its
        // 21 ms floor), so the pole is recomputed only when it changes.
        if (attackSeconds != optoPoleAttackSeconds)
        {
            optoPoleAttackSeconds = attackSeconds;
            optoAttackPole = std::pow (0.05, 1.0 / (static_cast<double> (attackSeconds) * sampleRate));
        }

        const double attackPole = optoAttackPole;

        if (previousCell > target + 0.0001f)
            optoAttackBlend = follow (optoAttackBlend, 1.0f, optoBlendRiseCoefficient);

        const auto next = static_cast<float> (static_cast<double> (previousCell)
                                              + static_cast<double> (target - previousCell)
                                                    * ((1.0 - attackPole) * static_cast<double> (optoAttackBlend)));
        optoCellGain = next >= limit ? limit : next;
    }
    else
    {
        optoAttackBlend = follow (optoAttackBlend, 0.0f, optoBlendFallCoefficient);
        optoCellGain = follow (optoCellGain, std::min (optoRecoveryLimit, target), optoReleaseCoefficient);
    }

    if (optoCellGain > 0.0f)
    {
        state = std::max (20.0f * std::log10 (optoCellGain), floorDb);
        return decibelsToGain (state);
    }

    state = floorDb;
    return 0.0f;
}
