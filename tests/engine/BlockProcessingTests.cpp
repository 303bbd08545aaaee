/*
 * Feeds blocks of synthetic tones, noise and extreme samples to a KestraneAudioProcessor and
 * checks the result, in many places bit for bit. Harness owns the processor, prepares it and
 * passes buffers through it in place; after a block the tests read the compressor's gain buffer
 * and gain state and rebuild the expected output from the input. Since processing overwrites the
 * buffer, the input has to be copied beforehand wherever it is needed later. The handover test
 * runs standalone Compressor objects beside the processor, while the bypass test and some
 * robustness tests compare two processors, or two runs, given matching signals.
 */
#include "engine/PluginProcessor.h"
#include "support/ParameterValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

namespace
{
using Set = juce::AudioChannelSet;

// Several figures below are worked out for this rate and must change with it: 12000 samples as a
// quarter second, the phase wrap at 48000, gain index 11999 and the 240-sample RMS window.
constexpr double rate = 48000.0;
constexpr int maxBlock = 512;

// A prepared processor on a given bus layout, fed like a host feeds it.
struct Harness
{
    // The layout has to be in place before prepareToPlay, which prepares for the channels then
    // active. The order of the input buses fixes the buffer's channel order: main first, then
    // side-chain. The main set serves as input and output, because the processor works in place.
    explicit Harness (const Set& main = Set::stereo(), const Set& sidechain = Set::stereo(), int blockSize = maxBlock)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (main);
        layout.inputBuses.add (sidechain);
        layout.outputBuses.add (main);
        EXPECT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (rate, blockSize);
    }

    // Takes the value in the parameter's own unit, such as 6.0 for 6 dB or 0.001 for 1 ms, not the
    // normalised 0 to 1 value.
    void set (const char* id, float value) { setPlainValue (processor.apvts, id, value); }

    // An in-place buffer must hold the larger of the two totals. Stereo with a stereo side-chain
    // has 4 inputs and 2 outputs, so the buffer needs 4 channels.
    int hostChannels() const
    {
        return std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    void processBypassed (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlockBypassed (buffer, midi);
    }

    float gainStateDb() const { return processor.getCompressor().getGainStateDb(); }
    // Linear gains of the latest block, one per sample. Read them after process and before the
    // next block; only as many entries as that block had samples belong to it.
    const float* gains() const { return processor.getCompressor().getGainBuffer().getReadPointer (0); }

    KestraneAudioProcessor processor;
};

float tone (int channel, int sample, float amplitude)
{
    // A separate pitch per channel (300 Hz, 410 Hz, 520 Hz and so on) makes swapped or mixed
    // channels show up in a sample comparison.
    const auto frequency = 300.0f + 110.0f * (float) channel;
    return amplitude * std::sin (juce::MathConstants<float>::twoPi * frequency * (float) sample / (float) rate);
}

// A block where the listed channels carry a loud tone and all others a quiet one (-40 dB).
juce::AudioBuffer<float> makeBlock (int channels, int numSamples, int start, std::initializer_list<int> loud)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int ch = 0; ch < channels; ++ch)
    {
        // The quiet level lies well under the default threshold of -20 dB, so a channel left out
        // of the list causes no gain reduction even when the detector hears it.
        const auto amplitude = std::find (loud.begin(), loud.end(), ch) != loud.end() ? 1.0f : 0.01f;
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, tone (ch, start + i, amplitude));
    }
    return buffer;
}

bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples())
            != 0)
            return false;
    return true;
}
} // namespace

//==============================================================================
TEST (ProcessorRouting, DetectorSourceFollowsTheBusLayoutAndTheSidechainSwitch)
{
    struct Case
    {
        const char* name;
        Set main, sidechain;
        bool external;
        std::initializer_list<int> loudChannels;
        bool expectReduction;
    };

    // Channel numbers index the host buffer, main channels first. With mono plus a stereo
    // side-chain, 0 is the main channel and 1 and 2 are the side-chain; with 5.1 the side-chain
    // sits at 6 and 7. Each row makes some channels loud and says whether the detector should
    // react.
    const Case cases[] = {
        { "stereo + stereo side-chain, external: hears channels 2 and 3",
          Set::stereo(),
          Set::stereo(),
          true,
          { 2, 3 },
          true },
        { "stereo + stereo side-chain, external: ignores the main input",
          Set::stereo(),
          Set::stereo(),
          true,
          { 0, 1 },
          false },
        { "stereo + stereo side-chain, internal: hears the main input",
          Set::stereo(),
          Set::stereo(),
          false,
          { 1 },
          true },
        { "stereo + stereo side-chain, internal: ignores the side-chain",
          Set::stereo(),
          Set::stereo(),
          false,
          { 2, 3 },
          false },
        { "stereo, side-chain disabled, external: hears the main input",
          Set::stereo(),
          Set::disabled(),
          true,
          { 1 },
          true },
        { "stereo + mono side-chain, external: hears silence", Set::stereo(), Set::mono(), true, { 0, 1, 2 }, false },
        { "mono + stereo side-chain, external: hears the first side-chain channel",
          Set::mono(),
          Set::stereo(),
          true,
          { 1 },
          true },
        { "mono + stereo side-chain, external: ignores the second side-chain channel",
          Set::mono(),
          Set::stereo(),
          true,
          { 0, 2 },
          false },
        { "mono, internal: hears the main channel", Set::mono(), Set::stereo(), false, { 0 }, true },
        { "mono, side-chain disabled, external: hears the main channel",
          Set::mono(),
          Set::disabled(),
          true,
          { 0 },
          true },
        { "5.1, internal: hears the first main channel", Set::create5point1(), Set::stereo(), false, { 0 }, true },
        { "5.1, internal: not the second", Set::create5point1(), Set::stereo(), false, { 1, 2 }, false },
        { "5.1 + stereo side-chain, external: an 8-channel buffer gives silence",
          Set::create5point1(),
          Set::stereo(),
          true,
          { 0, 6, 7 },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Harness h (c.main, c.sidechain);
        h.set ("sidechain", c.external ? 1.0f : 0.0f);
        h.set ("makeup-gain", 0.0f);

        // 20 blocks of 512 samples last about 213 ms, which gives the detector and the attack time
        // to respond before the state is read.
        for (int block = 0; block < 20; ++block)
        {
            auto buffer = makeBlock (h.hostChannels(), maxBlock, block * maxBlock, c.loudChannels);
            h.process (buffer);
        }

        // A full-scale tone has an RMS level near -3 dB, about 17 dB over the default threshold;
        // at ratio 3 the gain heads for roughly -11 dB, so -3 dB leaves a wide margin. The other
        // branch wants exactly zero, as even a trace of reduction would mean the wrong channel was
        // heard.
        if (c.expectReduction)
            EXPECT_LT (h.gainStateDb(), -3.0f);
        else
            EXPECT_EQ (h.gainStateDb(), 0.0f);
    }
}

TEST (ProcessorRouting, OutputCarriesTheCompressedMainChannelsAndNothingElse)
{
    struct Case
    {
        const char* name;
        Set main, sidechain;
        // Number of leading channels that carry signal afterwards. For 5.1 this is 2, so the other
        // main channels are expected to be silent too.
        int writtenChannels;
        // Length of the blocks passed in. The harness is still prepared for 512, so the shorter
        // lengths also exercise partly filled blocks.
        int blockSize;
    };

    const Case cases[] = {
        { "stereo + stereo side-chain", Set::stereo(), Set::stereo(), 2, 512 },
        { "stereo, side-chain disabled, short blocks", Set::stereo(), Set::disabled(), 2, 100 },
        { "mono + stereo side-chain", Set::mono(), Set::stereo(), 1, 256 },
        { "mono, side-chain disabled", Set::mono(), Set::disabled(), 1, 512 },
        { "5.1 + stereo side-chain", Set::create5point1(), Set::stereo(), 2, 333 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Harness h (c.main, c.sidechain);
        h.set ("makeup-gain", 6.0f);

        // Mirrors the processor's make-up ramp, which starts from a gain of 1 after preparation.
        // Here 6 dB is a factor of about 1.9953, so a first block of 512 samples rises by about
        // 0.00194 per sample.
        float rampStart = 1.0f;
        const auto target = std::pow (10.0f, 0.05f * 6.0f);

        for (int block = 0; block < 30; ++block)
        {
            // The list names eight channels to cover the largest layout; indices beyond the
            // buffer's channel count have no effect.
            auto buffer = makeBlock (h.hostChannels(), c.blockSize, block * c.blockSize, { 0, 1, 2, 3, 4, 5, 6, 7 });
            const auto input = buffer;
            h.process (buffer);

            // Compressed main channels times the make-up ramp, bit for bit; all other channels silent.
            const auto step = (target - rampStart) / (float) c.blockSize;
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                for (int i = 0; i < c.blockSize; ++i)
                {
                    // The grouping matters: input times compressor gain first, then times the
                    // ramp. Float products round at each step, so another order could differ in
                    // the last bit and fail the exact comparison.
                    const auto expected = ch < c.writtenChannels ? (input.getSample (ch, i) * h.gains()[i])
                                                                       * (rampStart + (float) i * step)
                                                                 : 0.0f;
                    ASSERT_EQ (buffer.getSample (ch, i), expected)
                        << "block " << block << " channel " << ch << " sample " << i;
                }
            }
            // The ramp ends at the target after one block, so from the second block on the step is
            // zero and the factor constant.
            rampStart = target;
        }
        // Confirms that the compressor was really reducing. With gains of 1 throughout, the
        // comparison above would say little about them.
        EXPECT_LT (h.gainStateDb(), -3.0f);
    }
}

//==============================================================================
namespace
{
// A tone on both main channels whose amplitude steps between 1 (full scale)
// and 0.1 every quarter of a second, so that attacks and releases both run
// and the level crosses the threshold and the knee.
juce::AudioBuffer<float> steppedTone (float frequency, int block)
{
    juce::AudioBuffer<float> buffer (4, maxBlock);
    buffer.clear();
    for (int i = 0; i < maxBlock; ++i)
    {
        // Counts samples from the start of the signal, so tone and level steps run on across block
        // borders.
        const auto n = block * maxBlock + i;
        const auto amplitude = (n / 12000) % 2 == 0 ? 1.0f : 0.1f;
        // Wrapping after one second keeps the sine's argument small enough for float precision.
        // The wrap makes no jump as long as the frequency is a whole number of hertz, because a
        // second then holds whole cycles.
        const auto phase = (float) (n % 48000) / (float) rate;
        const auto x = amplitude * std::sin (juce::MathConstants<float>::twoPi * frequency * phase);
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }
    return buffer;
}

// The four-channel work block the processor hands its compressor for a
// block on the default buses with the internal side-chain: the main channels
// twice, as the dry signal and as the detector's source.
juce::AudioBuffer<float> workBlockFor (const juce::AudioBuffer<float>& host)
{
    juce::AudioBuffer<float> work (4, host.getNumSamples());
    // Channels 0 and 2 come from host channel 0, and 1 and 3 from host channel 1.
    for (int ch = 0; ch < 4; ++ch)
        work.copyFrom (ch, 0, host, ch % 2, 0, host.getNumSamples());
    return work;
}

void process (Compressor& compressor, juce::AudioBuffer<float>& work)
{
    juce::dsp::AudioBlock<float> block (work);
    compressor.process (juce::dsp::ProcessContextReplacing<float> (block));
}

float defaultOf (Params::ID id) { return Params::AllParameters.at (id).defaultValue; }
} // namespace

// Each row moves one parameter off its default. The processor's gains must
// equal, bit for bit, those of a compressor of its own given the values the
// processor's parameters hold, and they must differ from a compressor given
// the defaults (so the row's signal shows the parameter). Two rows also check
// the gain the loud tone settles to against the gain computer worked by hand:
// the 5 ms RMS of a full-scale 1 kHz sine is 1/sqrt 2 (-3.0103 dB; 240
// samples hold five periods at 48 kHz) and above the knee the gain is
// (1 / ratio - 1) times the overshoot.
TEST (ProcessorHandover, EachParameterReachesTheCompressor)
{
    const auto loudLevelDb = 20.0f * std::log10 (std::sqrt (0.5f));

    struct Row
    {
        const char* name;
        // The parameter is set to `value` in its own unit, seconds for attack and release.
        // `settledGainDb` stays empty where no hand-worked figure is checked.
        Params::ID id;
        float value;
        float toneHz;
        std::optional<float> settledGainDb;
    };

    // The first row works out to -2/3 * 26.99 = -17.99 dB with the default ratio 3, the second to
    // -7/8 * 16.99 = -14.87 dB with the default threshold -20 dB. The two high-pass rows share one
    // cutoff and put the tone on either side of it.
    const Row rows[] = {
        { "threshold -30 dB", Params::ID::threshold, -30.0f, 1000.0f, (1.0f / 3.0f - 1.0f) * (loudLevelDb + 30.0f) },
        { "ratio 8", Params::ID::ratio, 8.0f, 1000.0f, (1.0f / 8.0f - 1.0f) * (loudLevelDb + 20.0f) },
        { "knee 18 dB", Params::ID::knee, 18.0f, 1000.0f, {} },
        { "attack 1 ms", Params::ID::attack, 0.001f, 1000.0f, {} },
        { "release 1 s", Params::ID::release, 1.0f, 1000.0f, {} },
        { "Opto", Params::ID::digitalOpto, 1.0f, 1000.0f, {} },
        { "high-pass 500 Hz, detector tone below it at 100 Hz", Params::ID::sidechainHP, 500.0f, 100.0f, {} },
        { "high-pass 500 Hz, detector tone above it at 5 kHz", Params::ID::sidechainHP, 500.0f, 5000.0f, {} },
    };

    // Each row in a function of its own, so that a failing row stops only itself.
    const auto check = [] (const Row& row)
    {
        Harness h;
        h.set ("makeup-gain", 0.0f);
        h.set (Params::idOf (row.id).toRawUTF8(), row.value);

        // Reads back what the processor holds, which may differ from the requested value by
        // rounding. Feeding the standalone compressor row.value instead could break the bitwise
        // match.
        const auto held = [&] (Params::ID id)
        { return h.processor.apvts.getRawParameterValue (Params::idOf (id))->load(); };
        ASSERT_NEAR (held (row.id), row.value, std::abs (row.value) * 1.0e-5f);

        Compressor standalone, atDefaults;
        // The spec says 2 channels although the work blocks have 4: two of those are the dry
        // signal and two the detector's source.
        for (auto* c : { &standalone, &atDefaults })
            c->prepare ({ rate, (juce::uint32) maxBlock, 2 });

        bool differsFromDefaults = false;
        std::vector<float> gains;
        // 94 blocks make 48128 samples, just over a second, so the signal passes through two loud
        // and two quiet quarters and both attack and release are covered.
        for (int block = 0; block < 94; ++block)
        {
            auto buffer = steppedTone (row.toneHz, block);
            // The work blocks must be copied before h.process, which replaces the tone in `buffer`
            // with the compressed output. The second copy is needed because each compressor also
            // overwrites its own block.
            auto work = workBlockFor (buffer), workAtDefaults = work;

            h.process (buffer);

            // Parameters are handed over before each block, and the blocks run in step, so the
            // filter and envelope histories stay comparable from the first sample on.
            standalone.updateParameters ({ .thresholdDb = held (Params::ID::threshold),
                                           .ratio = held (Params::ID::ratio),
                                           .attackSeconds = held (Params::ID::attack),
                                           .releaseSeconds = held (Params::ID::release),
                                           .kneeDb = held (Params::ID::knee),
                                           .optoSelected = held (Params::ID::digitalOpto) == 1.0f,
                                           .sidechainHighPassHz = held (Params::ID::sidechainHP) });
            atDefaults.updateParameters ({ .thresholdDb = defaultOf (Params::ID::threshold),
                                           .ratio = defaultOf (Params::ID::ratio),
                                           .attackSeconds = defaultOf (Params::ID::attack),
                                           .releaseSeconds = defaultOf (Params::ID::release),
                                           .kneeDb = defaultOf (Params::ID::knee),
                                           .optoSelected = false,
                                           .sidechainHighPassHz = defaultOf (Params::ID::sidechainHP) });
            process (standalone, work);
            process (atDefaults, workAtDefaults);

            const auto* expected = standalone.getGainBuffer().getReadPointer (0);
            ASSERT_EQ (std::memcmp (h.gains(), expected, sizeof (float) * maxBlock), 0) << "block " << block;
            // One differing block is enough. Some blocks may match the defaults, for instance
            // where the changed parameter has no influence on the current level.
            differsFromDefaults =
                differsFromDefaults
                || std::memcmp (expected, atDefaults.getGainBuffer().getReadPointer (0), sizeof (float) * maxBlock)
                       != 0;
            // Joins the blocks' gains so that an index is a sample position in the whole signal;
            // sample 11999 falls inside block 23.
            gains.insert (gains.end(), h.gains(), h.gains() + maxBlock);
        }

        EXPECT_TRUE (differsFromDefaults);

        // The end of the first loud quarter second, long after the attack.
        if (row.settledGainDb.has_value())
        {
            // The buffer holds linear gains, so they are converted to dB first. The tolerance
            // leaves room for what remains of the attack and for rounding.
            EXPECT_NEAR (20.0f * std::log10 (gains[11999]), *row.settledGainDb, 0.01f);
        }
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        check (row);
    }
}

//==============================================================================
TEST (ProcessorBypass, OwnAndHostBypassPassInputBitExactAndFreezeTheState)
{
    // Covers both ways in: the host calling processBlockBypassed, and the plugin's own parameter
    // seen by the normal processBlock.
    for (const auto hostBypass : { false, true })
    {
        SCOPED_TRACE (hostBypass ? "host bypass" : "internal_bypass");
        for (const auto opto : { false, true })
        {
            // `without` is never shown the bypassed blocks. If bypass advanced a filter, envelope
            // or ramp in `withBypass`, the outputs could part from block 20 on.
            Harness withBypass, without;
            for (auto* h : { &withBypass, &without })
                h->set ("digital_opto", opto ? 1.0f : 0.0f);

            // The fixed seed makes the noise, and so any failure, repeatable.
            juce::Random random (3);
            for (int block = 0; block < 40; ++block)
            {
                auto buffer = makeBlock (4, maxBlock, block * maxBlock, { 2, 3 });
                // Ten normal blocks build up state, ten are bypassed, and twenty more show whether
                // that state survived.
                const bool bypassed = block >= 10 && block < 20;

                if (bypassed)
                {
                    // Anything at all passes untouched, side-chain channels and non-numbers included.
                    for (int ch = 0; ch < 4; ++ch)
                        for (int i = 0; i < maxBlock; ++i)
                            buffer.setSample (ch, i, random.nextFloat() * 4.0f - 2.0f);
                    // An ordinary float comparison would reject this sample even when untouched,
                    // since NaN is unequal to itself; bitIdentical compares its bytes.
                    buffer.setSample (1, 7, std::numeric_limits<float>::quiet_NaN());
                    const auto input = buffer;

                    if (hostBypass)
                    {
                        withBypass.processBypassed (buffer);
                    }
                    else
                    {
                        // The switch is on for this one call and off again straight after, so the
                        // first block past the bypassed stretch is processed normally.
                        withBypass.set ("internal_bypass", 1.0f);
                        withBypass.process (buffer);
                        withBypass.set ("internal_bypass", 0.0f);
                    }
                    ASSERT_TRUE (bitIdentical (buffer, input)) << block;
                    continue;
                }

                // The processor that skipped the bypassed blocks carries on exactly alike.
                auto other = buffer;
                withBypass.process (buffer);
                without.process (other);
                ASSERT_TRUE (bitIdentical (buffer, other)) << block;
            }
        }
    }
}

//==============================================================================
TEST (ProcessorDelta, QuietSignalGivesSilenceAndReductionGivesTheNegatedRemovedPart)
{
    Harness quiet;
    // With no reduction the gain is exactly 1, so sample * 1 - sample is exactly zero and no
    // tolerance is needed. The side-chain channels have to be silent as well.
    quiet.set ("delta", 1.0f);
    for (int block = 0; block < 10; ++block)
    {
        auto buffer = makeBlock (4, maxBlock, block * maxBlock, {});
        quiet.process (buffer);
        for (int ch = 0; ch < 4; ++ch)
            ASSERT_EQ (buffer.getMagnitude (ch, 0, maxBlock), 0.0f);
    }

    Harness loud;
    loud.set ("delta", 1.0f);
    // The make-up gain appears nowhere in the expected value: delta output must leave it out. With
    // a compressor gain of 0.5, an input of 0.8 gives 0.4 - 0.8 = -0.4 whatever the make-up
    // setting.
    loud.set ("makeup-gain", 12.0f);
    for (int block = 0; block < 20; ++block)
    {
        auto buffer = makeBlock (4, maxBlock, block * maxBlock, { 0, 1 });
        const auto input = buffer;
        loud.process (buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < maxBlock; ++i)
                ASSERT_EQ (buffer.getSample (ch, i),
                           input.getSample (ch, i) * loud.gains()[i] - input.getSample (ch, i));
    }
    EXPECT_LT (loud.gainStateDb(), -3.0f);
}

//==============================================================================
TEST (ProcessorMakeup, GainRampsAcrossTheBlockAfterAChange)
{
    Harness h;
    // The constant 0.01 input is at -40 dB, far below this threshold, so the compressor's gain
    // stays 1 and output divided by input is the make-up gain alone.
    h.set ("threshold", 0.0f);

    // Processes one block and returns the gain applied to each sample of channel 0. For zero
    // samples the result is empty, so front() and back() must not be called on it.
    const auto gainsOf = [&] (int numSamples)
    {
        juce::AudioBuffer<float> buffer (4, numSamples);
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < 4; ++ch)
                buffer.setSample (ch, i, 0.01f);
        h.process (buffer);
        std::vector<float> gains;
        for (int i = 0; i < numSamples; ++i)
            gains.push_back (buffer.getSample (0, i) / 0.01f);
        return gains;
    };

    // The first block ramps from 0 dB to the default 3 dB.
    auto g = gainsOf (512);
    EXPECT_FLOAT_EQ (g.front(), 1.0f);
    // The last sample is 511/512 of the way, about 1.4117. The target of 1.41254 itself is first
    // reached at the start of the next block.
    EXPECT_NEAR (g.back(), 1.0f + 511.0f * (1.41254f - 1.0f) / 512.0f, 1.0e-5f);

    h.set ("makeup-gain", 0.0f);
    // This block carries the ramp down from 3 dB to 0 dB, and its gains are of no interest; the
    // next one is level at 1.
    gainsOf (512);
    g = gainsOf (512);
    EXPECT_FLOAT_EQ (g.front(), 1.0f);
    EXPECT_FLOAT_EQ (g.back(), 1.0f);

    // 0 dB to 12 dB: the next block starts at 1.0 and rises by 2.981 / 512 per sample.
    h.set ("makeup-gain", 12.0f);
    g = gainsOf (512);
    EXPECT_FLOAT_EQ (g[0], 1.0f);
    for (size_t i = 1; i < g.size(); ++i)
        EXPECT_NEAR (g[i] - g[i - 1], 2.981072f / 512.0f, 1.0e-5f);

    // With the ramp finished, the whole block sits at 10^(12/20) = 3.981072.
    g = gainsOf (512);
    EXPECT_NEAR (g.front(), 3.981072f, 1.0e-5f);
    EXPECT_NEAR (g.back(), 3.981072f, 1.0e-5f);

    // An empty block moves the ramp to the target at once.
    h.set ("makeup-gain", 6.0f);
    // Without this call the next block would start at 3.981 and slide down; with it, the first
    // sample is already at 10^(6/20) = 1.995262.
    gainsOf (0);
    g = gainsOf (512);
    EXPECT_NEAR (g.front(), 1.995262f, 1.0e-5f);
    EXPECT_NEAR (g.back(), 1.995262f, 1.0e-5f);
}

TEST (ProcessorMakeup, DeltaBlocksLeaveTheRampWhereItWas)
{
    Harness h;
    h.set ("threshold", 0.0f);
    h.set ("makeup-gain", 0.0f);

    // Returns the gain on a block's first sample, which is where the ramp stood when the block
    // began.
    const auto firstGain = [&]
    {
        juce::AudioBuffer<float> buffer (4, 512);
        for (int ch = 0; ch < 4; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.01f, 512);
        h.process (buffer);
        return buffer.getSample (0, 0) / 0.01f;
    };

    firstGain();
    firstGain();
    h.set ("delta", 1.0f);
    // The change to 12 dB arrives while delta is on, so the two blocks that follow would move the
    // ramp if delta output advanced it.
    h.set ("makeup-gain", 12.0f);
    firstGain();
    firstGain();
    h.set ("delta", 0.0f);
    // Starting at 1 shows that the ramp did not move during the delta blocks. This block then
    // ramps up, so the one after it starts at 12 dB.
    EXPECT_FLOAT_EQ (firstGain(), 1.0f);
    EXPECT_NEAR (firstGain(), 3.981072f, 1.0e-5f);
}

//==============================================================================
TEST (ProcessorRobustness, NonFiniteInputActsAsSilenceAndOutputStaysFinite)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    for (const auto opto : { false, true })
        for (const auto delta : { false, true })
            for (const auto external : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "opto " << opto << " delta " << delta << " external " << external);
                Harness poisoned, clean;
                for (auto* h : { &poisoned, &clean })
                {
                    h->set ("digital_opto", opto ? 1.0f : 0.0f);
                    h->set ("delta", delta ? 1.0f : 0.0f);
                    h->set ("sidechain", external ? 1.0f : 0.0f);
                }

                for (int block = 0; block < 40; ++block)
                {
                    auto a = makeBlock (4, maxBlock, block * maxBlock, { 0, 1, 2, 3 });
                    auto b = a;
                    // Both processors have been compressing for ten blocks by now, so a bad sample
                    // that leaked into the running state would also upset the blocks that follow.
                    if (block == 10 || block == 11)
                    {
                        // Steps of 5 share no factor with the 4 channels or the 3 bad values, so
                        // within 60 samples each value lands once on each channel.
                        for (int i = 0; i < maxBlock; i += 5)
                        {
                            const auto ch = i % 4;
                            a.setSample (ch, i, bad[i % 3]);
                            // Sets the reference: a non-finite sample has to act exactly as if the
                            // input had been zero there, while its neighbours keep their values.
                            b.setSample (ch, i, 0.0f);
                        }
                    }

                    poisoned.process (a);
                    clean.process (b);
                    ASSERT_TRUE (bitIdentical (a, b)) << block;
                }
                EXPECT_LT (poisoned.gainStateDb(), -3.0f);
            }
}

TEST (ProcessorRobustness, DenormalInputGivesFiniteOutput)
{
    Harness h;
    for (int block = 0; block < 20; ++block)
    {
        // Both magnitudes are subnormal in the first block (the smallest normal float is about
        // 1.18e-38). The growing factor then lifts them into the normal range, even samples from
        // the second block and odd ones from the twelfth.
        juce::AudioBuffer<float> buffer (4, maxBlock);
        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < maxBlock; ++i)
                buffer.setSample (ch, i, (i % 2 == 0 ? 1.0e-38f : -1.0e-39f) * (float) (block + 1));
        h.process (buffer);
        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < maxBlock; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
    // Levels this small must leave the gain state at exactly zero, not merely close to it.
    EXPECT_EQ (h.gainStateDb(), 0.0f);
}

TEST (ProcessorRobustness, MakeupGainOnInputNearTheFloatLimitGivesFiniteOutput)
{
    // A silent external side-chain leaves the gain at 1, so the make-up gain
    // alone meets samples at the float limit.
    Harness h;
    h.set ("sidechain", 1.0f);
    // 24 dB is a factor of about 15.85, so a plain product with the largest float would overflow
    // to infinity.
    h.set ("makeup-gain", 24.0f);

    // The first block ramps up from a gain of 1; the remaining three apply the full factor from
    // their first sample.
    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> buffer (4, maxBlock);
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < maxBlock; ++i)
                buffer.setSample (ch, i, (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::max());
        h.process (buffer);
        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < maxBlock; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << block << ' ' << ch << ' ' << i;
    }
}

TEST (ProcessorRobustness, BlocksOfAnyLengthGiveTheSameOutput)
{
    // Once the side-chain filters' glides are over, a signal cut into blocks
    // of any length (empty ones, one sample, the prepared maximum and beyond
    // it) comes out sample for sample as in blocks of the maximum.
    const int lengths[] = { 0, 1, 511, 512, 2048, 7, 0, 512, 100, 1 };
    const auto total = std::accumulate (std::begin (lengths), std::end (lengths), 0);
    const auto signal = makeBlock (4, total, 0, { 0, 1 });

    const auto run = [&] (auto nextLength)
    {
        Harness h;
        // The make-up ramp spans one block whatever its length, so any other gain would make the
        // output depend on how the signal is cut.
        h.set ("makeup-gain", 0.0f);
        // 2048 samples of silence let the filter glides finish before the signal starts, in both
        // runs at the same point.
        for (int block = 0; block < 4; ++block)
        {
            juce::AudioBuffer<float> silence (4, maxBlock);
            silence.clear();
            h.process (silence);
        }

        juce::AudioBuffer<float> output (2, total);
        for (int start = 0, i = 0; start < total; ++i)
        {
            // Cuts the last block to what is left: the whole run ends with 108 samples after seven
            // blocks of 512. An empty block leaves `start` alone but still advances `i`, so the
            // loop moves on.
            const auto n = std::min (nextLength (i), total - start);
            juce::AudioBuffer<float> buffer (4, n);
            for (int ch = 0; ch < 4; ++ch)
                buffer.copyFrom (ch, 0, signal, ch, start, n);
            h.process (buffer);
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, start, buffer, ch, 0, n);
            start += n;
        }
        // Rules out a match between two runs in which the compressor did nothing.
        EXPECT_LT (h.gainStateDb(), -3.0f);
        return output;
    };

    const auto split = run ([&] (int i) { return lengths[i]; });
    const auto whole = run ([] (int) { return maxBlock; });
    EXPECT_TRUE (bitIdentical (split, whole));

    // A new preparation with a smaller maximum keeps working.
    Harness h;
    h.set ("makeup-gain", 0.0f);
    // The harness has already prepared for 48 kHz and 512 samples, so this call has to replace
    // that setup, window length included.
    h.processor.prepareToPlay (44100.0, 64);
    auto buffer = makeBlock (4, 64, 0, { 0, 1 });
    const auto input = buffer;
    h.process (buffer);
    // 5 ms at 44.1 kHz is 220.5 samples, taken down to 220; a window left over from the first
    // preparation would read 240.
    EXPECT_EQ (h.processor.getCompressor().getRmsWindowSamples(), 220);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i) * h.gains()[i]) << i;
}
