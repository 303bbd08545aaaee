// KestraneBenchmarks: the processor's processBlock called directly, as a host
// would, with stereo main and stereo side-chain in one four-channel buffer.

#include "BenchmarkPlayHead.h"
#include "BenchmarkReport.h"
#include "BenchmarkSignal.h"

#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace
{
// One compressor mode to measure. The name becomes part of the benchmark's name, and the index is
// the plain value that configure() gives to the digitalOpto parameter.
struct Character
{
    const char* name;
    float choiceIndex;
};

constexpr Character characters[]{ { "Digital", 0.0f }, { "Opto", 1.0f } };
constexpr double sampleRates[]{ 44100.0, 48000.0, 96000.0 };
constexpr int blockSizes[]{ 32, 128, 512, 2048 };

// One second of audio before timing, so filters and detector have settled.
constexpr double warmUpSeconds = 1.0;

// Builds the signal for a rate on first request and returns the stored one afterwards. A std::map
// never moves its elements, so references handed out earlier stay valid when another rate is
// added.
const juce::AudioBuffer<float>& signalAt (double sampleRate)
{
    static std::map<double, juce::AudioBuffer<float>> signals;
    auto [it, inserted] = signals.try_emplace (sampleRate);
    if (inserted)
        it->second = BenchmarkSignal::make (sampleRate);
    return it->second;
}

// Takes the value in the parameter's own units, such as -20 for the threshold, and converts it
// because setValueNotifyingHost() expects 0 to 1. The ID must exist in the parameter tree, since
// the pointer is used unchecked.
void setPlainValue (KestraneAudioProcessor& processor, Params::ID id, float value)
{
    auto* parameter = processor.apvts.getParameter (Params::idOf (id));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Compresses around -20 dB at 3:1, listening to the external side-chain.
void configure (KestraneAudioProcessor& processor, const Character& character)
{
    setPlainValue (processor, Params::ID::threshold, -20.0f);
    setPlainValue (processor, Params::ID::ratio, 3.0f);
    setPlainValue (processor, Params::ID::makeupGain, 0.0f);
    setPlainValue (processor, Params::ID::sidechain, 1.0f);
    setPlainValue (processor, Params::ID::digitalOpto, character.choiceIndex);
}

// Takes every display sample as an open editor does, so each block writes
// its display samples in full instead of finding the FIFO full.
void drainDisplay (KestraneAudioProcessor& processor) noexcept
{
    // Nothing is copied out: the read position just moves past the ready samples. The counter must
    // drop by the same number, so with 5 samples ready both give up 5 and stay in step.
    const auto ready = processor.waveformFifo.getNumReady();
    processor.waveformFifo.finishedRead (ready);
    processor.pendingDisplaySamples.fetch_sub (ready);
}

// Gives, for example, "processBlock/Digital/48000Hz/512". printSummary() looks results up by this
// name, so both registration and lookup must build it here. The cast keeps std::to_string from
// printing decimals.
std::string processBlockName (const Character& character, double sampleRate, int blockSize)
{
    return "processBlock/" + std::string (character.name) + "/" + std::to_string (static_cast<int> (sampleRate)) + "Hz/"
           + std::to_string (blockSize);
}

void processBlock (benchmark::State& state, const Character& character, double sampleRate, int blockSize)
{
    KestraneAudioProcessor processor;
    configure (processor, character);
    // The side-chain bus has to be on before prepareToPlay(), so that the processor prepares for
    // the channel count it will be given.
    processor.enableAllBuses();
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto numChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    if (numChannels != BenchmarkSignal::numChannels)
    {
        state.SkipWithError ("the processor's default layout is not stereo main with stereo side-chain");
        return;
    }

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    BenchmarkSignal::Player player (signalAt (sampleRate));
    BenchmarkPlayHead playHead (sampleRate);
    processor.setPlayHead (&playHead);

    const auto processNextBlock = [&]
    {
        // Processing overwrites the buffer in place, so the input is refilled for each block. The
        // play head advances only afterwards, which lets the processor see the position where the
        // block starts. Filling and draining are part of the measured time.
        player.fill (buffer);
        processor.processBlock (buffer, midi);
        playHead.advance (blockSize);
        drainDisplay (processor);
    };

    // Rounds up to whole blocks: 44100 frames in blocks of 512 take 87 passes, or 44544 frames.
    for (int done = 0; done < static_cast<int> (warmUpSeconds * sampleRate); done += blockSize)
        processNextBlock();

    for (auto _ : state)
    {
        processNextBlock();
        // Together these make the compiler treat the output samples as used, so the work producing
        // them can't be dropped.
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
        benchmark::ClobberMemory();
    }

    // The play head is declared after the processor and so is destroyed first; the processor must
    // not keep a pointer to it.
    processor.setPlayHead (nullptr);

    BenchmarkReport::addRealTimeCounters (state, sampleRate, blockSize);
}

// Each iteration also times the destructor, as the pointer goes out of scope at the end of the
// loop body.
void constructAndDestruct (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto processor = std::make_unique<KestraneAudioProcessor>();
        benchmark::DoNotOptimize (processor.get());
    }
}

void registerBenchmarks()
{
    // Registers 2 x 3 x 4 = 24 benchmarks. The lambdas run only later, so rate and block size are
    // captured by value, while the character can be a reference because its array has static
    // storage.
    for (const auto& character : characters)
        for (const auto sampleRate : sampleRates)
            for (const auto blockSize : blockSizes)
                benchmark::RegisterBenchmark (processBlockName (character, sampleRate, blockSize).c_str(),
                                              [&character, sampleRate, blockSize] (benchmark::State& state)
                                              { processBlock (state, character, sampleRate, blockSize); })
                    ->Unit (benchmark::kMicrosecond);

    // Wall-clock time: what a host waits for when it creates and releases an instance.
    benchmark::RegisterBenchmark ("constructAndDestruct", constructAndDestruct)
        ->Unit (benchmark::kMicrosecond)
        ->UseRealTime();
}

void printSummary (const BenchmarkReport::Collector& collector)
{
    std::printf ("\nAt 48000 Hz with 512-sample blocks:\n");

    // A benchmark excluded by a command-line filter has no result and gets no row.
    for (const auto& character : characters)
        if (const auto result = collector.find (processBlockName (character, 48000.0, 512)))
            std::printf ("  %-8s real-time factor %10.1f   %8.2f ns per frame\n", character.name,
                         result->realTimeFactor, result->nsPerFrame);
}
} // namespace

int main (int argc, char** argv)
{
    // The processor's parameter tree expects a message thread: this one.
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    // Initialize() has removed the flags it knows from argv, so whatever remains is a mistake and
    // ends the run.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    registerBenchmarks();

    BenchmarkReport::Collector collector;
    benchmark::RunSpecifiedBenchmarks (&collector);
    benchmark::Shutdown();

    printSummary (collector);
    return 0;
}
