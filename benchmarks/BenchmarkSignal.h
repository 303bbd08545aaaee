#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The music-like test signal every benchmark feeds through a compressor.

    Four channels: stereo main (0, 1) and stereo side-chain (2, 3). Each is
    low-weighted noise with a 60 Hz tone, shaped by a 120 BPM beat envelope
    that falls from -8 dBFS to -36 dBFS within each beat, so a detector set to
    -20 dB crosses the threshold twice per beat. The side-chain follows the same
    envelope a quarter beat later. The same seed gives the same samples.
*/
namespace BenchmarkSignal
{
/** Main and side-chain channels of the signal. */
constexpr int numChannels = 4;

/** Eight beats of the signal at the given sample rate. */
juce::AudioBuffer<float> make (double sampleRate);

/** Plays a signal in a loop, one host block at a time. */
class Player
{
public:
    explicit Player (const juce::AudioBuffer<float>& signalToPlay);

    /** Copies the next block of the signal into the buffer's first four
        channels (as many as it has) and clears any further channels.
    */
    void fill (juce::AudioBuffer<float>& block) noexcept;

    /** Like fill, with the side-chain channels silent. */
    void fillWithSilentSidechain (juce::AudioBuffer<float>& block) noexcept;

private:
    void copyNext (juce::AudioBuffer<float>& block, int channelsToCopy) noexcept;

    const juce::AudioBuffer<float>& signal;
    int position = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Player)
};
} // namespace BenchmarkSignal
