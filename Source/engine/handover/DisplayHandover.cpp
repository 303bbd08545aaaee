#include "DisplayHandover.h"

#include "engine/dsp/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Per sample, the largest magnitude over both channels (0 for a buffer known to be silent).
KESTRANE_VECTOR_CLONES void measureLevels (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& levels,
                                           int numSamples) noexcept
{
    auto* out = levels.getWritePointer (0);

    if (source.hasBeenCleared())
    {
        juce::FloatVectorOperations::clear (out, numSamples);
        return;
    }

    const auto* left = source.getReadPointer (0);
    const auto* right = source.getReadPointer (1);
    for (int j = 0; j < numSamples; ++j)
        out[j] = std::max ({ 0.0f, std::abs (left[j]), std::abs (right[j]) });
}

int displaySamplesFor (int numSamples, double ratio) noexcept
{
    return ratio > 0.0 ? static_cast<int> (static_cast<double> (numSamples) / ratio) : 0;
}
} // namespace

//==============================================================================
DisplayHandover::DisplayHandover (Shared sharedMembers) noexcept
    : shared (sharedMembers)
{
}

void DisplayHandover::prepare (double sampleRate, int maximumBlockSize)
{
    auto& data = shared.waveformData;
    data.capacity = 2 * maximumBlockSize;

    for (size_t c = 0; c < data.buffers.size(); ++c)
    {
        // A buffer whose size changes is cleared, keeping an allocation that is large enough.
        data.buffers[c].setSize (1, data.capacity, false, true, true);
        sharedSamples[c] = data.buffers[c].getWritePointer (0);
    }

    // Anything not yet read is discarded. A FIFO needs at least one slot; with
    // a single slot it holds nothing, as before the first preparation.
    shared.waveformFifo.setTotalSize (std::max (1, data.capacity));

    // The block processing sizes these to each block; reserving the largest
    // block here keeps that inside their allocation.
    const auto maximumDisplaySamples = displaySamplesFor (maximumBlockSize, sampleRate / displaySampleRate);
    // A buffer without its channel gets it here even when the largest block
    // has no display sample, or the first block would allocate it.
    for (auto* buffer : { &inputLevelBuffer, &outputLevelBuffer })
        if (buffer->getNumChannels() != 1 || buffer->getNumSamples() < maximumBlockSize)
            buffer->setSize (1, maximumBlockSize, false, false, true);
    for (auto* buffer : { &displayInputBuffer, &displayOutputBuffer, &displayGainBuffer })
        if (buffer->getNumChannels() != 1 || buffer->getNumSamples() < maximumDisplaySamples)
            buffer->setSize (1, maximumDisplaySamples, false, false, true);
}

void DisplayHandover::write (const juce::AudioBuffer<float>& dry, const juce::AudioBuffer<float>& wet,
                             const float* gains, int numSamples, double sampleRate,
                             juce::AudioPlayHead* playHead) noexcept
{
    inputLevelBuffer.setSize (1, numSamples, false, false, true);
    outputLevelBuffer.setSize (1, numSamples, false, false, true);
    measureLevels (dry, inputLevelBuffer, numSamples);
    measureLevels (wet, outputLevelBuffer, numSamples);

    // The fraction of a display sample lost to the truncation is not carried
    // over; the resampler keeps only its own sub-sample position.
    const auto ratio = sampleRate / displaySampleRate;
    const auto numDisplaySamples = displaySamplesFor (numSamples, ratio);

    displayInputBuffer.setSize (1, numDisplaySamples, false, false, true);
    displayOutputBuffer.setSize (1, numDisplaySamples, false, false, true);
    displayGainBuffer.setSize (1, numDisplaySamples, false, false, true);

    // Told how much input there is, the resampler never reads beyond the block.
    if (numDisplaySamples > 0)
        resampler.process (ratio, { inputLevelBuffer.getReadPointer (0), outputLevelBuffer.getReadPointer (0), gains },
                           { displayInputBuffer.getWritePointer (0), displayOutputBuffer.getWritePointer (0),
                             displayGainBuffer.getWritePointer (0) },
                           numDisplaySamples, numSamples);

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    shared.waveformFifo.prepareToWrite (numDisplaySamples, start1, size1, start2, size2);
    const auto written = size1 + size2;

    // Display samples beyond the FIFO's free space are dropped.
    const std::array<const float*, 3> signals{ displayInputBuffer.getReadPointer (0),
                                               displayOutputBuffer.getReadPointer (0),
                                               displayGainBuffer.getReadPointer (0) };
    for (size_t c = 0; c < signals.size(); ++c)
    {
        if (size1 > 0)
            std::memcpy (sharedSamples[c] + start1, signals[c], sizeof (float) * static_cast<size_t> (size1));
        if (size2 > 0)
            std::memcpy (sharedSamples[c] + start2, signals[c] + size1, sizeof (float) * static_cast<size_t> (size2));
    }

    flagBoundaries (numSamples, sampleRate, playHead);

    // Counted before they are published, so the reader never finds more
    // samples in the FIFO than the count says.
    shared.pendingDisplaySamples.fetch_add (written);
    shared.waveformFifo.finishedWrite (written);
}

void DisplayHandover::flagBoundaries (int numSamples, double sampleRate, juce::AudioPlayHead* playHead) noexcept
{
    if (playHead == nullptr || sampleRate <= 0.0)
        return;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return;

    const auto quarterNote = position->getPpqPosition();
    if (! quarterNote.hasValue())
        return;

    // Without a tempo the grid runs at 120 beats per minute; a bar is always
    // the numerator's count of quarter notes.
    const auto q = *quarterNote;
    const auto beatsPerSecond = position->getBpm().hasValue() ? *position->getBpm() / 60.0 : 2.0;
    const auto end = q + static_cast<double> (numSamples) * (beatsPerSecond / sampleRate);

    const auto timeSignature = position->getTimeSignature();
    const auto beatsPerBar = timeSignature.hasValue() ? static_cast<double> (timeSignature->numerator) : 4.0;

    // At or before the song's start the first beat counts at 0.25 and the first bar at 1.
    const auto nextBeat = std::max (std::ceil (q), 0.25);
    const auto nextBar = std::max (std::ceil (q / beatsPerBar) * beatsPerBar, 1.0);

    if (end > nextBeat)
        shared.beatCrossed.exchange (true);
    if (end > nextBar)
        shared.barCrossed.exchange (true);
}
