#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A host transport playing at 120 BPM in 4/4 from the song's start, moved
    on by the benchmark after every block, so the display step sees the beat
    and bar positions a playing host reports.
*/
class BenchmarkPlayHead : public juce::AudioPlayHead
{
public:
    explicit BenchmarkPlayHead (double sampleRateToUse)
        : sampleRate (sampleRateToUse)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto seconds = static_cast<double> (samplesPlayed) / sampleRate;
        const auto quarterNotes = seconds * beatsPerMinute / 60.0;

        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (beatsPerMinute);
        info.setTimeSignature (TimeSignature{ 4, 4 });
        info.setTimeInSamples (samplesPlayed);
        info.setTimeInSeconds (seconds);
        info.setPpqPosition (quarterNotes);
        info.setPpqPositionOfLastBarStart (std::floor (quarterNotes / 4.0) * 4.0);
        return info;
    }

    /** Moves the transport on by one block. */
    void advance (int numSamples) noexcept { samplesPlayed += numSamples; }

private:
    static constexpr double beatsPerMinute = 120.0;

    double sampleRate;
    juce::int64 samplesPlayed = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BenchmarkPlayHead)
};
