#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** Plays a signal through a plug-in on a thread of its own, block by block at
    the pace of real time, with a host transport that plays at a fixed tempo in
    4/4 from the start of the song, as a host's audio thread does. The plug-in
    must be prepared; the feeder uses its sample rate and block size. Stops in
    its destructor.
*/
class AudioFeeder : private juce::Thread
{
public:
    /** Fills one block: the plug-in's main input channels first, then its
        side-chain channels. firstSample is the song position of sample 0.
    */
    using Fill = std::function<void (juce::AudioBuffer<float>& block, juce::int64 firstSample)>;

    AudioFeeder (juce::AudioPluginInstance& plugin, Fill fill, double beatsPerMinute = 120.0);
    ~AudioFeeder() override;

    /** White noise at a peak level on the main input, nothing on the side-chain. */
    static Fill noise (float level);

    /** A drum-like loop on the main input: a loud low hit on each beat and
        a softer, brighter one between, with a quiet sustained tone under them.
    */
    static Fill beatLoop (double sampleRate, double beatsPerMinute = 120.0);

private:
    class PlayHead;

    void run() override;

    juce::AudioPluginInstance& plugin;
    Fill fill;
    std::unique_ptr<PlayHead> playHead;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFeeder)
};
