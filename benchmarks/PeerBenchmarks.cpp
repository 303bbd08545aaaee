// KestranePeerBenchmarks: Kestrane beside the side-chain compressors a Linux
// user would pick instead, every one loaded through JUCE's plug-in hosting and
// fed the same buffers at the same sample rate and block size.

#include "BenchmarkPlayHead.h"
#include "BenchmarkReport.h"
#include "BenchmarkSignal.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** A parameter, found by its name in the hosted plug-in's list, and the text to set it to. */
struct Setting
{
    const char* parameterName;
    const char* text;
};

/** One plug-in under test and how to make it compress comparably:
    threshold -20 dB, ratio 3, knee 6 dB wide, 15 ms attack, 200 ms release,
    no make-up gain, RMS detection where offered, external side-chain.
*/
struct Contender
{
    std::string name;
    bool isKestrane;
    std::string formatName;
    std::string fileOrIdentifier;
    std::vector<Setting> settings;
};

std::vector<Contender> contenders()
{
    // The paths are where Debian's packages install these plug-ins
    // (lsp-plugins-lv2, calf-plugins, zam-plugins).
    return {
        { "LSP Sidechain Compressor Stereo",
          false,
          "LV2",
          "http://lsp-plug.in/plugins/lv2/sc_compressor_stereo",
          { { "Sidechain type", "External" },
            { "Sidechain mode", "RMS" },
            { "Sidechain source", "Max" },
            { "Sidechain reactivity", "5" },
            { "Attack threshold", "0.1" }, // linear gain: -20 dB
            { "Ratio", "3" },
            { "Knee", "0.70795" }, // linear gain: the knee spans 3 dB either side
            { "Attack time", "15" },
            { "Release time", "200" },
            { "Makeup gain", "1" } } },
        { "Calf Sidechain Compressor",
          false,
          "LV2",
          "http://calf.sourceforge.net/plugins/SidechainCompressor",
          { { "S/C Route", "1" },
            { "Detection", "RMS" },
            { "Stereo Link", "Maximum" },
            { "Threshold", "0.1" }, // linear gain: -20 dB
            { "Ratio", "3" },
            { "Knee", "1.99526" }, // linear: 6 dB
            { "Attack", "15" },
            { "Release", "200" },
            { "Makeup Gain", "1" } } },
        // Hosted through JUCE, the VST3 build's mono side-chain input stays silent
        // (its detector then hears nothing), so it detects on the main input and
        // does the same compression work; the LV2 build of the same plug-in
        // receives the side-chain and shows the external path.
        { "ZamCompX2",
          false,
          "VST3",
          "/usr/lib/vst3/ZamCompX2.vst3",
          { { "Sidechain", "0" },
            { "Threshold", "-20" },
            { "Ratio", "3" },
            { "Knee", "6" },
            { "Attack", "15" },
            { "Release", "200" },
            { "Makeup", "0" } } },
        { "ZamCompX2 (LV2)",
          false,
          "LV2",
          "urn:zamaudio:ZamCompX2",
          { { "Sidechain", "1" },
            { "Threshold", "-20" },
            { "Ratio", "3" },
            { "Knee", "6" },
            { "Attack", "15" },
            { "Release", "200" },
            { "Makeup", "0" } } },
        { "Kestrane Digital",
          true,
          "VST3",
          KESTRANE_VST3_BUNDLE,
          { { "Sidechain", "On" },
            { "Digital/Opto", "Digital" },
            { "Threshold", "-20" },
            { "Ratio", "3" },
            { "Knee", "6" },
            { "Attack", "0.015" }, // seconds
            { "Release", "0.2" },
            { "Makeup", "0" } } },
        { "Kestrane Opto",
          true,
          "VST3",
          KESTRANE_VST3_BUNDLE,
          { { "Sidechain", "On" },
            { "Digital/Opto", "Opto" },
            { "Threshold", "-20" },
            { "Ratio", "3" },
            { "Knee", "6" },
            { "Makeup", "0" } } },
    };
}

/** A contender loaded, configured and prepared, with its buffers. */
struct Loaded
{
    Contender contender;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::unique_ptr<BenchmarkSignal::Player> player;
    BenchmarkPlayHead playHead{ sampleRate };

    /** Feeds the next block of the signal through the plug-in. */
    void processNextBlock()
    {
        player->fill (buffer);
        instance->processBlock (buffer, midi);
        playHead.advance (buffer.getNumSamples());
    }
};

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (256).trim().equalsIgnoreCase (name))
            return parameter;

    return nullptr;
}

void applySettings (juce::AudioPluginInstance& instance, const Contender& contender)
{
    for (const auto& setting : contender.settings)
    {
        auto* parameter = findParameter (instance, setting.parameterName);
        if (parameter == nullptr)
        {
            std::printf ("    %-22s NOT FOUND\n", setting.parameterName);
            continue;
        }

        const auto normalised = parameter->getValueForText (setting.text);
        parameter->setValueNotifyingHost (normalised);

        auto shown = parameter->getText (normalised, 256).trim();
        if (const auto label = parameter->getLabel().trim(); ! shown.endsWith (label))
            shown << " " << label;

        std::printf ("    %-22s %-10s -> normalised %.6f, plug-in shows \"%s\"\n", setting.parameterName, setting.text,
                     static_cast<double> (normalised), shown.toRawUTF8());
    }
}

// Ratio of output to input level over the main channels, in dB, across the given time.
double levelChangeDb (Loaded& loaded, double seconds, bool silentSidechain)
{
    double inputEnergy = 0.0, outputEnergy = 0.0;
    const auto blocks = static_cast<int> (seconds * sampleRate / blockSize);

    for (int b = 0; b < blocks; ++b)
    {
        if (silentSidechain)
            loaded.player->fillWithSilentSidechain (loaded.buffer);
        else
            loaded.player->fill (loaded.buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                inputEnergy += juce::square (static_cast<double> (loaded.buffer.getSample (ch, i)));

        loaded.instance->processBlock (loaded.buffer, loaded.midi);
        loaded.playHead.advance (blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                outputEnergy += juce::square (static_cast<double> (loaded.buffer.getSample (ch, i)));
    }

    return 10.0 * std::log10 ((outputEnergy + 1.0e-30) / (inputEnergy + 1.0e-30));
}

std::unique_ptr<Loaded> load (juce::AudioPluginFormatManager& formats, const Contender& contender,
                              const juce::AudioBuffer<float>& signal)
{
    std::printf ("\n%s (%s: %s)\n", contender.name.c_str(), contender.formatName.c_str(),
                 contender.fileOrIdentifier.c_str());

    juce::AudioPluginFormat* format = nullptr;
    for (auto* f : formats.getFormats())
        if (f->getName() == juce::String (contender.formatName))
            format = f;

    juce::OwnedArray<juce::PluginDescription> descriptions;
    if (format != nullptr)
        format->findAllTypesForFile (descriptions, contender.fileOrIdentifier);

    if (descriptions.isEmpty())
    {
        std::printf ("    not found: skipped\n");
        return nullptr;
    }

    juce::String error;
    auto instance = formats.createPluginInstance (*descriptions[0], sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        std::printf ("    could not be loaded (%s): skipped\n", error.toRawUTF8());
        return nullptr;
    }

    auto loaded = std::make_unique<Loaded>();
    loaded->contender = contender;
    loaded->instance = std::move (instance);
    auto& plugin = *loaded->instance;

    plugin.setPlayHead (&loaded->playHead);
    plugin.enableAllBuses();
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);

    std::printf ("    %s %s, buses:", plugin.getName().toRawUTF8(), descriptions[0]->version.toRawUTF8());
    for (const auto isInput : { true, false })
        for (int i = 0; i < plugin.getBusCount (isInput); ++i)
            if (const auto* bus = plugin.getBus (isInput, i))
                std::printf (" %s \"%s\" %s%s;", isInput ? "in" : "out", bus->getName().toRawUTF8(),
                             bus->getCurrentLayout().getDescription().toRawUTF8(), bus->isEnabled() ? "" : " (off)");
    std::printf ("\n");

    if (plugin.getTotalNumInputChannels() != BenchmarkSignal::numChannels || plugin.getTotalNumOutputChannels() != 2)
        std::printf ("    WARNING: %d input and %d output channels, not stereo main + stereo side-chain\n",
                     plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());

    applySettings (plugin, contender);

    const auto numChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    loaded->buffer.setSize (numChannels, blockSize);
    loaded->player = std::make_unique<BenchmarkSignal::Player> (signal);

    // Both checks also let the settings reach the processor before timing starts.
    const juce::ScopedNoDenormals noDenormals;
    const auto silentChange = levelChangeDb (*loaded, 2.0, true);
    const auto signalChange = levelChangeDb (*loaded, 4.0, false);
    std::printf ("    level change: %.2f dB with a silent side-chain, %.2f dB with the side-chain signal\n",
                 silentChange, signalChange);

    return loaded;
}

void processHosted (benchmark::State& state, Loaded& loaded)
{
    // As on a host's audio thread, denormal numbers are flushed to zero for every plug-in.
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        loaded.processNextBlock();
        benchmark::DoNotOptimize (loaded.buffer.getWritePointer (0));
        benchmark::ClobberMemory();
    }

    BenchmarkReport::addRealTimeCounters (state, sampleRate, blockSize);
}

std::string benchmarkName (const Contender& contender) { return "hosted/" + contender.name; }

void printSummary (const BenchmarkReport::Collector& collector, const std::vector<std::unique_ptr<Loaded>>& loaded)
{
    struct Row
    {
        std::string name;
        bool isKestrane;
        double rtf;
    };

    std::vector<Row> rows;
    for (const auto& l : loaded)
        if (const auto result = collector.find (benchmarkName (l->contender)))
            rows.push_back ({ l->contender.name, l->contender.isKestrane, result->realTimeFactor });

    std::printf ("\nReal-time factor at %.0f Hz, %d-sample blocks (seconds of audio per CPU second):\n", sampleRate,
                 blockSize);
    for (const auto& row : rows)
        std::printf ("  %-34s %10.1f\n", row.name.c_str(), row.rtf);

    double fastestPeer = 0.0;
    std::string fastestPeerName;
    for (const auto& peer : rows)
        if (! peer.isKestrane && peer.rtf > fastestPeer)
        {
            fastestPeer = peer.rtf;
            fastestPeerName = peer.name;
        }

    if (fastestPeer <= 0.0)
        return;

    std::printf ("\nKestrane's real-time factor relative to each peer:\n");
    for (const auto& own : rows)
        if (own.isKestrane)
            for (const auto& peer : rows)
                if (! peer.isKestrane)
                    std::printf ("  %-18s / %-34s %6.2fx\n", own.name.c_str(), peer.name.c_str(), own.rtf / peer.rtf);

    // Targets: Digital at least 1.5 times the fastest peer, Opto at least as fast.
    std::printf ("\nTargets against the fastest peer (%s):\n", fastestPeerName.c_str());
    for (const auto& own : rows)
        if (own.isKestrane)
        {
            const auto wanted = own.name.find ("Opto") != std::string::npos ? 1.0 : 1.5;
            const auto ratio = own.rtf / fastestPeer;
            std::printf ("  %-18s %6.2fx, target %.1fx: %s\n", own.name.c_str(), ratio, wanted,
                         ratio >= wanted ? "met" : "MISSED");
        }
}
} // namespace

int main (int argc, char** argv)
{
    // Plug-ins are created on the message thread: this one.
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::LV2PluginFormat());

    const auto signal = BenchmarkSignal::make (sampleRate);

    std::printf ("Loading and setting up the plug-ins:\n");
    std::vector<std::unique_ptr<Loaded>> loaded;
    for (const auto& contender : contenders())
        if (auto l = load (formats, contender, signal))
            loaded.push_back (std::move (l));

    std::printf ("\n");
    for (auto& l : loaded)
    {
        auto* target = l.get();
        benchmark::RegisterBenchmark (benchmarkName (l->contender).c_str(),
                                      [target] (benchmark::State& state) { processHosted (state, *target); })
            ->Unit (benchmark::kMicrosecond)
            ->MeasureProcessCPUTime();
    }

    BenchmarkReport::Collector collector;
    benchmark::RunSpecifiedBenchmarks (&collector);
    benchmark::Shutdown();

    printSummary (collector, loaded);

    // Plug-ins go before the formats that loaded them.
    for (auto& l : loaded)
    {
        l->instance->releaseResources();
        l->instance->setPlayHead (nullptr);
    }
    loaded.clear();
    return 0;
}
