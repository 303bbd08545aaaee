#include "HostHarness.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// Four host channels: the stereo main input, then the stereo side-chain.
juce::AudioBuffer<float> makeBlock (int block, float mainAmplitude, float sidechainAmplitude)
{
    juce::AudioBuffer<float> buffer (4, blockSize);
    for (int ch = 0; ch < 4; ++ch)
    {
        const auto amplitude = ch < 2 ? mainAmplitude : sidechainAmplitude;
        const auto frequency = ch < 2 ? 220.0f : 1000.0f;
        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = (float) (block * blockSize + i) / (float) sampleRate;
            buffer.setSample (ch, i, amplitude * std::sin (juce::MathConstants<float>::twoPi * frequency * t));
        }
    }
    return buffer;
}

// The main output's level in dB relative to the main input, over the last
// block of five seconds, by when any earlier reduction has been released.
float mainGainDb (juce::AudioPluginInstance& plugin, float sidechainAmplitude)
{
    juce::MidiBuffer midi;
    float inputRms = 0.0f, outputRms = 0.0f;
    for (int block = 0; block < 470; ++block)
    {
        auto buffer = makeBlock (block, 0.03f, sidechainAmplitude);
        inputRms = buffer.getRMSLevel (0, 0, blockSize);
        plugin.processBlock (buffer, midi);
        outputRms = buffer.getRMSLevel (0, 0, blockSize);
    }
    return juce::Decibels::gainToDecibels (outputRms / inputRms);
}
} // namespace

TEST_F (HostedPlugin, ExternalSideChainCompressesTheMainSignal)
{
    HostHarness::setParameterText (*plugin, "makeup-gain", "0");
    HostHarness::setParameterText (*plugin, "sidechain", "On");

    // The quiet main signal (about -30 dB) alone stays untouched ...
    EXPECT_NEAR (mainGainDb (*plugin, 0.0f), 0.0f, 0.01f);

    // ... and a full-scale side-chain pushes it down. The detector's 5 ms RMS
    // of a full-scale 1 kHz sine is 1/sqrt 2, -3.0103 dB: at 48 kHz its 240
    // samples hold exactly five periods, and the 20 Hz high-pass and the
    // 20 kHz low-pass change 1 kHz by less than a millionth of a dB. That is
    // 16.9897 dB over the -20 dB threshold, beyond the half knee of 3 dB, so
    // the gain is (1/3 - 1) x 16.9897 = -11.3265 dB, which the smoothing has
    // long reached after five seconds; the main signal is scaled by it.
    const auto overshootDb = 20.0f * std::log10 (std::sqrt (0.5f)) - (-20.0f);
    EXPECT_NEAR (mainGainDb (*plugin, 1.0f), (1.0f / 3.0f - 1.0f) * overshootDb, 0.01f);

    // With the side-chain switched off the detector listens to the main input again.
    HostHarness::setParameterText (*plugin, "sidechain", "Off");
    EXPECT_NEAR (mainGainDb (*plugin, 1.0f), 0.0f, 0.01f);
}

TEST_F (HostedPlugin, BypassReturnsTheInputExactly)
{
    for (const auto hostBypass : { false, true })
    {
        SCOPED_TRACE (hostBypass ? "host bypass" : "internal_bypass");
        auto& bypass = hostBypass ? *plugin->getBypassParameter() : parameter ("internal_bypass");
        bypass.setValueNotifyingHost (1.0f);

        juce::MidiBuffer midi;
        juce::Random random (5);
        for (int block = 0; block < 20; ++block)
        {
            auto buffer = makeBlock (block, 1.0f, 1.0f);
            for (int i = 0; i < blockSize; i += 3)
                buffer.setSample (i % 2, i, random.nextFloat() * 2.0f - 1.0f);
            const auto input = buffer;

            plugin->processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (
                    std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * blockSize), 0)
                    << "block " << block << " channel " << ch;
        }

        bypass.setValueNotifyingHost (0.0f);
    }
}
