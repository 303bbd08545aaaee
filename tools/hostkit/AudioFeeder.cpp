/*
 * Feeds a plug-in with generated audio at the pace of real time and gives it a moving song
 * position. The constructor attaches the transport and starts the thread; run() then repeats one
 * cycle: clear the block, let the fill write its input, process it in place, advance the position
 * and wait until the next block is due. The sample position ties these together, since both the
 * fill and the transport work from it. The two fill factories return stateful functions whose
 * fixed seeds make their noise repeatable.
 */
#include "AudioFeeder.h"

#include <cmath>

/** The host's transport: playing, at a fixed tempo in 4/4, at the position of
    the block being processed. Read and written on the feeder's thread only.
*/
class AudioFeeder::PlayHead : public juce::AudioPlayHead
{
public:
    PlayHead (double rate, double tempo)
        : sampleRate (rate)
        , beatsPerMinute (tempo)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto quarterNotes = static_cast<double> (samplePosition) / sampleRate * beatsPerMinute / 60.0;

        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (beatsPerMinute);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature{ 4, 4 });
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds (static_cast<double> (samplePosition) / sampleRate);
        info.setPpqPosition (quarterNotes);
        // Bars hold four quarter notes: at 6.5 quarters, floor (1.625) * 4 puts the bar start at
        // 4.
        info.setPpqPositionOfLastBarStart (std::floor (quarterNotes / 4.0) * 4.0);
        return info;
    }

    juce::int64 samplePosition = 0;

private:
    const double sampleRate;
    const double beatsPerMinute;
};

AudioFeeder::AudioFeeder (juce::AudioPluginInstance& p, Fill f, double beatsPerMinute)
    : juce::Thread ("Kestrane audio feeder")
    , plugin (p)
    , fill (std::move (f))
    , playHead (std::make_unique<PlayHead> (p.getSampleRate(), beatsPerMinute))
{
    // The transport must be in place before the thread starts, so that the first block already
    // sees it.
    plugin.setPlayHead (playHead.get());
    startThread (juce::Thread::Priority::high);
}

AudioFeeder::~AudioFeeder()
{
    // The thread has to end before the transport is detached, because run() uses both the play
    // head and the plug-in.
    stopThread (2000);
    plugin.setPlayHead (nullptr);
}

void AudioFeeder::run()
{
    const auto blockSize = plugin.getBlockSize();
    // Processing is in place, so one buffer must have room for whichever side has more channels.
    const auto channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const auto blockMilliseconds = 1000.0 * blockSize / plugin.getSampleRate();

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (juce::int64 blocks = 0; ! threadShouldExit(); ++blocks)
    {
        // The buffer still holds the last output; clearing it keeps channels the fill leaves
        // alone, such as the side-chain, silent.
        block.clear();
        fill (block, playHead->samplePosition);
        plugin.processBlock (block, midi);
        midi.clear();
        // Advanced only after processing, so the transport reports the block's first sample
        // throughout the call.
        playHead->samplePosition += blockSize;

        // Keep to real time: the next block is due one block length later.
        const auto due = start + static_cast<double> (blocks + 1) * blockMilliseconds;
        // Due times count from the start, so rounding and late wake-ups don't add up; after a
        // delay, blocks run without waiting until they catch up.
        const auto wait = due - juce::Time::getMillisecondCounterHiRes();
        if (wait > 1.0)
            juce::Thread::wait (static_cast<int> (wait));
    }
}

AudioFeeder::Fill AudioFeeder::noise (float level)
{
    return [level, random = juce::Random (0x4b657374)] (juce::AudioBuffer<float>& block, juce::int64) mutable
    {
        for (int ch = 0; ch < juce::jmin (2, block.getNumChannels()); ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (ch, i, level * (2.0f * random.nextFloat() - 1.0f));
    };
}

AudioFeeder::Fill AudioFeeder::beatLoop (double sampleRate, double beatsPerMinute)
{
    const auto samplesPerBeat = sampleRate * 60.0 / beatsPerMinute;

    return [=, random = juce::Random (0x4b657374)] (juce::AudioBuffer<float>& block, juce::int64 first) mutable
    {
        constexpr auto twoPi = juce::MathConstants<double>::twoPi;

        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto position = static_cast<double> (first + i);
            const auto beat = std::floor (position / samplesPerBeat);
            const auto sinceBeat = (position - beat * samplesPerBeat) / sampleRate;
            // At 48000 Hz and 120 BPM a beat is 24000 samples, so sample 36000 is 0.25 s into beat
            // 1 and starts its offbeat burst.
            const auto sinceOffbeat = sinceBeat - 0.5 * samplesPerBeat / sampleRate;

            // A low hit whose pitch falls from 110 Hz to 45 Hz, on every beat.
            const auto kickPhase = twoPi * (45.0 * sinceBeat + 65.0 * 0.03 * (1.0 - std::exp (-sinceBeat / 0.03)));
            // The phase is the integral of the falling frequency and restarts at zero on each
            // beat, so the sine starts from zero.
            auto sample = 0.9 * std::exp (-sinceBeat / 0.16) * std::sin (kickPhase);

            // A short burst of noise halfway between the beats, louder on every second beat.
            if (sinceOffbeat >= 0.0)
            {
                const auto accent = static_cast<juce::int64> (beat) % 2 == 1 ? 0.45 : 0.25;
                sample += accent * std::exp (-sinceOffbeat / 0.045) * (2.0 * random.nextDouble() - 1.0);
            }

            // A quiet sustained tone underneath, swelling over each bar.
            const auto bar = std::fmod (position / (4.0 * samplesPerBeat), 1.0);
            sample += (0.05 + 0.05 * bar) * std::sin (twoPi * 110.0 * position / sampleRate);

            for (int ch = 0; ch < juce::jmin (2, block.getNumChannels()); ++ch)
                block.setSample (ch, i, static_cast<float> (sample));
        }
    };
}
