#include "BlockRouting.h"

#include "FiniteSamples.h"

#include <algorithm>

BlockRouting::BlockRouting (Members processorMembers) noexcept
    : members (processorMembers)
{
}

void BlockRouting::prepare (int maximumBlockSize)
{
    // A buffer whose size changes gets a fresh, zeroed allocation.
    members.dryBuffer.setSize (2, maximumBlockSize, false, true);
    members.wetBuffer.setSize (2, maximumBlockSize, false, true);
    members.sidechainSource.setSize (2, maximumBlockSize, false, true);
    members.workBuffer.setSize (4, maximumBlockSize, false, true);
}

//==============================================================================
void BlockRouting::routeInput (juce::AudioBuffer<float>& host, int mainChannels, bool externalSidechain) noexcept
{
    const auto numSamples = host.getNumSamples();
    auto& dry = members.dryBuffer;
    auto& source = members.sidechainSource;
    auto& work = members.workBuffer;

    // Sized inside the allocation made by prepare(); silent afterwards.
    dry.clear();
    members.wetBuffer.clear();
    source.clear();
    dry.setSize (2, numSamples, false, false, true);
    members.wetBuffer.setSize (2, numSamples, false, false, true);
    source.setSize (2, numSamples, false, false, true);
    work.setSize (4, numSamples, false, false, true);

    copyDryInput (host, mainChannels);
    copyDetectorSource (host, mainChannels, externalSidechain);

    // The output is added into a silent host buffer, so every channel not
    // written by routeOutput (further main channels, side-chain channels)
    // returns silent.
    host.clear();

    work.copyFrom (0, 0, dry, 0, 0, numSamples);
    work.copyFrom (1, 0, dry, 1, 0, numSamples);
    work.copyFrom (2, 0, source, 0, 0, numSamples);
    work.copyFrom (3, 0, source, 1, 0, numSamples);
}

void BlockRouting::copyDryInput (const juce::AudioBuffer<float>& host, int mainChannels) noexcept
{
    const auto numSamples = host.getNumSamples();
    const auto hostChannels = host.getNumChannels();

    // A mono main input feeds both dry channels.
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto source = mainChannels == 1 ? 0 : channel;
        if (source < hostChannels)
            members.dryBuffer.copyFrom (channel, 0, host, source, 0, numSamples);
    }

    // Non-finite input must not reach the output, the delta signal or the display.
    for (int channel = 0; channel < 2; ++channel)
        FiniteSamples::replaceNonFinite (members.dryBuffer.getWritePointer (channel), numSamples);
}

void BlockRouting::copyDetectorSource (const juce::AudioBuffer<float>& host, int mainChannels,
                                       bool externalSidechain) noexcept
{
    const auto numSamples = host.getNumSamples();
    const auto hostChannels = host.getNumChannels();

    // Channels not copied stay silent; a channel the host buffer lacks is never read.
    const auto copy = [&] (int destination, int source)
    {
        if (source < hostChannels)
            members.sidechainSource.copyFrom (destination, 0, host, source, 0, numSamples);
    };

    const auto internal = [&]
    {
        copy (0, 0);
        if (mainChannels == 2)
            copy (1, 1);
    };

    if (! externalSidechain)
    {
        internal();
    }
    else if (mainChannels == 1)
    {
        // The first side-chain channel follows the mono main channel. Without
        // a side-chain bus there is none, and the detector hears the main
        // input as it does with the side-chain switched off.
        if (hostChannels > 1)
        {
            copy (0, 1);
            copy (1, 1);
        }
        else
        {
            internal();
        }
    }
    else if (hostChannels == 4)
    {
        copy (0, 2);
        copy (1, 3);
    }
    else if (hostChannels == 2)
    {
        // No side-chain channels reached the buffer: the detector hears the main input.
        copy (0, 0);
        copy (1, 1);
    }
}

//==============================================================================
void BlockRouting::compress (Compressor& compressor) noexcept
{
    auto& work = members.workBuffer;
    const auto numSamples = work.getNumSamples();

    juce::dsp::AudioBlock<float> workBlock (work);
    compressor.process (juce::dsp::ProcessContextReplacing<float> (workBlock));

    members.wetBuffer.copyFrom (0, 0, work, 0, 0, numSamples);
    members.wetBuffer.copyFrom (1, 0, work, 1, 0, numSamples);
}

//==============================================================================
void BlockRouting::routeOutput (juce::AudioBuffer<float>& host, int mainChannels, bool delta, float makeupDb) noexcept
{
    const auto numSamples = host.getNumSamples();
    const auto outputChannels = std::min ({ mainChannels, 2, host.getNumChannels() });
    auto& wet = members.wetBuffer;

    if (delta)
    {
        // Compressed minus dry: the removed part of the signal, negated. The
        // make-up ramp waits for the next non-delta block.
        for (int channel = 0; channel < outputChannels; ++channel)
        {
            juce::FloatVectorOperations::subtract (wet.getWritePointer (channel),
                                                   members.dryBuffer.getReadPointer (channel), numSamples);
            host.addFrom (channel, 0, wet, channel, 0, numSamples);
        }
        return;
    }

    auto& previousGain = members.previousMakeupGain;
    auto& targetGain = members.makeupGainTarget;
    targetGain = juce::Decibels::decibelsToGain (makeupDb);

    // Sample i gets previous + i * step, so the target itself is first used
    // at the first sample of the next block.
    if (numSamples > 0)
    {
        const auto start = previousGain;
        const auto step = (targetGain - previousGain) / static_cast<float> (numSamples);
        auto* left = wet.getWritePointer (0);
        auto* right = wet.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto gain = start + static_cast<float> (i) * step;
            left[i] *= gain;
            right[i] *= gain;
        }
    }

    previousGain = targetGain;

    for (int channel = 0; channel < outputChannels; ++channel)
    {
        // Make-up gain can take a sample near the float limit beyond it.
        FiniteSamples::replaceNonFinite (wet.getWritePointer (channel), numSamples);
        host.addFrom (channel, 0, wet, channel, 0, numSamples);
    }
}
