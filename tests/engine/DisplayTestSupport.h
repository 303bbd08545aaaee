#pragma once

#include "engine/PluginProcessor.h"

#include <array>
#include <vector>

/** A play head that reports whatever position the test gives it. */
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        return info;
    }

    PositionInfo info;
    bool hasPosition = true;
};

/** Drains the display hand-over as the display does on every tick: at most
    min (pending count, capacity) samples and never more than the FIFO holds,
    copied out, subtracted from the count, then given back to the FIFO; the
    beat and bar flags cleared by exchange. A tick that finds a preparation
    under way skips its read.
*/
struct DisplayReader
{
    explicit DisplayReader (KestraneAudioProcessor& p)
        : processor (p)
    {
    }

    /** One tick, taking at most the given number of samples; returns how many it took. */
    int tick (int limit = std::numeric_limits<int>::max())
    {
        const juce::SpinLock::ScopedTryLockType lock (processor.waveformPreparationLock);
        if (! lock.isLocked())
            return 0;

        const auto& data = processor.waveformData;
        const auto want = std::min ({ processor.pendingDisplaySamples.load(), data.capacity, limit });

        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        processor.waveformFifo.prepareToRead (want, start1, size1, start2, size2);

        for (size_t c = 0; c < 3; ++c)
        {
            const auto* samples = data.buffers[c].getReadPointer (0);
            received[c].insert (received[c].end(), samples + start1, samples + start1 + size1);
            received[c].insert (received[c].end(), samples + start2, samples + start2 + size2);
        }

        const auto taken = size1 + size2;
        processor.pendingDisplaySamples.fetch_sub (taken);
        processor.waveformFifo.finishedRead (taken);

        beats += processor.beatCrossed.exchange (false) ? 1 : 0;
        bars += processor.barCrossed.exchange (false) ? 1 : 0;
        return taken;
    }

    KestraneAudioProcessor& processor;
    std::array<std::vector<float>, 3> received;
    int beats = 0, bars = 0;
};
