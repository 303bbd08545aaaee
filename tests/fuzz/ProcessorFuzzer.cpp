// Fuzz target: the processor as a host drives it, with arbitrary bus layouts
// (those it accepts), sample rates, block sizes up to the prepared maximum,
// parameter values, transport positions and sample data (NaN, infinities,
// denormals and huge values included).
//
// Invariants, beyond "no crash and no sanitizer report":
// - the layout rule: a layout is accepted exactly when the main input and
//   output carry the same, non-empty channel set;
// - a block whose input is finite everywhere gives finite output everywhere;
// - a bypassed block (the host's bypass or "internal_bypass") returns its
//   input channels bit for bit;
// - a processed block's output never exceeds the dry input times the make-up
//   gain (the bound is stated at checkWithinMakeup), and every channel but the
//   first one or two main channels is silent;
// - processing a block allocates and frees nothing on the audio thread;
// - a block touches no sample past its own length.

#include "AllocationCounter.h"
#include "FuzzSupport.h"
#include "ProcessorSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace KestraneFuzz;

namespace
{
constexpr int maximumBlockSize = 8192;
constexpr int maximumOperations = 200;
constexpr float sentinel = 1234.5f;

const float specialValues[] = { 0.0f,
                                -0.0f,
                                1.0f,
                                -1.0f,
                                0.5f,
                                1.0e-30f,
                                1.0e-40f,  // denormal
                                -1.0e-42f, // denormal
                                std::numeric_limits<float>::min(),
                                std::numeric_limits<float>::denorm_min(),
                                std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::lowest(),
                                1.0e10f,
                                -1.0e20f,
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN() };

const double sampleRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 22050.0, 8000.0, 384000.0 };
// 0 too: a host may prepare for empty blocks only.
const int blockSizes[] = { 1, 2, 3, 16, 32, 64, 128, 256, 441, 480, 512, 1024, 2048, 4096, maximumBlockSize, 0 };

juce::AudioChannelSet mainSet (std::uint8_t choice)
{
    switch (choice % 7)
    {
        case 0:
            return juce::AudioChannelSet::stereo();
        case 1:
            return juce::AudioChannelSet::mono();
        case 2:
            return juce::AudioChannelSet::createLCR();
        case 3:
            return juce::AudioChannelSet::quadraphonic();
        case 4:
            return juce::AudioChannelSet::create5point1();
        case 5:
            return juce::AudioChannelSet::create7point1();
        default:
            return juce::AudioChannelSet::disabled();
    }
}

juce::AudioChannelSet sidechainSet (std::uint8_t choice)
{
    switch (choice % 4)
    {
        case 0:
            return juce::AudioChannelSet::stereo();
        case 1:
            return juce::AudioChannelSet::mono();
        case 2:
            return juce::AudioChannelSet::disabled();
        default:
            return juce::AudioChannelSet::createLCR();
    }
}

// A host transport whose every field comes from the fuzz input.
class FuzzedPlayHead final : public juce::AudioPlayHead
{
public:
    void update (InputReader& input)
    {
        const auto flags = input.byte();
        position = juce::AudioPlayHead::PositionInfo();
        if ((flags & 1) == 0)
        {
            hasPosition = false;
            return;
        }

        hasPosition = true;
        if ((flags & 2) != 0)
            position.setPpqPosition (static_cast<double> (input.rawFloat()));
        if ((flags & 4) != 0)
            position.setBpm (static_cast<double> (input.rawFloat()));
        if ((flags & 8) != 0)
            position.setTimeSignature (
                juce::AudioPlayHead::TimeSignature{ static_cast<int> (static_cast<std::int8_t> (input.byte())),
                                                    static_cast<int> (static_cast<std::int8_t> (input.byte())) });
        position.setIsPlaying ((flags & 16) != 0);
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        return position;
    }

private:
    bool hasPosition = false;
    PositionInfo position;
};

// One channel of a block, from a short recipe in the input.
void fillChannel (float* samples, int n, InputReader& input)
{
    const auto recipe = input.byte() % 8;

    switch (recipe)
    {
        case 0: // silence
            std::fill (samples, samples + n, 0.0f);
            break;

        case 1: // a constant, special or arbitrary
        {
            const auto value = (input.byte() & 1) != 0 ? input.pick (specialValues) : input.rawFloat();
            std::fill (samples, samples + n, value);
            break;
        }

        case 2: // a sine of arbitrary amplitude
        case 3:
        {
            const auto amplitude = (input.byte() & 1) != 0 ? input.pick (specialValues) : input.rawFloat();
            const auto step = 0.001f + static_cast<float> (input.byte()) * 0.01f;
            for (int i = 0; i < n; ++i)
                samples[i] = amplitude * std::sin (step * static_cast<float> (i));
            break;
        }

        case 4: // noise from a seeded generator
        {
            auto state = input.word() | 1u;
            const auto amplitude = input.pick (specialValues);
            for (int i = 0; i < n; ++i)
            {
                state = state * 1664525u + 1013904223u;
                samples[i] = amplitude * (static_cast<float> (state >> 8) / 8388608.0f - 1.0f);
            }
            break;
        }

        case 5: // the input's own bytes as samples, repeated
        {
            const auto count = 1 + input.byte() % 32;
            float pattern[32];
            for (int i = 0; i < count; ++i)
                pattern[i] = input.rawFloat();
            for (int i = 0; i < n; ++i)
                samples[i] = pattern[i % count];
            break;
        }

        case 6: // quiet signal around the denormal range
            for (int i = 0; i < n; ++i)
                samples[i] = ((i & 1) != 0 ? 1.0e-39f : -3.0e-41f) * static_cast<float> (i % 7);
            break;

        default: // a sine with special values dropped in
        {
            for (int i = 0; i < n; ++i)
                samples[i] = 0.7f * std::sin (0.05f * static_cast<float> (i));
            const auto drops = input.byte() % 8;
            for (int d = 0; d < drops && n > 0; ++d)
                samples[input.upTo (n - 1)] = input.pick (specialValues);
            break;
        }
    }
}

bool allFinite (const juce::AudioBuffer<float>& buffer, int channels, int n)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

class Session
{
public:
    explicit Session (InputReader& in)
        : input (in)
    {
        processor.setPlayHead (&playHead);
        chooseLayout();
        prepare();
    }

    ~Session() { processor.releaseResources(); }

    void run()
    {
        for (int op = 0; op < maximumOperations && ! input.isExhausted(); ++op)
        {
            switch (input.byte() % 8)
            {
                case 0:
                case 1:
                case 2:
                case 3:
                    processBlock (false);
                    break;
                case 4:
                    setParameter();
                    break;
                case 5:
                    processBlock (true);
                    break;
                case 6:
                    playHead.update (input);
                    break;
                default:
                    prepare();
                    break;
            }
        }
    }

private:
    void chooseLayout()
    {
        const auto in = mainSet (input.byte());
        const auto out = (input.byte() & 3) != 0 ? in : mainSet (input.byte());
        const auto side = sidechainSet (input.byte());

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.inputBuses.add (side);
        layout.outputBuses.add (out);

        const bool mustAccept = in == out && ! in.isDisabled();
        KESTRANE_FUZZ_CHECK (processor.checkBusesLayoutSupported (layout) == mustAccept,
                             "a layout is accepted exactly when main input and output match and are not empty");

        // A refused layout leaves the processor in its default stereo layout.
        if (mustAccept)
            KESTRANE_FUZZ_CHECK (processor.setBusesLayout (layout), "an accepted layout can be set");
    }

    void prepare()
    {
        const auto sampleRate = input.pick (sampleRates);
        maxBlock = (input.byte() & 1) != 0 ? input.pick (blockSizes) : 1 + input.upTo (maximumBlockSize - 1);

        channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        hostBuffer.setSize (channels, maxBlock);

        processor.releaseResources();
        processor.setRateAndBufferSizeDetails (sampleRate, maxBlock);
        processor.prepareToPlay (sampleRate, maxBlock);
    }

    void setParameter()
    {
        const auto id = static_cast<Params::ID> (input.byte() % Params::numParameters);
        float normalised = 0.0f;
        switch (input.byte() % 4)
        {
            case 0:
                normalised = 0.0f;
                break;
            case 1:
                normalised = 1.0f;
                break;
            case 2:
                normalised = static_cast<float> (input.word() & 0xffff) / 65535.0f;
                break;
            default:
                // Out-of-range values too; the framework clamps them. Hosts send
                // numbers, so NaN is left out.
                normalised = input.rawFloat();
                if (std::isnan (normalised))
                    normalised = 0.5f;
                break;
        }
        parameterFor (processor, id).setValueNotifyingHost (normalised);
    }

    void processBlock (bool hostBypass)
    {
        const auto n = (input.byte() & 3) == 0 ? maxBlock : input.upTo (maxBlock);

        for (int c = 0; c < channels; ++c)
        {
            auto* samples = hostBuffer.getWritePointer (c);
            fillChannel (samples, n, input);
            std::fill (samples + n, samples + maxBlock, sentinel);
        }

        const bool inputFinite = allFinite (hostBuffer, channels, n);
        const auto largestInput = hostBuffer.getMagnitude (0, n);
        const auto inputCopy = hostBuffer;
        const auto bypassed = hostBypass || static_cast<int> (rawValue (Params::ID::internalBypass)) == 1;
        const auto delta = rawValue (Params::ID::delta) > 0.5f;
        const auto makeupTarget = std::pow (10.0, 0.05 * static_cast<double> (rawValue (Params::ID::makeupGain)));
        juce::AudioBuffer<float> block (hostBuffer.getArrayOfWritePointers(), channels, n);
        juce::MidiBuffer midi;

        std::int64_t allocations = 0;
        {
            AllocationCounter::ScopedCount count;
            if (hostBypass)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
            allocations = count.operations();
        }

        if (allocations != 0)
        {
            describe (n, largestInput);
            fail ("processing a block allocates and frees nothing on the audio thread", __FILE__, __LINE__);
        }

        if (inputFinite && ! allFinite (hostBuffer, channels, n))
        {
            describe (n, largestInput);
            fail ("finite input gives finite output", __FILE__, __LINE__);
        }

        for (int c = 0; c < channels; ++c)
            for (int i = n; i < maxBlock; ++i)
                KESTRANE_FUZZ_CHECK (hostBuffer.getSample (c, i) == sentinel, "a block writes nothing past its end");

        if (bypassed)
        {
            checkBypassed (inputCopy, n);
            return;
        }

        checkWithinMakeup (inputCopy, n, delta ? 1.0 : std::max (previousMakeup, makeupTarget));

        // The ramp of a non-delta block ends at its target, an empty block's too.
        if (! delta)
            previousMakeup = makeupTarget;
    }

    float rawValue (Params::ID id) const { return processor.apvts.getRawParameterValue (Params::idOf (id))->load(); }

    // A bypassed block (the host's bypass or "internal_bypass") returns every
    // input channel bit for bit, NaNs included, and silences only the output
    // channels that have no input.
    void checkBypassed (const juce::AudioBuffer<float>& in, int n) const
    {
        const auto inputs = std::min (channels, processor.getTotalNumInputChannels());
        const auto outputs = std::min (channels, processor.getTotalNumOutputChannels());

        for (int c = 0; c < inputs; ++c)
            KESTRANE_FUZZ_CHECK (std::memcmp (hostBuffer.getReadPointer (c), in.getReadPointer (c),
                                              sizeof (float) * static_cast<size_t> (n))
                                     == 0,
                                 "a bypassed block returns its input channels bit for bit");
        for (int c = inputs; c < outputs; ++c)
            for (int i = 0; i < n; ++i)
                KESTRANE_FUZZ_CHECK (hostBuffer.getSample (c, i) == 0.0f,
                                     "a bypassed block silences the output channels without an input");
    }

    // The output of a processed block: the first one or two main channels are
    // the dry input (non-finite samples taken as silence) times a gain of at
    // most 1 and the make-up gain; every other channel is silent.
    //
    // The bound is |out| <= |dry| x gain x (1 + 2^-20), with gain the larger
    // of the make-up gains the block ramps between (10^(dB / 20), worked out
    // in double precision) and 1 in delta mode, where no make-up applies and
    // |compressed - dry| = |dry| (1 - g) <= |dry|. It holds exactly as far as
    // the rounding goes: the compressor's gain never exceeds 1, so rounding
    // the compressed sample never makes it larger than the dry one; each
    // sample's ramp gain, previous + i x step with i < n, rounds to no more
    // than the larger end; and the processor's make-up gain, powf of the
    // rounded 0.05 x dB, lies within a few units in the last place of the
    // exact one, which the factor 1 + 2^-20 (sixteen of them) covers along
    // with the final product's rounding.
    void checkWithinMakeup (const juce::AudioBuffer<float>& in, int n, double gain) const
    {
        const auto mainChannels = processor.getMainBusNumInputChannels();
        const auto written = std::min ({ mainChannels, 2, channels });
        const auto limit = gain * (1.0 + std::ldexp (1.0, -20));

        for (int c = 0; c < channels; ++c)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto out = static_cast<double> (hostBuffer.getSample (c, i));
                if (c >= written)
                {
                    KESTRANE_FUZZ_CHECK (out == 0.0, "a processed block silences every channel it does not write");
                    continue;
                }

                const auto x = in.getSample (c, i);
                const auto dry = std::isfinite (x) ? std::abs (static_cast<double> (x)) : 0.0;
                if (std::abs (out) > dry * limit)
                {
                    std::fprintf (stderr, "channel %d sample %d: in %.9g, out %.9g, gain %.9g\n", c, i,
                                  static_cast<double> (x), out, gain);
                    fail ("a processed block's output never exceeds the dry input times the make-up gain", __FILE__,
                          __LINE__);
                }
            }
        }
    }

    // What a failing block looked like, for the report.
    void describe (int n, float largestInput) const
    {
        std::fprintf (stderr, "%s in, %s out, %d channels, %.0f Hz, block %d of %d, largest input %g\n",
                      processor.getChannelLayoutOfBus (true, 0).getDescription().toRawUTF8(),
                      processor.getChannelLayoutOfBus (false, 0).getDescription().toRawUTF8(), channels,
                      processor.getSampleRate(), n, maxBlock, static_cast<double> (largestInput));
        for (const auto& [id, param] : Params::AllParameters)
            std::fprintf (stderr, "  %s = %.9g\n", param.id.getParamID().toRawUTF8(),
                          static_cast<double> (processor.apvts.getRawParameterValue (param.id.getParamID())->load()));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (hostBuffer.getSample (c, i)))
                {
                    std::fprintf (stderr, "  first non-finite output: channel %d, sample %d\n", c, i);
                    return;
                }
    }

    InputReader& input;
    FuzzedPlayHead playHead;
    // The linear make-up gain the last non-delta block ramped to: 1 at first.
    double previousMakeup = 1.0;
    KestraneAudioProcessor processor;
    juce::AudioBuffer<float> hostBuffer;
    int channels = 0;
    int maxBlock = 0;
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    InputReader input (data, size);
    Session session (input);
    session.run();
    return 0;
}
