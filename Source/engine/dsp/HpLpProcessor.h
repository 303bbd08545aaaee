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

    /** One sample of up to four channels, one per lane of a vector register
        (SSE on x86-64, NEON on arm64). Each lane goes through exactly the
        operations a scalar filter would apply to it.
    */
    using Frame = float __attribute__ ((vector_size (4 * sizeof (float))));
    static constexpr size_t frameLanes = 4;

    /** The filters of up to four channels, for a loop that runs them sample
        by sample between other work. The coefficients and memories are
        copies, which stores to the signal cannot overwrite, so they stay in
        registers; finish() writes the memories back. A block's samples must
        all go through one instance, from its construction to finish().
    */
    class Channels
    {
    public:
        /** Copies the coefficients and the memories of count channels from the first one on. */
        Channels (const HpLpProcessor& owner, size_t first, size_t count) noexcept;

        /** One sample of every channel, lane by lane: the high-pass, then the low-pass. */
        forcedinline Frame process (Frame input) noexcept
        {
            // The transposed direct form II of juce::dsp::IIR::Filter, operation for operation.
            const Frame highPassed = (input * hb0) + highPass1;
            highPass1 = (input * hb1) - (highPassed * ha1) + highPass2;
            highPass2 = (input * hb2) - (highPassed * ha2);

            const Frame lowPassed = (highPassed * lb0) + lowPass1;
            lowPass1 = (highPassed * lb1) - (lowPassed * la1) + lowPass2;
            lowPass2 = (highPassed * lb2) - (lowPassed * la2);

            return lowPassed;
        }

        /** True once a memory is infinite or not a number: from there on every output would be. */
        bool hasOverflowed() const noexcept;

        /** Restarts every channel's filters from silence. */
        void reset() noexcept { highPass1 = highPass2 = lowPass1 = lowPass2 = Frame{}; }

        /** Ends the block: memories near zero snap to it, as the JUCE filter's
            do at the end of every block, and the memories go back to the owner.
        */
        void finish (HpLpProcessor& owner) const noexcept;

    private:
        Frame hb0, hb1, hb2, ha1, ha2, lb0, lb1, lb2, la1, la2;
        Frame highPass1{}, highPass2{}, lowPass1{}, lowPass2{};
        size_t first, count;
    };

private:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    // The two memories of a high-pass and of a low-pass, for one channel.
    struct ChannelMemories
    {
        float highPass1 = 0.0f, highPass2 = 0.0f, lowPass1 = 0.0f, lowPass2 = 0.0f;
    };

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
