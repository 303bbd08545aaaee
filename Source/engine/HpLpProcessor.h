#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/** Band-limits the compressor's detector signal: a second-order Butterworth
    high-pass at an adjustable frequency, then a second-order Butterworth
    low-pass. Both corner frequencies glide to new values over 20 ms, and the
    coefficients follow the glide once per block.

    Used only on the audio thread and during preparation.
*/
class HpLpProcessor
{
public:
    HpLpProcessor();

    /** Creates one filter per channel, clears their memories, computes the
        coefficients for the current frequencies and stops both glides.
    */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Sets the frequency the high-pass glides to, in Hz. */
    void setHighPassFrequency (float newFrequency) noexcept;

    /** Sets the frequency the low-pass glides to, in Hz (limited to half the sample rate). */
    void setLowPassFrequency (float newFrequency) noexcept;

    /** Moves both glides across a block of the given length and recomputes the
        coefficients of a filter whose frequency moved.
    */
    void advanceFrequencies (int numSamples) noexcept;

    /** High-pass, then low-pass, in place over every channel of the context. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Clears both filters' memories, keeping their coefficients. */
    void resetFilterMemories() noexcept;

    /** The frequency of the high-pass coefficients in use, in Hz. */
    float getHighPassFrequency() const noexcept { return highPassFrequency; }

    /** The low-pass frequency requested for the coefficients in use, in Hz, before the limit to half the sample rate.
     */
    float getLowPassFrequency() const noexcept { return lowPassFrequency; }

    /** The coefficients shared by the high-pass filters of all channels. */
    const juce::dsp::IIR::Coefficients<float>& getHighPassCoefficients() const noexcept
    {
        return *highPassCoefficients;
    }

    /** The coefficients shared by the low-pass filters of all channels. */
    const juce::dsp::IIR::Coefficients<float>& getLowPassCoefficients() const noexcept { return *lowPassCoefficients; }

private:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    // The two memories of a high-pass and of a low-pass, for one channel.
    struct ChannelMemories
    {
        float highPass1 = 0.0f, highPass2 = 0.0f, lowPass1 = 0.0f, lowPass2 = 0.0f;
    };

    template <size_t numChannels>
    void processChannels (const std::array<float*, numChannels>& channels, ChannelMemories* memories,
                          size_t numSamples) const noexcept;

    void updateHPFCoefficients() noexcept;
    void updateLPFCoefficients() noexcept;

    double sampleRate = 0.0;
    float highPassFrequency = 20.0f;
    float lowPassFrequency = 20000.0f;
    Smoother highPassSmoother;
    Smoother lowPassSmoother;
    Coefficients::Ptr highPassCoefficients;
    Coefficients::Ptr lowPassCoefficients;
    std::vector<ChannelMemories> memories;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HpLpProcessor)
};
