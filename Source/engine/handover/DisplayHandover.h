#pragma once

#include "DisplayResampler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

/** The audio thread's half of the display hand-over.

    Each processed block is turned into three display signals (input level,
    output level, linear gain) at a fixed 21050 samples per second and written
    into a single-writer, single-reader FIFO that the display drains on the
    message thread; beats and bars of the host's tempo grid that begin inside
    the block raise two flags. The shared members live in the processor, where
    the display reaches them; this class holds references to them and the
    writer's own buffers and resampler.

    The writer never waits: what does not fit into the FIFO is dropped.
*/
class DisplayHandover
{
public:
    /** Display samples per second, whatever the host's sample rate. */
    static constexpr double displaySampleRate = 21050.0;

    /** Indices of the three display signals. */
    enum Signal
    {
        inputLevel = 0,
        outputLevel = 1,
        gain = 2
    };

    /** The block the FIFO runs over: three one-channel buffers of capacity samples. */
    struct WaveformData
    {
        /** Samples per buffer: twice the maximum block size; 0 before the first preparation. */
        int capacity = 0;
        std::array<juce::AudioBuffer<float>, 3> buffers;
    };

    /** The members shared with the display reader. */
    struct Shared
    {
        WaveformData& waveformData;
        juce::AbstractFifo& waveformFifo;
        std::atomic<int>& pendingDisplaySamples;
        std::atomic<bool>& beatCrossed;
        std::atomic<bool>& barCrossed;
    };

    explicit DisplayHandover (Shared sharedMembers) noexcept;

    /** Sizes the shared block to twice the maximum block size and empties the
        FIFO. Reserves the writer's own buffers for blocks up to that size, so
        that writing never allocates. Must not overlap a read.
    */
    void prepare (double sampleRate, int maximumBlockSize);

    /** The writer step for one processed block of numSamples samples.

        @param dry        the main input, two channels
        @param wet        the compressed signal before make-up gain, two channels
        @param gains      the linear gain of each sample of the block
        @param sampleRate the processor's current sample rate
        @param playHead   the host's play head, or null
    */
    void write (const juce::AudioBuffer<float>& dry, const juce::AudioBuffer<float>& wet, const float* gains,
                int numSamples, double sampleRate, juce::AudioPlayHead* playHead) noexcept;

private:
    void flagBoundaries (int numSamples, double sampleRate, juce::AudioPlayHead* playHead) noexcept;

    Shared shared;

    // The shared buffers' sample memory, taken once per preparation, so that
    // writing leaves the buffers' own fields alone while the display reads them.
    std::array<float*, 3> sharedSamples{};

    juce::AudioBuffer<float> inputLevelBuffer;
    juce::AudioBuffer<float> outputLevelBuffer;
    juce::AudioBuffer<float> displayInputBuffer;
    juce::AudioBuffer<float> displayOutputBuffer;
    juce::AudioBuffer<float> displayGainBuffer;
    DisplayResampler resampler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayHandover)
};
