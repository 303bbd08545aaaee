/*
 * Tests a compressor's gain computer, its level detector and its two characters, the digital
 * smoothing and the Opto cell, against numbers worked out by hand and against plainly written
 * models. Control enters by two paths: LevelDriver and OptoDriver feed detector levels straight
 * into processLevels, while WorkBlock sends four channels through process, detector and side-chain
 * filters included. Tests call prepare before they apply settings, as the coefficients depend on
 * the sample rate. The compressor carries its state from call to call, so the order and number of
 * calls belong to each expectation.
 */
#include "engine/dsp/Compressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Starting values for the tests, which change only the fields they are about. Times are in
// seconds; an attack of 0.015 is 720 samples at the test rate.
struct Settings
{
    float thresholdDb = -20.0f;
    float ratio = 3.0f;
    float attack = 0.015f;
    float release = 0.2f;
    float kneeDb = 6.0f;
    bool opto = false;
    float highPassHz = 20.0f;
};

void apply (Compressor& compressor, const Settings& s)
{
    compressor.updateParameters ({ .thresholdDb = s.thresholdDb,
                                   .ratio = s.ratio,
                                   .attackSeconds = s.attack,
                                   .releaseSeconds = s.release,
                                   .kneeDb = s.kneeDb,
                                   .optoSelected = s.opto,
                                   .sidechainHighPassHz = s.highPassHz });
}

// Amplitude decibels, 20 to a factor of ten: -20 dB is 0.1. In the other direction a gain of 0
// gives minus infinity, so callers compare exact zeros directly.
float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }
float gainToDb (float gain) { return 20.0f * std::log10 (gain); }

constexpr double rate = 48000.0;

// Rounds to the nearest sample, as a product such as 0.001 * 48000 need not be a whole number in
// floating point and a plain cast could lose one.
int samplesFor (double seconds) { return static_cast<int> (std::lround (seconds * rate)); }

// Drives the gain computer and smoothing with a constant detector level.
struct LevelDriver
{
    explicit LevelDriver (const Settings& s)
    {
        compressor.prepare ({ rate, 512, 2 });
        apply (compressor, s);
    }

    // Passes one sample per call, so the state crosses a call boundary each time, and returns the
    // gain of the last sample, or 1 when numSamples is 0.
    float run (float level, int numSamples)
    {
        float gain = 1.0f;
        for (int n = 0; n < numSamples; ++n)
            compressor.processLevels (&level, &gain, 1);
        return gain;
    }

    float state() const { return compressor.getGainStateDb(); }

    Compressor compressor;
};

// A four-channel work block: main signal in 0-1, side-chain in 2-3.
struct WorkBlock
{
    WorkBlock (int numSamples)
        : buffer (4, numSamples)
    {
        buffer.clear();
    }

    void process (Compressor& compressor)
    {
        // The block only refers to the buffer's memory, so process overwrites channels in place
        // and a test that reuses the buffer has to refill its signals.
        juce::dsp::AudioBlock<float> block (buffer);
        compressor.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    juce::AudioBuffer<float> buffer;
};

// phase is the index of the first sample since the start of the tone; the caller advances it by
// the block length so that the sine runs on without a jump. It is only read here.
void fillSine (juce::AudioBuffer<float>& buffer, int channel, float frequency, float amplitude, int& phase)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (
            channel, i,
            amplitude * std::sin (juce::MathConstants<float>::twoPi * frequency * (float) (phase + i) / (float) rate));
}
} // namespace

//==============================================================================
TEST (Compressor, GainComputerFollowsThresholdRatioAndKnee)
{
    struct Case
    {
        float thresholdDb, ratio, kneeDb, levelDb, expectedGainDb;
    };

    // With ratio 3 the slope is 1/3 - 1 = -2/3. Inside the 6 dB knee the gain is the slope times
    // (overshoot + 3) squared, divided by 12: at -20 dB that is -2/3 * 9 / 12 = -0.5, at -17 dB
    // -2/3 * 36 / 12 = -2. The latter equals the straight line, -2/3 * 3, so both parts meet.
    // Ratio 24 at 40 dB over the threshold gives -23/24 * 40 = -38.33.
    const Case cases[] = {
        // Soft knee of 6 dB around -20 dB, ratio 3.
        { -20.0f, 3.0f, 6.0f, -24.0f, 0.0f },
        { -20.0f, 3.0f, 6.0f, -23.0f, 0.0f },
        { -20.0f, 3.0f, 6.0f, -20.0f, -0.5f },
        { -20.0f, 3.0f, 6.0f, -17.0f, -2.0f },
        { -20.0f, 3.0f, 6.0f, -10.0f, -6.6667f },
        // Hard knee: nothing at or below the threshold, slope times overshoot above it.
        { -20.0f, 3.0f, 0.0f, -20.0f, 0.0f },
        { -20.0f, 3.0f, 0.0f, -30.0f, 0.0f },
        { -20.0f, 3.0f, 0.0f, -19.0f, -0.6667f },
        { -20.0f, 3.0f, 0.0f, -10.0f, -6.6667f },
        { -40.0f, 24.0f, 0.0f, 0.0f, -38.3333f },
        // Ratio 1: never any reduction.
        { -20.0f, 1.0f, 6.0f, -10.0f, 0.0f },
        { -60.0f, 1.0f, 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "threshold " << c.thresholdDb << " ratio " << c.ratio << " knee "
                                         << c.kneeDb << " level " << c.levelDb);
        // An attack of (almost) no time makes the smoothed gain the computed gain at once.
        Settings s;
        s.thresholdDb = c.thresholdDb;
        s.ratio = c.ratio;
        s.kneeDb = c.kneeDb;
        // The coefficient 1 - exp (-1 / (1e-12 * 48000)) rounds to exactly 1, so a single sample
        // reaches the target.
        s.attack = 1.0e-12f;
        LevelDriver driver (s);

        const auto gain = driver.run (dbToGain (c.levelDb), 1);
        EXPECT_NEAR (driver.state(), c.expectedGainDb, 1.0e-4f);
        EXPECT_NEAR (gain, dbToGain (c.expectedGainDb), 1.0e-5f);
    }
}

TEST (Compressor, SilentNegativeOrNonNumericLevelsGiveNoReduction)
{
    Settings s;
    // A low threshold and a hard knee turn any level above -60 dB into a reduction, so a bad input
    // that slipped through would show.
    s.thresholdDb = -60.0f;
    s.kneeDb = 0.0f;
    s.attack = 1.0e-12f;

    // NaN makes each ordered comparison false, so a check written as level > 0 treats it like
    // silence.
    for (const auto level : { 0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN() })
    {
        LevelDriver driver (s);
        EXPECT_EQ (driver.run (level, 10), 1.0f);
        EXPECT_EQ (driver.state(), 0.0f);
    }
}

TEST (Compressor, AttackAndReleaseCoefficients)
{
    struct Case
    {
        float attack, release;
        double expectedAttack, expectedRelease;
    };

    // Each coefficient is 1 - exp (-1 / (seconds * rate)). For 0.015 s that is 1 - exp (-1 / 720)
    // = 0.0013879; 0.00002 s is shorter than one sample, 0.96 of it, and gives 0.6471.
    const Case cases[] = {
        { 0.015f, 0.2f, 0.0013879, 1.0416e-4 },
        { 0.00002f, 5.0f, 0.6471, 4.1667e-6 },
    };

    for (const auto& c : cases)
    {
        Compressor compressor;
        compressor.prepare ({ rate, 512, 2 });
        Settings s;
        s.attack = c.attack;
        s.release = c.release;
        apply (compressor, s);

        EXPECT_NEAR (compressor.getAttackCoefficient(), c.expectedAttack, c.expectedAttack * 1.0e-3);
        EXPECT_NEAR (compressor.getReleaseCoefficient(), c.expectedRelease, c.expectedRelease * 1.0e-3);
    }
}

TEST (Compressor, DigitalGainApproachesTargetWithAttackAndReturnsWithRelease)
{
    Settings s;
    s.kneeDb = 0.0f;
    LevelDriver driver (s);
    const auto attack = driver.compressor.getAttackCoefficient();
    const auto release = driver.compressor.getReleaseCoefficient();

    // -10 dB against a -20 dB threshold at ratio 3 asks for -6.667 dB.
    const auto target = -20.0f / 3.0f;
    float previous = 0.0f;
    for (int n = 1; n <= 2000; ++n)
    {
        driver.run (dbToGain (-10.0f), 1);
        EXPECT_LE (driver.state(), previous);
        EXPECT_GE (driver.state(), target - 1.0e-4f);
        previous = driver.state();
    }
    // A one-pole filter leaves (1 - attack)^n of the distance after n steps. With 720 samples of
    // attack, 2000 steps leave about 6 %, so the state is near -6.25 dB.
    EXPECT_NEAR (driver.state(), target * (1.0 - std::pow (1.0 - attack, 2000.0)), 1.0e-3);

    const auto reduced = driver.state();
    // A level of 0 asks for no reduction, so the release decays towards 0 dB: 5000 of 9600 samples
    // leave about 59 % of the reduction.
    driver.run (0.0f, 5000);
    EXPECT_NEAR (driver.state(), reduced * std::pow (1.0 - release, 5000.0), 1.0e-3);
}

TEST (Compressor, RmsWindowIsFiveMillisecondsTruncated)
{
    // 5 ms at 44100 Hz are 220.5 samples and give 220, the one case here that tells truncation
    // from rounding up.
    const std::pair<double, int> cases[] = { { 44100.0, 220 }, { 48000.0, 240 }, { 88200.0, 441 }, { 96000.0, 480 } };

    for (const auto& [sampleRate, expected] : cases)
    {
        Compressor compressor;
        compressor.prepare ({ sampleRate, 512, 2 });
        EXPECT_EQ (compressor.getRmsWindowSamples(), expected) << sampleRate;
    }
}

TEST (Compressor, FullScaleSineMeasuresMinus3dBAndStaysUnreducedAtZeroThreshold)
{
    Compressor compressor;
    compressor.prepare ({ rate, 512, 2 });
    Settings s;
    s.thresholdDb = 0.0f;
    s.kneeDb = 0.0f;
    apply (compressor, s);

    WorkBlock work (512);
    int phase = 0;
    // 40 blocks are 20480 samples, enough for the filters and the window to settle before the last
    // block is measured.
    for (int block = 0; block < 40; ++block, phase += 512)
    {
        fillSine (work.buffer, 2, 1000.0f, 1.0f, phase);
        fillSine (work.buffer, 3, 1000.0f, 1.0f, phase);
        work.process (compressor);
    }

    // Its RMS is 1/sqrt 2 (-3.0103 dB) over the 240 samples of the window,
    // which hold five periods; the side-chain filters change 1 kHz by less
    // than a millionth of a dB. A window one sample off reads 0.018 dB away.
    const auto& detector = compressor.getSidechainBuffer();
    for (int i = 0; i < 512; ++i)
        EXPECT_NEAR (gainToDb (detector.getSample (0, i)), gainToDb (std::sqrt (0.5f)), 0.003f);

    EXPECT_EQ (compressor.getGainStateDb(), 0.0f);
    // getStart is the smallest gain in the block, so 1 means that no sample was reduced.
    EXPECT_EQ (compressor.getGainBuffer().findMinMax (0, 0, 512).getStart(), 1.0f);
}

TEST (Compressor, SideChainChannelsAreLinkedByTheirMaximum)
{
    Compressor compressor;
    compressor.prepare ({ rate, 512, 2 });
    apply (compressor, {});

    WorkBlock work (512);
    int phase = 0;
    for (int block = 0; block < 20; ++block, phase += 512)
    {
        // The main channels are refilled for each block because process multiplies the gain into
        // them.
        fillSine (work.buffer, 0, 200.0f, 0.5f, phase);
        fillSine (work.buffer, 1, 300.0f, 0.5f, phase);
        fillSine (work.buffer, 3, 1000.0f, 1.0f, phase); // only the second side-chain channel
        work.process (compressor);
    }

    // One side-chain channel at -3 dB is 17 dB over the threshold and settles near -11.3 dB,
    // although the other channel is silent.
    EXPECT_LT (compressor.getGainStateDb(), -5.0f);
    const auto* gain = compressor.getGainBuffer().getReadPointer (0);
    for (int i = 0; i < 512; ++i)
    {
        // The loop has already moved phase on, hence the 512 taken off. The expression repeats the
        // one in fillSine, which is what allows the comparison with the output to be exact.
        const auto dry0 =
            0.5f * std::sin (juce::MathConstants<float>::twoPi * 200.0f * (float) (phase - 512 + i) / (float) rate);
        const auto dry1 =
            0.5f * std::sin (juce::MathConstants<float>::twoPi * 300.0f * (float) (phase - 512 + i) / (float) rate);
        ASSERT_EQ (work.buffer.getSample (0, i), dry0 * gain[i]);
        ASSERT_EQ (work.buffer.getSample (1, i), dry1 * gain[i]);
    }
}

//==============================================================================
namespace
{
// Opto with a gain computer that asks for exactly the given reduction from a level of 0 dB.
struct OptoDriver : LevelDriver
{
    explicit OptoDriver (float reductionDb)
        : LevelDriver (settingsFor (reductionDb))
    {
    }

    static Settings settingsFor (float reductionDb)
    {
        Settings s;
        s.opto = true;
        s.kneeDb = 0.0f;
        s.ratio = 1.0e30f; // slope -1: the reduction equals the overshoot
        s.thresholdDb = reductionDb;
        return s;
    }

    // Level 1 is 0 dB, so the overshoot is minus the threshold: a threshold of -7.5 dB asks for
    // -7.5 dB. Both helpers turn the last gain into dB and need it above 0.
    float runDb (int numSamples) { return gainToDb (run (1.0f, numSamples)); }
    float recoverDb (int numSamples) { return gainToDb (run (0.0f, numSamples)); }
};
} // namespace

TEST (Compressor, PreparationMidReductionKeepsTheSmoothedGain)
{
    for (const auto newRate : { rate, 96000.0 })
    {
        SCOPED_TRACE (newRate);
        Settings s;
        LevelDriver driver (s);

        // Half way into an attack towards -11.33 dB (a full-scale level).
        driver.run (1.0f, samplesFor (0.01));
        const auto reduced = driver.state();
        // 480 samples of a 720-sample attack cover about 49 % of the way to -13.33 dB, which is
        // near -6.5 dB, so there is something to keep and still distance left to go.
        ASSERT_LT (reduced, -3.0f);
        ASSERT_GT (reduced, -10.0f);

        driver.compressor.prepare ({ newRate, 512, 2 });
        EXPECT_EQ (driver.state(), reduced);

        // The smoothing carries on from there: one more attack step.
        apply (driver.compressor, s);
        const auto attack = driver.compressor.getAttackCoefficient();
        const auto target = (1.0f / 3.0f - 1.0f) * 20.0f;
        driver.run (1.0f, 1);
        EXPECT_NEAR (driver.state(), reduced + (target - reduced) * attack, 1.0e-4);
    }

    // The Opto model restarts from no reduction, the gain state in dB stays.
    OptoDriver opto (-10.0f);
    opto.run (1.0f, samplesFor (0.1));
    const auto optoReduced = opto.state();
    ASSERT_LT (optoReduced, -5.0f);
    opto.compressor.prepare ({ rate, 512, 2 });
    EXPECT_EQ (opto.state(), optoReduced);
    const auto cell = opto.compressor.getOptoState();
    EXPECT_EQ (cell.cellGain, 1.0f);
    EXPECT_EQ (cell.slowMemory, 1.0f);
    EXPECT_EQ (cell.attackBlend, 0.0f);
}

TEST (CompressorOpto, AttackTrajectoryAt48kHz)
{
    OptoDriver driver (-7.5f);

    driver.run (1.0f, samplesFor (0.001));
    // The blend covers 95 % in 15 ms, so after 48 of 720 samples it stands at 1 - 0.05^(48/720) =
    // 0.18.
    EXPECT_NEAR (driver.compressor.getOptoState().attackBlend, 0.18f, 0.01f);

    const std::pair<double, float> marks[] = { { 0.005, -0.39f },
                                               { 0.010, -1.18f },
                                               { 0.050, -6.15f },
                                               { 0.100, -7.41f },
                                               { 0.200, -7.50f } };
    // The marks are times from the start of the attack, so each pass runs only the samples still
    // missing: 240 - 48 = 192 for the first.
    int done = samplesFor (0.001);
    for (const auto& [seconds, expectedDb] : marks)
    {
        const auto gainDb = driver.runDb (samplesFor (seconds) - done);
        done = samplesFor (seconds);
        EXPECT_NEAR (gainDb, expectedDb, 0.01f) << seconds << " s";
        if (seconds == 0.050)
        {
            EXPECT_NEAR (driver.compressor.getOptoState().attackBlend, 1.0f, 1.0e-3f);
        }
    }

    EXPECT_NEAR (driver.state(), -7.5f, 0.01f);
}

TEST (CompressorOpto, RecoveryAfterOneSecondOfReduction)
{
    OptoDriver driver (-7.5f);
    driver.run (1.0f, samplesFor (1.0));
    // The target is 10^(-7.5/20) = 0.42. Falling from 1 with 95 % in 35 s, the memory keeps
    // 0.05^(1/35) = 0.918 of the 0.58 between them after one second, which gives 0.95.
    EXPECT_NEAR (driver.compressor.getOptoState().slowMemory, 0.95f, 0.005f);

    // Times count from the release. The last -0.18 dB are held by the slow memory, which climbs
    // back with 95 % in 9 s and limits how far the cell can open.
    const std::pair<double, float> marks[] = { { 0.05, -5.61f }, { 0.5, -1.30f }, { 1.0, -0.50f }, { 3.0, -0.18f } };
    int done = 0;
    for (const auto& [seconds, expectedDb] : marks)
    {
        const auto gainDb = driver.recoverDb (samplesFor (seconds) - done);
        done = samplesFor (seconds);
        EXPECT_NEAR (gainDb, expectedDb, 0.01f) << seconds << " s after release";
    }
}

TEST (CompressorOpto, DeepTargetFirstStepIsLimitedToTwelveTimesTheTarget)
{
    OptoDriver driver (-40.0f);

    const auto first = driver.runDb (1);
    // -40 dB is a target of 0.01, and 12 * 0.01 = 0.12 or -18.42 dB. The attack step alone would
    // barely leave 1, as the blend has only begun to grow.
    EXPECT_NEAR (driver.compressor.getOptoState().cellGain, 0.12f, 1.0e-6f);
    EXPECT_NEAR (first, -18.42f, 0.01f);

    // From there the cell keeps attacking towards the target, slowly while the blend builds up.
    const auto after1ms = driver.runDb (samplesFor (0.001));
    EXPECT_LT (after1ms, first);
    EXPECT_GT (after1ms, -19.0f);
    EXPECT_NEAR (driver.runDb (samplesFor (0.5)), -40.0f, 0.1f);
}

TEST (CompressorOpto, ZeroTargetClosesTheCellAtOnce)
{
    // 60 dB above a -60 dB threshold at slope -1 asks for -120 dB: the target is 0.
    auto s = OptoDriver::settingsFor (-60.0f);
    LevelDriver driver (s);

    // Level 1000 is +60 dB. A gain of -100 dB or less counts as 0, and twelve times a target of 0
    // is 0, so the limit shuts the cell in one sample. The state stops at -100 instead of the
    // logarithm of 0.
    EXPECT_EQ (driver.run (1000.0f, 1), 0.0f);
    EXPECT_EQ (driver.compressor.getOptoState().cellGain, 0.0f);
    EXPECT_EQ (driver.state(), -100.0f);
}

TEST (CompressorOpto, AttackAndReleaseTimesHaveNoEffect)
{
    auto fast = OptoDriver::settingsFor (-10.0f);
    auto slow = fast;
    fast.attack = 0.00002f;
    fast.release = 0.025f;
    slow.attack = 0.25f;
    slow.release = 5.0f;

    LevelDriver a (fast), b (slow);
    for (int n = 0; n < 20000; ++n)
    {
        // Alternates loud and silent every 4000 samples, so both attack and release take part in
        // the comparison.
        const auto level = (n / 4000) % 2 == 0 ? 1.0f : 0.0f;
        ASSERT_EQ (a.run (level, 1), b.run (level, 1)) << n;
    }
}

TEST (CompressorOpto, SwitchingCharacters)
{
    Compressor compressor;
    compressor.prepare ({ rate, 512, 2 });
    Settings s;
    s.kneeDb = 0.0f;
    s.ratio = 24.0f;

    WorkBlock work (512);
    int phase = 0;
    // Captures s by reference, so a change to s below takes effect with the next block.
    const auto runBlock = [&]
    {
        fillSine (work.buffer, 2, 1000.0f, 1.0f, phase);
        fillSine (work.buffer, 3, 1000.0f, 1.0f, phase);
        phase += 512;
        apply (compressor, s);
        work.process (compressor);
    };

    // Heavy reduction in "Digital".
    for (int block = 0; block < 50; ++block)
        runBlock();
    ASSERT_LT (compressor.getGainStateDb(), -15.0f);

    // Entering "Opto" restarts the cell from no reduction, softly.
    s.opto = true;
    runBlock();
    EXPECT_TRUE (compressor.isOptoSelected());
    EXPECT_NEAR (compressor.getGainBuffer().getSample (0, 0), 1.0f, 1.0e-4f);

    for (int block = 0; block < 20; ++block)
        runBlock();
    const auto optoState = compressor.getGainStateDb();
    ASSERT_LT (optoState, -5.0f);

    // Back to "Digital": nothing resets, the smoothing continues from the Opto gain.
    s.opto = false;
    // A slow attack moves the state by less than 1/10000 of the remaining distance per sample, so
    // the first gain after the switch still shows the Opto value.
    s.attack = 0.25f;
    apply (compressor, s);
    EXPECT_EQ (compressor.getGainStateDb(), optoState);

    runBlock();
    EXPECT_NEAR (gainToDb (compressor.getGainBuffer().getSample (0, 0)), optoState, 0.05f);
}

//==============================================================================
TEST (Compressor, StateRunsOnAcrossBlocksWhateverTheirLength)
{
    // A 440 Hz tone that steps between loud and quiet every 3000 samples.
    std::vector<float> signal (20000);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = ((i / 3000) % 2 == 0 ? 1.0f : 0.05f)
                    * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) i / (float) rate);

    // Once the filter glides are over, splitting the same signal into other
    // block lengths gives the same result sample for sample: blocks of one
    // sample, where the detector and the smoothing never share a loop, and
    // lengths around the stretches a block is worked in.
    const auto run = [&] (std::vector<int> blockSizes, bool opto)
    {
        Compressor compressor;
        compressor.prepare ({ rate, 512, 2 });
        Settings s;
        s.opto = opto;
        apply (compressor, s);

        WorkBlock warmUp (512);
        // Silence lets the filter glides finish while detector and gain stay at rest, so the runs
        // start equal.
        for (int block = 0; block < 4; ++block)
            warmUp.process (compressor);

        std::vector<float> gains;
        for (size_t start = 0, i = 0; start < signal.size(); ++i)
        {
            // Cycles through the lengths and cuts the last block to what is left, so each run
            // yields 20000 gains.
            const auto n = std::min (blockSizes[i % blockSizes.size()], static_cast<int> (signal.size() - start));
            WorkBlock work (n);
            work.buffer.copyFrom (2, 0, signal.data() + start, n);
            work.buffer.copyFrom (3, 0, signal.data() + start, n);
            apply (compressor, s);
            work.process (compressor);
            const auto* g = compressor.getGainBuffer().getReadPointer (0);
            gains.insert (gains.end(), g, g + n);
            start += static_cast<size_t> (n);
        }
        return gains;
    };

    for (const auto opto : { false, true })
    {
        const auto reference = run ({ 512 }, opto);
        EXPECT_EQ (run ({ 1, 37, 512, 100, 255, 31, 32, 33, 64, 65 }, opto), reference);
    }
}

TEST (Compressor, DetectorReturnsToExactSilenceAfterALoudPassage)
{
    // A running sum alone would keep the rounding of the loud passage and
    // read a small level, or none at all, on silence.
    Compressor compressor;
    compressor.prepare ({ rate, 512, 2 });
    apply (compressor, {});

    juce::Random random (7);
    for (int block = 0; block < 200; ++block)
    {
        WorkBlock work (512);
        for (int i = 0; i < 512; ++i)
        {
            work.buffer.setSample (2, i, random.nextFloat() * 2.0f - 1.0f);
            work.buffer.setSample (3, i, random.nextFloat() * 2.0f - 1.0f);
        }
        work.process (compressor);
    }

    // 51200 samples, over 200 windows, so the loud samples have left the window and the filters
    // have run down.
    for (int block = 0; block < 100; ++block)
    {
        WorkBlock silence (512);
        silence.process (compressor);
    }

    const auto& detector = compressor.getSidechainBuffer();
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (detector.getSample (0, i), 0.0f) << i;
}

TEST (Compressor, NonFiniteSideChainActsAsSilenceAndLeavesNoTrace)
{
    struct Case
    {
        const char* name;
        float bad;
    };

    const Case cases[] = { { "NaN", std::numeric_limits<float>::quiet_NaN() },
                           { "+inf", std::numeric_limits<float>::infinity() },
                           { "-inf", -std::numeric_limits<float>::infinity() } };

    for (const auto opto : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << (opto ? " opto" : " digital"));

            // Two compressors: one gets a burst of bad samples, the other zeros in their place.
            Compressor poisoned, clean;
            Settings s;
            s.opto = opto;
            for (auto* comp : { &poisoned, &clean })
            {
                comp->prepare ({ rate, 512, 2 });
                apply (*comp, s);
            }

            int phase = 0;
            for (int block = 0; block < 60; ++block, phase += 512)
            {
                WorkBlock a (512), b (512);
                fillSine (a.buffer, 2, 440.0f, 0.8f, phase);
                // The second side-chain channel stays good during the burst, so the detector still
                // has a signal to follow.
                a.buffer.copyFrom (3, 0, a.buffer, 2, 0, 512);
                b.buffer.makeCopyOf (a.buffer);

                if (block == 20)
                {
                    for (int i = 100; i < 140; ++i)
                    {
                        a.buffer.setSample (2, i, c.bad);
                        b.buffer.setSample (2, i, 0.0f);
                    }
                }

                apply (poisoned, s);
                apply (clean, s);
                a.process (poisoned);
                b.process (clean);

                // Compared in each of the 60 blocks, the burst and the 39 after it included, so a
                // NaN or infinity kept in a filter or a running sum would show.
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (poisoned.getGainBuffer().getSample (0, i), clean.getGainBuffer().getSample (0, i));
            }
            // Two compressors that do nothing would match as well, so this confirms a real
            // reduction.
            EXPECT_LT (poisoned.getGainStateDb(), -3.0f);
        }
    }
}

TEST (Compressor, ExtremeFiniteBurstRecovers)
{
    // Squares of these overflow the running sum, and the largest overflows the filters.
    for (const auto huge : { 1.0e30f, std::numeric_limits<float>::max() })
    {
        SCOPED_TRACE (huge);
        Compressor compressor;
        compressor.prepare ({ rate, 512, 2 });
        Settings s;
        apply (compressor, s);

        WorkBlock work (512);
        for (int i = 0; i < 512; ++i)
        {
            work.buffer.setSample (2, i, (i % 2 == 0) ? huge : -huge);
            work.buffer.setSample (3, i, huge);
        }
        work.process (compressor);

        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (compressor.getGainBuffer().getSample (0, i)));

        // After silence the detector and the gain come back to rest.
        for (int block = 0; block < 1000; ++block)
        {
            // 1000 blocks last over 10 s, more than 50 release times of 0.2 s.
            WorkBlock silence (512);
            apply (compressor, s);
            silence.process (compressor);
        }
        EXPECT_TRUE (std::isfinite (compressor.getGainStateDb()));
        EXPECT_GT (compressor.getGainStateDb(), -0.01f);
        EXPECT_EQ (compressor.getSidechainBuffer().getSample (0, 511), 0.0f);
    }
}

namespace
{
// The Opto step written out plainly, every power computed on every sample.
struct PlainOpto
{
    // The share of the distance covered per sample so that 5 % is left after the given time: 0.015
    // s is 720 samples, which gives 1 - 0.05^(1/720) = 0.00415.
    static double coefficientFor (double seconds) { return 1.0 - std::pow (0.05, 1.0 / (seconds * rate)); }

    static float follow (float value, float target, double coefficient)
    {
        return static_cast<float> (static_cast<double> (value) + static_cast<double> (target - value) * coefficient);
    }

    static float toGain (float db) { return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f; }

    float step (float gainDb)
    {
        const float target = toGain (gainDb);
        // Updated before recovery, which uses it as its ceiling. It falls with 35 s, rises with 9
        // s and stops at 0.7.
        slow = std::max (0.7f, follow (slow, target, slow <= target ? coefficientFor (9.0) : coefficientFor (35.0)));
        // Falls to the target when that is lower; on the way up it goes no further than slow.
        const float recoveryTarget = target < recovery ? target : std::min (slow, target);
        recovery = std::max (
            0.4f, follow (recovery, recoveryTarget, recovery <= target ? coefficientFor (0.9) : coefficientFor (1.4)));
        const float previousCell = cell;
        memory = follow (memory, target, previousCell <= target ? coefficientFor (12.0) : coefficientFor (1.1));
        // The attack shortens as memory falls: 70 ms at 1, 42 ms at 0.8 and the floor of 21 ms
        // from 0.65 down.
        const float attackSeconds = std::max ((memory - 0.5f) * 2.0f, 0.3f) * 70.0f / 1000.0f;
        const double attackPole = std::pow (0.05, 1.0 / (static_cast<double> (attackSeconds) * rate));

        if (previousCell > target)
        {
            if (previousCell > target + 0.0001f)
                blend = follow (blend, 1.0f, coefficientFor (0.015));
            // The blend scales the step, so an attack that begins with a blend of 0 sets in
            // softly.
            const auto next = static_cast<float> (static_cast<double> (previousCell)
                                                  + static_cast<double> (target - previousCell)
                                                        * ((1.0 - attackPole) * static_cast<double> (blend)));
            // The limit acts only for targets below 1/12, about -21.6 dB, as the cell doesn't
            // exceed 1.
            cell = next >= 12.0f * target ? 12.0f * target : next;
        }
        else
        {
            blend = follow (blend, 0.0f, coefficientFor (0.002));
            // Opens towards the lower of recovery and target, so past compression can hold it
            // back.
            cell = follow (cell, std::min (recovery, target), coefficientFor (0.07));
        }

        // Guards the logarithm: a closed cell is reported as -100 dB and gain 0.
        if (cell > 0.0f)
        {
            stateDb = std::max (20.0f * std::log10 (cell), -100.0f);
            return toGain (stateDb);
        }

        stateDb = -100.0f;
        return 0.0f;
    }

    float slow = 1.0f, recovery = 1.0f, memory = 1.0f, cell = 1.0f, blend = 0.0f, stateDb = 0.0f;
};

// The gain computer written out plainly, with the standard library's logarithm.
float plainGainDb (const Settings& s, float level)
{
    const float levelDb = level > 0.0f ? std::max (20.0f * std::log10 (level), -100.0f) : -100.0f;
    const float overshoot = levelDb - s.thresholdDb;
    const float slope = 1.0f / s.ratio + (-1.0f);
    const float h = s.kneeDb * 0.5f;

    // With a hard knee h is 0, so this return takes every overshoot up to 0 and the next test
    // can't succeed: the division by a kneeDb of 0 is not reached.
    if (overshoot <= -h)
        return 0.0f;
    if (overshoot <= h)
        return slope * 0.5f * (h + overshoot) * (h + overshoot) / s.kneeDb;
    return slope * overshoot;
}

// The Digital smoothing written out plainly.
struct PlainDigital
{
    // Here the time is that of a 1/e decay, unlike the 95 % times of the Opto model.
    explicit PlainDigital (const Settings& s)
        : attack (1.0 - std::exp (-1.0 / (static_cast<double> (s.attack) * rate)))
        , release (1.0 - std::exp (-1.0 / (static_cast<double> (s.release) * rate)))
    {
    }

    float step (float gainDb)
    {
        // A negative difference means more reduction is wanted, which takes the attack.
        const float difference = gainDb - stateDb;
        stateDb = static_cast<float> (static_cast<double> (stateDb)
                                      + static_cast<double> (difference) * (difference < 0.0f ? attack : release));
        return PlainOpto::toGain (stateDb);
    }

    double attack, release;
    float stateDb = 0.0f;
};
} // namespace

// -40 dB of reduction held for six seconds: the slow memory (95 % of a step
// in 35 s) falls towards the target of 0.01 and would pass 0.7 after about
// 4.2 s, the recovery limit (1.4 s) would pass 0.4 after about 0.44 s. Both
// stop at their floors, and the release afterwards starts from them, as the
// plain steps have it.
TEST (CompressorOpto, HeldDeepTheMemoriesStopAtTheirFloors)
{
    OptoDriver driver (-40.0f);
    const auto settings = OptoDriver::settingsFor (-40.0f);
    PlainOpto plain;

    std::vector<float> levels (512), gains (512);
    double worstDb = 0.0;
    const auto run = [&] (float level, double seconds)
    {
        std::fill (levels.begin(), levels.end(), level);
        // Runs whole blocks, so the time is rounded up: 6 s are 562.5 blocks and become 563.
        for (int done = 0; done < samplesFor (seconds); done += 512)
        {
            driver.compressor.processLevels (levels.data(), gains.data(), 512);
            for (const auto gain : gains)
            {
                const auto expected = plain.step (plainGainDb (settings, level));
                worstDb = std::max (worstDb, std::abs ((double) gainToDb (gain) - (double) gainToDb (expected)));
            }
        }
    };

    run (1.0f, 6.0);
    // Exact, since a maximum returns the floor itself.
    EXPECT_EQ (driver.compressor.getOptoState().slowMemory, 0.7f);
    EXPECT_EQ (driver.compressor.getOptoState().recoveryLimit, 0.4f);
    EXPECT_NEAR (driver.state(), -40.0f, 0.01f);

    run (0.0f, 3.0);
    EXPECT_GT (driver.state(), -1.5f);
    EXPECT_LT (worstDb, 1.0e-4);
}

// The gain path computes its logarithms and powers of ten with its own
// vectorisable approximations. Against the plain steps above, with the
// standard library's on every sample, over levels that jump between silence,
// the knee and deep compression and hold long enough for attacks and releases
// to run, in blocks of changing length, both characters stay within a
// hundred-thousandth of a dB in gain and gain state.
TEST (CompressorGainPath, StaysWithinAHundredThousandthOfADecibelOfThePlainSteps)
{
    for (const bool opto : { false, true })
    {
        SCOPED_TRACE (opto ? "Opto" : "Digital");
        Settings s;
        s.opto = opto;
        LevelDriver driver (s);
        PlainOpto plainOpto;
        PlainDigital plainDigital (s);

        juce::Random random (77);
        std::vector<float> levels, gains;
        float level = 0.0f;
        double worstDb = 0.0;

        for (int n = 0; n < 20 * static_cast<int> (rate);)
        {
            const auto blockSize = 1 + random.nextInt (700);
            levels.resize (static_cast<size_t> (blockSize));
            gains.resize (levels.size());

            for (auto& l : levels)
            {
                // A new level every 2000 samples, whatever the block length: silence about half
                // the time, otherwise 0 to -60 dB. n counts here and also ends the outer loop.
                if (n++ % 2000 == 0)
                    level = random.nextBool() ? 0.0f : std::pow (10.0f, -3.0f * random.nextFloat());
                l = level;
            }

            driver.compressor.processLevels (levels.data(), gains.data(), blockSize);

            for (size_t i = 0; i < levels.size(); ++i)
            {
                const auto gainDb = plainGainDb (s, levels[i]);
                const auto expected = opto ? plainOpto.step (gainDb) : plainDigital.step (gainDb);
                // A gain of 0 has no logarithm, so both sides must agree on zero first and only
                // positive gains are compared in dB.
                ASSERT_EQ (gains[i] > 0.0f, expected > 0.0f);
                if (expected > 0.0f)
                    worstDb =
                        std::max (worstDb, std::abs ((double) gainToDb (gains[i]) - (double) gainToDb (expected)));
            }

            const auto expectedState = opto ? plainOpto.stateDb : plainDigital.stateDb;
            ASSERT_NEAR (driver.state(), expectedState, 1.0e-5f);
        }

        EXPECT_LT (worstDb, 1.0e-5);
    }
}
