#pragma once

#include "HpLpProcessor.h"

#include <juce_dsp/juce_dsp.h>

/** The detector and gain computer: a feed-forward, linked compressor.

    It band-limits the side-chain signal, rectifies it, links the two channels
    by their maximum, measures a running 5 ms RMS, turns the level into a gain
    with a soft-knee gain computer and smooths that gain with one of two
    characters: "Digital" (attack and release in dB) or "Opto" (a level- and
    history-dependent model in linear terms). The gain multiplies the two main
    channels of the work buffer.

    Belongs to the audio thread: prepare() runs in prepareToPlay, the rest
    inside processBlock.
*/
class Compressor
{
public:
    Compressor();

    /** Sizes the buffers for the maximum block size, prepares the side-chain
        filter, sizes the RMS window and resets the Opto model. The smoothed
        gain carries on.
    */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** The parameter values a block runs with, in the parameters' own units. */
    struct Settings
    {
        float thresholdDb;
        float ratio;
        float attackSeconds;
        float releaseSeconds;
        float kneeDb;
        bool optoSelected;
        float sidechainHighPassHz;
    };

    /** Takes the block's parameter values; called once per block before process(). */
    void updateParameters (const Settings& settings) noexcept;

    /** Compresses channels 0 and 1 of the context in place, detecting from
        channels 2 and 3 (or 0 and 1 when the block has fewer than four), and
        keeps each sample's linear gain in the gain buffer.
    */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** The gain path alone, for given detector levels: the gain computer and
        the selected smoothing turn numSamples levels into linear gains,
        carrying the smoothed gain state in dB on (and the Opto model while
        "Opto" is selected). process() takes the same steps on the levels of
        its own detector. Levels and gains must not overlap.
    */
    void processLevels (const float* levels, float* gains, int numSamples) noexcept;

    //==============================================================================
    /** The linear gain of every sample of the last block (channel 0). */
    const juce::AudioBuffer<float>& getGainBuffer() const noexcept { return gainBuffer; }

    /** The detector level (channel 0) and gain (channel 1) of the last block. */
    const juce::AudioBuffer<float>& getSidechainBuffer() const noexcept { return sidechainBuffer; }

    /** The smoothed gain in dB: 0 is no reduction. */
    float getGainStateDb() const noexcept { return gainStateDb; }

    double getAttackCoefficient() const noexcept { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    int getRmsWindowSamples() const noexcept { return rmsWindowSamples; }
    bool isOptoSelected() const noexcept { return isOpto; }

    /** The Opto model's running values; a default one is the model after a reset. */
    struct OptoState
    {
        float slowMemory = 1.0f;
        float recoveryLimit = 1.0f;
        float attackMemory = 1.0f;
        float cellGain = 1.0f;
        float attackBlend = 0.0f;

        // The attack pole of the last attack time computed (none yet while the time is negative).
        float poleAttackSeconds = -1.0f;
        double attackPole = 0.0;
    };

    const OptoState& getOptoState() const noexcept { return optoState; }

private:
    void resetRMSCalculationBuffers (bool avoidReallocating);
    void copySidechain (const juce::dsp::AudioBlock<const float>& block, size_t channelA, size_t channelB) noexcept;
    void resetOpto() noexcept;

    /** The gain computer over a block: the target gain in dB of every level. */
    void computeGains (const float* levels, float* gains, size_t numSamples) const noexcept;

    // The two characters' smoothing: each turns the gain computer's output
    // into targets, smooths them sample by sample on local copies of its
    // state and turns the results into linear gains.
    struct DigitalSmoothing;
    struct OptoSmoothing;

    /** The detector and the gain path over the block in the side-chain
        buffer, whose two channels hold the detector's inputs, with the
        selected character.
    */
    void detectAndSmooth (size_t numSamples) noexcept;

    template <typename Smoothing>
    void detectAndSmoothWith (size_t numSamples) noexcept;

    /** The gain path alone, from levels to linear gains. */
    template <typename Smoothing>
    void smoothLevels (const float* levels, float* gains, size_t numSamples) noexcept;

    /** One sample of the Opto model: moves its values for the target gain and returns the cell gain. */
    float optoStep (OptoState& model, float target) const noexcept;

    double sampleRate = 0.0;
    float thresholdDb = -10.0f;
    float ratio = 0.0f;
    float slope = 0.0f;
    float kneeDb = 0.0f;
    float halfKneeDb = 0.0f;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    float gainStateDb = 0.0f;
    bool isOpto = false;

    // Opto model: its running values and nine per-sample follower coefficients.
    OptoState optoState;
    double optoSlowFallCoefficient = 0.0;
    double optoSlowRiseCoefficient = 0.0;
    double optoRecoveryFallCoefficient = 0.0;
    double optoRecoveryRiseCoefficient = 0.0;
    double optoMemoryActiveCoefficient = 0.0;
    double optoMemoryIdleCoefficient = 0.0;
    double optoReleaseCoefficient = 0.0;
    double optoBlendRiseCoefficient = 0.0;
    double optoBlendFallCoefficient = 0.0;

    juce::AudioBuffer<float> sidechainBuffer;
    int rmsWindowSamples = 0;
    juce::AudioBuffer<float> rmsBuffer;
    float rmsSum = 0.0f;
    int rmsWriteIndex = 0;
    juce::AudioBuffer<float> gainBuffer;
    HpLpProcessor filter;
    size_t sidechainChannelA = 2;
    size_t sidechainChannelB = 3;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Compressor)
};
