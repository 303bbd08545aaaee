#include "engine/DisplayTestSupport.h"
#include "support/ParameterValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// A prepared processor on the default buses (stereo main, stereo side-chain), with a fake play head.
struct Harness
{
    Harness (double sampleRate = 48000.0, int maximumBlockSize = 512)
    {
        processor.setPlayHead (&playHead);
        prepare (sampleRate, maximumBlockSize);
    }

    void prepare (double sampleRate, int maximumBlockSize)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
        processor.prepareToPlay (sampleRate, maximumBlockSize);
    }

    void set (const char* id, float value) { setPlainValue (processor.apvts, id, value); }

    /** Processes a block of a test signal, continuing from the previous block; returns the samples written. */
    int process (int numSamples, bool hostBypass = false)
    {
        juce::AudioBuffer<float> buffer (4, numSamples);
        for (int i = 0; i < numSamples; ++i, ++sampleIndex)
        {
            const auto envelope = 0.1f + 0.9f * (float) ((sampleIndex / 2000) % 2);
            const auto x = envelope * std::sin (0.05f * (float) sampleIndex);
            for (int ch = 0; ch < 4; ++ch)
                buffer.setSample (ch, i, x);
        }

        const auto before = processor.pendingDisplaySamples.load();
        juce::MidiBuffer midi;
        if (hostBypass)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
        return processor.pendingDisplaySamples.load() - before;
    }

    FakePlayHead playHead;
    KestraneAudioProcessor processor;
    DisplayReader reader{ processor };
    int sampleIndex = 0;
};
} // namespace

//==============================================================================
TEST (DisplayHandover, DisplaySamplesPerBlock)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
        int expected;
    };

    // Below 10525 Hz a block gives more display samples than the FIFO holds
    // (twice the block size, less one): 263 at 8 kHz, of which 199 fit.
    const Case cases[] = { { 48000.0, 512, 224 }, { 44100.0, 441, 210 }, { 44100.0, 512, 244 },
                           { 96000.0, 64, 14 },   { 48000.0, 2, 0 },     { 8000.0, 100, 199 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, blocks of " << c.blockSize);
        Harness h (c.sampleRate, c.blockSize);
        for (int block = 0; block < 20; ++block)
        {
            ASSERT_EQ (h.process (c.blockSize), c.expected) << block;
            h.reader.tick();
        }
        EXPECT_EQ (h.reader.received[0].size(), static_cast<size_t> (20 * c.expected));
    }
}

TEST (DisplayHandover, EmptyAndBypassedBlocksWriteNothing)
{
    Harness h;
    h.playHead.info.setPpqPosition (0.999);

    EXPECT_EQ (h.process (0), 0);
    EXPECT_EQ (h.process (512, true), 0);
    h.set ("internal_bypass", 1.0f);
    EXPECT_EQ (h.process (512), 0);

    EXPECT_EQ (h.processor.waveformFifo.getNumReady(), 0);
    EXPECT_FALSE (h.processor.beatCrossed.load());
}

TEST (DisplayHandover, SignalsAreTheInputTheCompressedOutputAndTheGain)
{
    Harness h;
    h.set ("makeup-gain", 12.0f);
    h.set ("sidechain", 1.0f);

    // A steady 0.5 on the main input, compressed by a full-scale tone on the side-chain.
    juce::AudioBuffer<float> buffer (4, 480);
    juce::MidiBuffer midi;
    for (int block = 0; block < 100; ++block)
    {
        for (int i = 0; i < 480; ++i)
        {
            const auto tone = std::sin (juce::MathConstants<float>::twoPi * (float) i / 48.0f);
            buffer.setSample (0, i, 0.5f);
            buffer.setSample (1, i, 0.5f);
            buffer.setSample (2, i, tone);
            buffer.setSample (3, i, tone);
        }
        h.processor.processBlock (buffer, midi);
        h.reader.received = {};
        h.reader.tick();
    }

    const auto gains = h.processor.getCompressor().getGainBuffer().findMinMax (0, 0, 480);
    ASSERT_LT (gains.getEnd(), 0.5f);
    ASSERT_EQ (h.reader.received[0].size(), 210u);
    for (size_t i = 0; i < h.reader.received[0].size(); ++i)
    {
        EXPECT_NEAR (h.reader.received[0][i], 0.5f, 1.0e-6f);
        EXPECT_GE (h.reader.received[2][i], gains.getStart() - 1.0e-4f);
        EXPECT_LE (h.reader.received[2][i], gains.getEnd() + 1.0e-4f);
        // The compressed signal before the make-up gain.
        EXPECT_NEAR (h.reader.received[1][i], 0.5f * h.reader.received[2][i], 1.0e-6f);
    }
}

TEST (DisplayHandover, EitherChannelAloneReachesTheLevels)
{
    // The same tone on the left channel alone, then on the right alone: the
    // levels are the larger magnitude of the two channels, so the display
    // receives the same three signals, and they are not silent.
    std::array<std::array<std::vector<float>, 3>, 2> received;
    for (const int channel : { 0, 1 })
    {
        Harness h;
        juce::MidiBuffer midi;
        for (int block = 0; block < 20; ++block)
        {
            juce::AudioBuffer<float> buffer (4, 512);
            buffer.clear();
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, std::sin (0.05f * (float) (block * 512 + i)));
            h.processor.processBlock (buffer, midi);
            h.reader.tick();
        }
        received[(size_t) channel] = h.reader.received;
    }

    for (size_t c = 0; c < 3; ++c)
        EXPECT_EQ (received[1][c], received[0][c]) << "signal " << c;

    const auto& right = received[1];
    EXPECT_GT (*std::max_element (right[0].begin(), right[0].end()), 0.9f);
    EXPECT_GT (*std::max_element (right[1].begin(), right[1].end()), 0.2f);
    EXPECT_LT (*std::min_element (right[2].begin(), right[2].end()), 0.5f);
}

//==============================================================================
TEST (DisplayHandover, PreparationSizesTheBlockAndEmptiesTheFifo)
{
    KestraneAudioProcessor fresh;
    EXPECT_EQ (fresh.waveformData.capacity, 0);
    EXPECT_EQ (fresh.waveformFifo.getTotalSize(), 1);

    Harness h (48000.0, 512);
    EXPECT_EQ (h.processor.waveformData.capacity, 1024);
    EXPECT_EQ (h.processor.waveformFifo.getTotalSize(), 1024);
    for (const auto& b : h.processor.waveformData.buffers)
    {
        EXPECT_EQ (b.getNumChannels(), 1);
        EXPECT_EQ (b.getNumSamples(), 1024);
    }

    h.playHead.info.setPpqPosition (0.999);
    h.process (512);
    h.process (512);
    ASSERT_EQ (h.processor.pendingDisplaySamples.load(), 448);
    ASSERT_TRUE (h.processor.beatCrossed.load());
    const auto* before = h.processor.waveformData.buffers[0].getReadPointer (0);

    // A smaller block size: the allocation is reused, the FIFO starts empty,
    // the count and the flags keep their values.
    h.prepare (48000.0, 256);
    EXPECT_EQ (h.processor.waveformData.capacity, 512);
    EXPECT_EQ (h.processor.waveformFifo.getTotalSize(), 512);
    EXPECT_EQ (h.processor.waveformFifo.getNumReady(), 0);
    EXPECT_EQ (h.processor.waveformData.buffers[0].getReadPointer (0), before);
    EXPECT_EQ (h.processor.waveformData.buffers[0].getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (h.processor.pendingDisplaySamples.load(), 448);
    EXPECT_TRUE (h.processor.beatCrossed.load());

    // The display continues with the new blocks.
    EXPECT_EQ (h.process (256), 112);
    EXPECT_EQ (h.reader.tick(), 112);
}

TEST (DisplayHandover, WithoutAReaderTheFifoFillsAndTheCountStopsGrowing)
{
    Harness h;
    std::vector<int> pending;
    for (int block = 0; block < 30; ++block)
    {
        h.process (512);
        pending.push_back (h.processor.pendingDisplaySamples.load());
        ASSERT_LE (h.processor.waveformFifo.getNumReady(), h.processor.waveformData.capacity - 1);
        ASSERT_EQ (h.processor.waveformFifo.getNumReady(), pending.back());
    }

    // 1023 samples fit: four blocks of 224 and 127 of the fifth.
    EXPECT_EQ (pending[3], 896);
    for (size_t i = 4; i < pending.size(); ++i)
        EXPECT_EQ (pending[i], 1023);

    // The reader then takes the held samples and follows the live signal.
    EXPECT_EQ (h.reader.tick(), 1023);
    EXPECT_EQ (h.processor.pendingDisplaySamples.load(), 0);
    EXPECT_EQ (h.process (512), 224);
    EXPECT_EQ (h.reader.tick(), 224);
}

TEST (DisplayHandover, ReaderReceivesEverySampleNotDroppedInOrderAcrossTheWrap)
{
    // A mirror processor fed the same audio and drained fully after every
    // block drops nothing: its stream is every display sample, block by block.
    Harness mirror;
    std::vector<std::array<std::vector<float>, 3>> blocks;

    Harness h;
    std::array<std::vector<float>, 3> expected;
    juce::Random random (9);

    for (int block = 0; block < 300; ++block)
    {
        const auto n = 1 + random.nextInt (512);
        mirror.process (n);
        mirror.reader.received = {};
        mirror.reader.tick();

        // The reader under test falls behind at times and takes odd amounts,
        // so its FIFO wraps at every position and sometimes fills.
        const auto written = h.process (n);
        for (size_t c = 0; c < 3; ++c)
        {
            const auto& all = mirror.reader.received[c];
            ASSERT_LE (written, static_cast<int> (all.size()));
            // What was written is the block's first samples; the rest was dropped.
            expected[c].insert (expected[c].end(), all.begin(), all.begin() + written);
        }

        if (random.nextInt (4) != 0)
            h.reader.tick (random.nextInt (700));
    }
    while (h.reader.tick() > 0)
    {
    }

    for (size_t c = 0; c < 3; ++c)
        EXPECT_EQ (h.reader.received[c], expected[c]) << "signal " << c;
    EXPECT_EQ (h.processor.pendingDisplaySamples.load(), 0);
    EXPECT_LT (h.reader.received[0].size(), mirror.reader.received[0].size() * 300);
}

//==============================================================================
TEST (DisplayHandover, BeatAndBarFlagsFromThePlayHead)
{
    struct Case
    {
        const char* name;
        double quarterNote;
        std::optional<double> bpm;
        std::optional<int> numerator;
        int blockSize;
        bool beat, bar;
    };

    // At 48 kHz a block of 512 samples spans 0.02133 quarter notes at 120 beats per minute.
    const Case cases[] = {
        { "no tempo: 120 beats per minute, crossing a beat", 0.99, {}, 4, 512, true, false },
        { "no tempo: short of the beat", 0.97, {}, 4, 512, false, false },
        { "60 beats per minute: half the span", 0.985, 60.0, 4, 512, false, false },
        { "60 beats per minute, crossing", 0.99, 60.0, 4, 512, true, false },
        { "block starting exactly on a beat", 2.0, 120.0, 4, 512, true, false },
        { "block starting exactly on a bar", 8.0, 120.0, 4, 512, true, true },
        { "4/4: a bar at 4", 3.99, 120.0, 4, 512, true, true },
        { "no time signature: bars of 4", 3.99, 120.0, {}, 512, true, true },
        { "6/8: no bar at 4", 3.99, 120.0, 6, 512, true, false },
        { "6/8: a bar at 6", 5.99, 120.0, 6, 512, true, true },
        { "6/8: a bar at 12", 11.99, 120.0, 6, 512, true, true },
        { "start of the song: first beat at 0.25, not 0", 0.0, 120.0, 4, 512, false, false },
        { "start of the song: a block passing 0.25", 0.0, 1500.0, 4, 512, true, false },
        { "just after the start the next beat is 1", 0.01, 1500.0, 4, 512, false, false },
        { "start of the song: a block passing 1.0 flags a bar", 0.0, 6000.0, 4, 512, true, true },
        { "pre-roll before 0", -0.1, 1500.0, 4, 512, false, false },
        { "pre-roll running into the first beat", -0.1, 3000.0, 4, 512, true, false },
        { "an empty block passes nothing", 2.0, 120.0, 4, 0, false, false },
        { "a block too short for a display sample still flags", 1.99999, 120.0, 4, 1, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Harness h;
        h.playHead.info.setPpqPosition (c.quarterNote);
        h.playHead.info.setBpm (c.bpm.has_value() ? juce::Optional<double> (*c.bpm) : juce::nullopt);
        if (c.numerator.has_value())
            h.playHead.info.setTimeSignature (juce::AudioPlayHead::TimeSignature{ *c.numerator, 8 });
        else
            h.playHead.info.setTimeSignature (juce::nullopt);

        h.process (c.blockSize);
        EXPECT_EQ (h.processor.beatCrossed.load(), c.beat);
        EXPECT_EQ (h.processor.barCrossed.load(), c.bar);
    }
}

TEST (DisplayHandover, BlockEndingExactlyOnABeatLeavesItToTheNextBlock)
{
    // 120 beats per minute at 65536 Hz: 8192 samples span exactly a quarter of a beat.
    Harness h (65536.0, 8192);
    h.playHead.info.setBpm (120.0);
    h.playHead.info.setPpqPosition (1.75);
    h.process (8192);
    EXPECT_FALSE (h.processor.beatCrossed.load());

    h.playHead.info.setPpqPosition (2.0);
    h.process (8192);
    EXPECT_TRUE (h.processor.beatCrossed.load());
}

TEST (DisplayHandover, LoopingBackRestartsTheGrid)
{
    Harness h;
    h.playHead.info.setBpm (120.0);
    h.playHead.info.setPpqPosition (15.99);
    h.process (512);
    EXPECT_EQ (h.reader.tick() > 0, true);
    EXPECT_EQ (h.reader.beats, 1);
    EXPECT_EQ (h.reader.bars, 1);

    // Back at 0 the next beat is 0.25 and the next bar 1.0: these blocks pass neither.
    h.playHead.info.setPpqPosition (0.0);
    h.process (512);
    h.playHead.info.setPpqPosition (0.2);
    h.process (512);
    h.reader.tick();
    EXPECT_EQ (h.reader.beats, 1);
    EXPECT_EQ (h.reader.bars, 1);
}

TEST (DisplayHandover, FlagsStaySetUntilTheReaderClearsThem)
{
    Harness h;

    // A beat raises the flag; a later block that passes none leaves it raised.
    h.playHead.info.setPpqPosition (0.99);
    h.process (512);
    EXPECT_TRUE (h.processor.beatCrossed.load());
    h.playHead.info.setPpqPosition (1.2);
    h.process (512);
    EXPECT_TRUE (h.processor.beatCrossed.load());

    h.reader.tick();
    EXPECT_EQ (h.reader.beats, 1);
    EXPECT_FALSE (h.processor.beatCrossed.load());

    // Once cleared, the next beat raises it again.
    h.playHead.info.setPpqPosition (1.99);
    h.process (512);
    EXPECT_TRUE (h.processor.beatCrossed.load());
    h.reader.tick();
    EXPECT_EQ (h.reader.beats, 2);

    // Without a position the flags are left alone: a cleared flag stays
    // cleared though the block would pass a beat, and a raised one stays raised.
    h.playHead.info.setPpqPosition (2.99);
    h.playHead.hasPosition = false;
    h.process (512);
    EXPECT_FALSE (h.processor.beatCrossed.load());
    h.playHead.hasPosition = true;
    h.process (512);
    ASSERT_TRUE (h.processor.beatCrossed.load());
    h.playHead.hasPosition = false;
    h.process (512);
    EXPECT_TRUE (h.processor.beatCrossed.load());
    h.reader.tick();

    // Likewise without a quarter-note position, or without a play head.
    h.playHead.hasPosition = true;
    h.playHead.info.setPpqPosition (juce::nullopt);
    h.process (512);
    EXPECT_FALSE (h.processor.beatCrossed.load());

    h.processor.setPlayHead (nullptr);
    h.process (512);
    EXPECT_FALSE (h.processor.beatCrossed.load());
    EXPECT_EQ (h.process (512), 224);
}
