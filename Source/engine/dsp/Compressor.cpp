#include "Compressor.h"

#include "FastDecibels.h"
#include "FiniteSamples.h"
#include "VectorClones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
constexpr float floorDb = -100.0f;

// Above the level of the largest finite sample (about 770.6 dB), so it only
// ever catches an infinite level and keeps the gain computer finite.
constexpr float ceilingDb = 800.0f;

constexpr float lowPassHz = 20000.0f;
constexpr double rmsWindowSeconds = 0.005;

// The linear gain of a gain in dB: exactly 0 at and below the floor. Both
// sides of every select here are computed first, so that loops over these
// functions vectorise.
forcedinline float decibelsToGain (float db) noexcept
{
    const float gain = FastDecibels::decibelsToGain (db);
    return db > floorDb ? gain : 0.0f;
}

// A linear level or gain in dB between the floor and the ceiling: the floor
// for silence, negative and non-numeric values, the ceiling for infinity.
forcedinline float gainToDecibels (float gain) noexcept
{
    // Anything this small is below the floor; keeping the argument above it
    // keeps it a normal float.
    constexpr float belowFloor = 1.0e-6f;

    const float decibels = FastDecibels::gainToDecibels (std::max (gain, belowFloor));
    const float limited = std::min (std::max (decibels, floorDb), ceilingDb);
    const float finite = gain > 0.0f ? limited : floorDb;
    return gain > std::numeric_limits<float>::max() ? ceilingDb : finite;
}

// The sum of a window of squares, in double precision; four partial sums
// keep the additions from waiting on each other.
float sumOfWindow (const float* squares, int window) noexcept
{
    std::array<double, 4> partial{};
    int j = 0;
    for (; j + 4 <= window; j += 4)
        for (size_t k = 0; k < partial.size(); ++k)
            partial[k] += static_cast<double> (squares[j + static_cast<int> (k)]);
    for (; j < window; ++j)
        partial[0] += static_cast<double> (squares[j]);
    return static_cast<float> ((partial[0] + partial[1]) + (partial[2] + partial[3]));
}

// Multiplies samples by their gains; in its own function so that the
// compiler's builds for wider registers cover it.
KESTRANE_VECTOR_CLONES void applyGains (float* samples, const float* gains, size_t numSamples) noexcept
{
    for (size_t i = 0; i < numSamples; ++i)
        samples[i] *= gains[i];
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

void Compressor::updateParameters (const Settings& settings) noexcept
{
    thresholdDb = settings.thresholdDb;
    ratio = settings.ratio;
    slope = 1.0f / ratio + (-1.0f);

    attackCoefficient = 1.0 - std::exp (-1.0 / (static_cast<double> (settings.attackSeconds) * sampleRate));
    releaseCoefficient = 1.0 - std::exp (-1.0 / (static_cast<double> (settings.releaseSeconds) * sampleRate));

    kneeDb = settings.kneeDb;
    halfKneeDb = settings.kneeDb * 0.5f;

    // Entering "Opto" restarts the model from no reduction; going back to
    // "Digital" carries on from the gain the model reached.
    if (settings.optoSelected && ! isOpto)
        resetOpto();

    isOpto = settings.optoSelected;

    filter.setHighPassFrequency (settings.sidechainHighPassHz);
    filter.setLowPassFrequency (lowPassHz);
}

//==============================================================================
void Compressor::resetOpto() noexcept
{
    optoState = {};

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

forcedinline float Compressor::optoStep (OptoState& m, float target) const noexcept
{
    // The slow memory moves first: the recovery limit uses its new value.
    m.slowMemory =
        follow (m.slowMemory, target, m.slowMemory <= target ? optoSlowRiseCoefficient : optoSlowFallCoefficient);
    m.slowMemory = std::max (0.7f, m.slowMemory);

    const float recoveryTarget = target < m.recoveryLimit ? target : std::min (m.slowMemory, target);
    m.recoveryLimit = follow (m.recoveryLimit, recoveryTarget,
                              m.recoveryLimit <= target ? optoRecoveryRiseCoefficient : optoRecoveryFallCoefficient);
    m.recoveryLimit = std::max (0.4f, m.recoveryLimit);

    // The attack memory and the cell decide with the cell gain of the previous sample.
    const float previousCell = m.cellGain;
    m.attackMemory = follow (m.attackMemory, target,
                             previousCell <= target ? optoMemoryIdleCoefficient : optoMemoryActiveCoefficient);

    const float limit = 12.0f * target;

    if (previousCell > target)
    {
        // Attack time between 21 ms (attack memory at or below 0.65) and 70 ms
        // (attack memory 1); only the attack uses it.
        const float attackSeconds = std::max ((m.attackMemory - 0.5f) * 2.0f, 0.3f) * 70.0f / 1000.0f;

        // The attack time often repeats from sample to sample (always at its
        // 21 ms floor), so the pole is recomputed only when it changes.
        if (attackSeconds != m.poleAttackSeconds)
        {
            m.poleAttackSeconds = attackSeconds;
            m.attackPole = std::pow (0.05, 1.0 / (static_cast<double> (attackSeconds) * sampleRate));
        }

        const double attackPole = m.attackPole;

        if (previousCell > target + 0.0001f)
            m.attackBlend = follow (m.attackBlend, 1.0f, optoBlendRiseCoefficient);

        const auto next = static_cast<float> (static_cast<double> (previousCell)
                                              + static_cast<double> (target - previousCell)
                                                    * ((1.0 - attackPole) * static_cast<double> (m.attackBlend)));
        m.cellGain = next >= limit ? limit : next;
    }
    else
    {
        m.attackBlend = follow (m.attackBlend, 0.0f, optoBlendFallCoefficient);
        m.cellGain = follow (m.cellGain, std::min (m.recoveryLimit, target), optoReleaseCoefficient);
    }

    return m.cellGain;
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

void Compressor::copySidechain (const juce::dsp::AudioBlock<const float>& block, size_t channelA,
                                size_t channelB) noexcept
{
    const auto numSamples = static_cast<int> (block.getNumSamples());
    const auto lastChannel = block.getNumChannels() - 1;

    sidechainBuffer.copyFrom (0, 0, block.getChannelPointer (std::min (channelA, lastChannel)), numSamples);
    sidechainBuffer.copyFrom (1, 0, block.getChannelPointer (std::min (channelB, lastChannel)), numSamples);

    // A non-finite sample would stay in the filter memories for good.
    FiniteSamples::replaceNonFinite (sidechainBuffer.getWritePointer (0), numSamples);
    FiniteSamples::replaceNonFinite (sidechainBuffer.getWritePointer (1), numSamples);
}

KESTRANE_VECTOR_CLONES void Compressor::computeGains (const float* levels, float* gains,
                                                      size_t numSamples) const noexcept
{
    // No state: one vectorised pass, on copies of the settings, which the
    // gains cannot overwrite.
    const auto threshold = thresholdDb, s = slope, h = halfKneeDb, k = kneeDb;

    for (size_t i = 0; i < numSamples; ++i)
    {
        const float overshoot = gainToDecibels (levels[i]) - threshold;
        const float inKnee = s * 0.5f * (h + overshoot) * (h + overshoot) / k;
        const float aboveKnee = s * overshoot;
        gains[i] = overshoot <= -h ? 0.0f : (overshoot <= h ? inKnee : aboveKnee);
    }
}

//==============================================================================
// "Digital": the gain in dB follows its target with the attack coefficient
// while it falls and the release coefficient while it rises.
struct Compressor::DigitalSmoothing
{
    explicit DigitalSmoothing (Compressor& c) noexcept
        : owner (c)
        , state (c.gainStateDb)
        , attack (c.attackCoefficient)
        , release (c.releaseCoefficient)
    {
    }

    static void makeTargets (float*, size_t) noexcept {}

    forcedinline float step (float target) noexcept
    {
        // The difference in single precision, the product and the sum in double precision.
        const float difference = target - state;
        const double coefficient = difference < 0.0f ? attack : release;
        state = static_cast<float> (static_cast<double> (state) + static_cast<double> (difference) * coefficient);
        return state;
    }

    static void toLinear (float* gains, size_t numSamples) noexcept
    {
        for (size_t i = 0; i < numSamples; ++i)
            gains[i] = decibelsToGain (gains[i]);
    }

    void store() noexcept { owner.gainStateDb = state; }

    Compressor& owner;
    float state;
    const double attack, release;
};

// "Opto": the model works on linear gains; its cell gain becomes the gain
// state in dB and the linear gain.
struct Compressor::OptoSmoothing
{
    explicit OptoSmoothing (Compressor& c) noexcept
        : owner (c)
        , model (c.optoState)
    {
    }

    static void makeTargets (float* gains, size_t numSamples) noexcept
    {
        for (size_t i = 0; i < numSamples; ++i)
            gains[i] = decibelsToGain (gains[i]);
    }

    forcedinline float step (float target) noexcept { return owner.optoStep (model, target); }

    static void toLinear (float* gains, size_t numSamples) noexcept
    {
        for (size_t i = 0; i < numSamples; ++i)
            gains[i] = decibelsToGain (gainToDecibels (gains[i]));
    }

    void store() noexcept
    {
        owner.optoState = model;
        owner.gainStateDb = gainToDecibels (model.cellGain);
    }

    Compressor& owner;
    OptoState model;
};

template <typename Smoothing>
forcedinline void Compressor::smoothLevels (const float* levels, float* gains, size_t numSamples) noexcept
{
    Smoothing smoothing (*this);

    computeGains (levels, gains, numSamples);
    Smoothing::makeTargets (gains, numSamples);

    for (size_t i = 0; i < numSamples; ++i)
        gains[i] = smoothing.step (gains[i]);

    smoothing.store();
    Smoothing::toLinear (gains, numSamples);
}

template <typename Smoothing>
forcedinline void Compressor::detectAndSmoothWith (size_t numSamples) noexcept
{
    resetRMSCalculationBuffers (true);

    auto* levels = sidechainBuffer.getWritePointer (0);
    auto* gains = sidechainBuffer.getWritePointer (1);

    HpLpProcessor::Channels filters (filter, 0, 2);
    Smoothing smoothing (*this);

    // The running sum of the squares of the last window of rectified
    // samples. Sum and index are locals, which the stores to the ring cannot
    // overwrite, so they stay in registers. An index left from a longer
    // window comes into range as the modulo of its next step would bring it;
    // from there a compare wraps it. Below 200 Hz the window holds no sample,
    // and the level is the rectified sample itself.
    const auto window = rmsWindowSamples;
    auto* squares = rmsBuffer.getWritePointer (0);
    auto index = window > 0 ? rmsWriteIndex % window : rmsWriteIndex;
    auto sum = rmsSum;

    // One sample through the side-chain filters, the rectifier and the
    // channel link, then into the running sum; each channel's sample comes
    // from its own channel of the side-chain buffer, and the sum goes to the
    // first.
    const auto detect = [&](size_t j) __attribute__ ((always_inline))
    {
        const auto filtered = filters.process (HpLpProcessor::Frame{ levels[j], gains[j], 0.0f, 0.0f });
        const auto a = filtered[0], b = filtered[1];

        // Once a filter overflows its outputs are not finite; they count as silence.
        const auto rectified = std::max (FiniteSamples::isFinite (a) ? std::abs (a) : 0.0f,
                                         FiniteSamples::isFinite (b) ? std::abs (b) : 0.0f);

        if (window <= 0)
        {
            levels[j] = rectified;
            return;
        }

        const float square = rectified * rectified;
        if (++index == window)
            index = 0;
        sum = (sum - squares[index]) + square;
        squares[index] = square;

        // The running sum keeps the rounding of every step, which adds up
        // without limit over a long session (after an hour of programme,
        // silence would read about -50 dB) and keeps an overflowing square
        // in the sum for good. Summing the window afresh once per pass
        // bounds both to a single window.
        if (index == window - 1)
            sum = sumOfWindow (squares, window);

        levels[j] = sum;
    };

    // An overflowed filter restarts from silence at the end of the stretch it overflowed in.
    const auto restartOverflowedFilters = [&]
    {
        if (filters.hasOverflowed())
            filters.reset();
    };

    // The stateless steps, vectorised: the level from the sum, the gain computer, the targets.
    const auto computeTargets = [&] (size_t start, size_t end)
    {
        if (window > 0)
        {
            const auto windowLength = static_cast<float> (window);
            for (auto j = start; j < end; ++j)
                levels[j] = std::sqrt (levels[j] / windowLength);
        }

        computeGains (levels + start, gains + start, end - start);
        Smoothing::makeTargets (gains + start, end - start);
    };

    // The block goes in stretches. The detector of one stretch and the
    // smoothing of the one before it are independent recursions, so one loop
    // runs both and their latencies overlap; the stateless steps run between
    // the loops. Every sample still goes through the same steps in the same
    // order.
    constexpr size_t stretch = 32;
    const auto firstEnd = std::min (stretch, numSamples);

    for (size_t j = 0; j < firstEnd; ++j)
        detect (j);
    restartOverflowedFilters();
    computeTargets (0, firstEnd);

    for (size_t start = 0; start < numSamples; start += stretch)
    {
        const auto end = std::min (start + stretch, numSamples);
        const auto nextEnd = std::min (end + stretch, numSamples);

        auto i = start;
        for (auto j = end; j < nextEnd; ++i, ++j)
        {
            detect (j);
            gains[i] = smoothing.step (gains[i]);
        }
        for (; i < end; ++i)
            gains[i] = smoothing.step (gains[i]);

        if (nextEnd > end)
        {
            restartOverflowedFilters();
            computeTargets (end, nextEnd);
        }

        Smoothing::toLinear (gains + start, end - start);
    }

    filters.finish (filter);
    rmsWriteIndex = index;
    rmsSum = sum;
    smoothing.store();
}

// Both characters are built into this one function, so that the compiler's
// builds for other instruction sets cover them.
KESTRANE_VECTOR_CLONES void Compressor::detectAndSmooth (size_t numSamples) noexcept
{
    if (isOpto)
        detectAndSmoothWith<OptoSmoothing> (numSamples);
    else
        detectAndSmoothWith<DigitalSmoothing> (numSamples);
}

//==============================================================================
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
    copySidechain (context.getInputBlock(), sidechainChannelA, sidechainChannelB);
    filter.advanceFrequencies (numSamples);

    detectAndSmooth (static_cast<size_t> (numSamples));

    const auto* gains = sidechainBuffer.getReadPointer (1);

    for (size_t channel = 0; channel < std::min<size_t> (numChannels, 2); ++channel)
        applyGains (block.getChannelPointer (channel), gains, static_cast<size_t> (numSamples));

    // Only a host that breaks its promised maximum block size gets here.
    if (gainBuffer.getNumSamples() < numSamples)
        gainBuffer.setSize (1, numSamples, false, false, true);

    gainBuffer.copyFrom (0, 0, gains, numSamples);
}

KESTRANE_VECTOR_CLONES void Compressor::processLevels (const float* levels, float* gains, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (isOpto)
        smoothLevels<OptoSmoothing> (levels, gains, static_cast<size_t> (numSamples));
    else
        smoothLevels<DigitalSmoothing> (levels, gains, static_cast<size_t> (numSamples));
}
