#pragma once

#include "Compressor.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The way of one block through the processor's work buffers: into the
    compressor, and from there out to the host.

    On the way in it copies the main input as the dry signal and chooses the
    detector's source (the main input or the side-chain); on the way out it
    writes either the delta signal or the compressed signal with the make-up
    gain ramped across the block. Non-finite samples never leave it. The
    buffers and the make-up ramp are the processor's members; this class holds
    references to them.

    Belongs to the audio thread: prepare() runs in prepareToPlay, the rest
    inside processBlock, which calls routeInput(), compress() and
    routeOutput() in that order.
*/
class BlockRouting
{
public:
    /** The processor's members this class works on. */
    struct Members
    {
        juce::AudioBuffer<float>& dryBuffer;       // the main input, two channels
        juce::AudioBuffer<float>& wetBuffer;       // compressed, then the output
        juce::AudioBuffer<float>& sidechainSource; // the detector's source, two channels
        juce::AudioBuffer<float>& workBuffer;      // dry in 0-1, detector source in 2-3

        // The linear make-up gain the last non-delta block ramped to, and this block's.
        float& previousMakeupGain;
        float& makeupGainTarget;
    };

    explicit BlockRouting (Members processorMembers) noexcept;

    /** Gives the buffers a fresh, zeroed allocation of the maximum block size. */
    void prepare (int maximumBlockSize);

    /** Sizes the buffers to the host buffer's block, copies the dry input and
        the detector's source out of the host buffer, clears every channel of
        the host buffer and fills the work buffer for the compressor.

        @param host              the host's buffer: main channels first, then side-chain channels
        @param mainChannels      the main input bus's channel count
        @param externalSidechain whether the detector listens to the side-chain input
    */
    void routeInput (juce::AudioBuffer<float>& host, int mainChannels, bool externalSidechain) noexcept;

    /** Compresses the work buffer and keeps its two main channels as the wet signal. */
    void compress (Compressor& compressor) noexcept;

    /** Adds the block's output into the first main channels (at most two) of
        the host buffer, which routeInput() left silent.

        @param delta    whether to write compressed minus dry instead of the made-up signal
        @param makeupDb the make-up gain in dB; not used, and the ramp kept, while delta is on
    */
    void routeOutput (juce::AudioBuffer<float>& host, int mainChannels, bool delta, float makeupDb) noexcept;

private:
    void copyDryInput (const juce::AudioBuffer<float>& host, int mainChannels) noexcept;
    void copyDetectorSource (const juce::AudioBuffer<float>& host, int mainChannels, bool externalSidechain) noexcept;

    Members members;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockRouting)
};
