// KestraneDisplayBenchmarks: the waveform display's cost. Its 8 ms reader
// tick with the cache updates and a frame's vertex lists on the message
// thread, one OpenGL frame, and the whole editor's CPU use while the display
// scrolls. Run it under an X display; scripts/benchmark-display uses Xvfb with
// Mesa's software OpenGL.

#include "BenchmarkPlayHead.h"
#include "display/DisplayProbes.h"
#include "editor/DesignSpace.h"
#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// 8 ms of display samples, at 21050 per second.
constexpr int samplesPerTick = 168;

struct EditorSize
{
    const char* name;
    int width, height;
};

constexpr EditorSize editorSizes[]{ { "default", 1125, 622 }, { "largest", 3462, 1916 } };
constexpr const char* speedNames[]{ "4s", "8s", "16s" };

// The visualiser's size in design units, as the main panel's waveform display lays it out.
const juce::Rectangle<int> visualiserDesignBounds{ 1551, 504 };

/** User plus system CPU time of the whole process, in seconds. */
double processCpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return static_cast<double> (t.tv_sec) + t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

WaveformComponent* findDisplay (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* display = dynamic_cast<WaveformComponent*> (child))
            return display;
        if (auto* found = findDisplay (*child))
            return found;
    }
    return nullptr;
}

/** Display samples of a compressed noise-like signal, with gain reduction. */
std::vector<std::array<float, 3>> displaySamples (juce::Random& random)
{
    std::vector<std::array<float, 3>> samples (samplesPerTick);
    for (auto& s : samples)
    {
        const auto input = random.nextFloat() * 0.8f;
        const auto gain = 1.0f - 0.6f * input;
        s = { input, input * gain, gain };
    }
    return samples;
}

/** Fills every column with changing levels and gains, beats and bars, and
    shows the threshold marker: a busy picture, with the visualiser's own timer
    stopped so that only the benchmark changes it.
*/
void showBusyPicture (CompressionVisualiser& visualiser, int columns)
{
    CompressionVisualiserProbe probe (visualiser);
    probe.stopTimer();
    juce::Random random (2);
    probe.setColumns (columns, 0.0f, 0.0f, 1.0f);
    for (size_t i = 0; i < probe.inputLevels().size(); ++i)
    {
        probe.inputLevels()[i] = random.nextFloat() * 0.8f;
        probe.outputLevels()[i] = probe.inputLevels()[i] * 0.7f;
        probe.gains()[i] = 0.5f + random.nextFloat() * 0.5f;
        probe.beatMarks()[i] = i % 48 == 0;
        probe.barMarks()[i] = i % 192 == 0;
    }
    visualiser.setThresholdDecibels (-20.0f);
    visualiser.setThresholdHovered (true);
}

//==============================================================================
/** One reader tick with a full 8 ms of display data (the writer's copy into
    the hand-over included), in the editor at the given size and zoom speed.
*/
void readerTick (benchmark::State& state, EditorSize size, int speed)
{
    KestraneAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    processor.editorWidth = size.width;
    processor.editorHeight = size.height;
    KestraneAudioProcessorEditor editor (processor);

    auto* display = findDisplay (editor);
    WaveformComponentProbe probe (*display);
    probe.stopTimer();
    for (int click = 2; click > speed; --click)
        for (auto* child : display->getChildren())
            if (child->getName() == "+")
                dynamic_cast<juce::Button*> (child)->triggerClick();
    MessagePump::deliverPosted();

    juce::Random random (1);
    const auto samples = displaySamples (random);
    for (int tick = 0; tick < 500; ++tick) // the region's buffers grown, the caches filled
    {
        writeDisplaySamples (processor, samples);
        probe.tick();
    }

    int tick = 0;
    for (auto _ : state)
    {
        writeDisplaySamples (processor, samples);
        processor.beatCrossed = ++tick % 62 == 0; // 120 beats per minute
        probe.tick();
    }
}

/** The CPU side of one frame: the GL arrays and the vertex lists. */
void frameVertices (benchmark::State& state, EditorSize size)
{
    KestraneAudioProcessor processor;
    processor.editorWidth = size.width;
    processor.editorHeight = size.height;
    KestraneAudioProcessorEditor editor (processor);

    auto& visualiser = WaveformComponentProbe (*findDisplay (editor)).visualiser();
    showBusyPicture (visualiser, visualiser.getWidth());

    const auto scale = static_cast<float> (size.width) / static_cast<float> (DesignSpace::width);
    NoFrameTarget target;
    for (auto _ : state)
    {
        visualiser.drawFrame (target, static_cast<float> (visualiser.getWidth()),
                              static_cast<float> (visualiser.getHeight()), scale);
        benchmark::DoNotOptimize (target.vertices);
    }
}

//==============================================================================
/** A visualiser that counts its frames, at the size and rendering scale it has in the editor. */
class CountingVisualiser : public CompressionVisualiser
{
public:
    ~CountingVisualiser() override { CompressionVisualiserProbe (*this).context().detach(); }

    void renderOpenGL() override
    {
        CompressionVisualiser::renderOpenGL();
        juce::gl::glFinish(); // software rendering may defer its work until asked
        ++frames;
    }

    std::atomic<int> frames{ 0 };
};

/** One OpenGL frame, from its request until it is drawn: the CPU time of the
    whole process (the render thread and the software renderer's own threads).
*/
void renderFrame (benchmark::State& state, EditorSize size)
{
    const auto scale = static_cast<float> (size.width) / static_cast<float> (DesignSpace::width);
    juce::Component window;
    const auto pixels = visualiserDesignBounds.toFloat() * scale;
    window.setBounds (0, 0, static_cast<int> (pixels.getWidth()) + 1, static_cast<int> (pixels.getHeight()) + 1);
    CountingVisualiser visualiser;
    visualiser.setBounds (visualiserDesignBounds);
    visualiser.setTransform (juce::AffineTransform::scale (scale));
    window.addAndMakeVisible (visualiser);
    window.addToDesktop (0);
    window.setVisible (true);

    showBusyPicture (visualiser, visualiser.getWidth());

    const auto drawOne = [&]
    {
        const auto before = visualiser.frames.load();
        visualiser.requestFrame();
        return MessagePump::runUntil ([&] { return visualiser.frames.load() > before; }, 5000);
    };

    for (int i = 0; i < 10; ++i)
        if (! drawOne())
            return state.SkipWithError ("no OpenGL frame within 5 s");

    for (auto _ : state)
    {
        const auto cpuBefore = processCpuSeconds();
        drawOne();
        state.SetIterationTime (processCpuSeconds() - cpuBefore);
    }
    state.counters["pixels"] =
        static_cast<double> (static_cast<int> (pixels.getWidth()) * static_cast<int> (pixels.getHeight()));
}

//==============================================================================
/** The whole process's CPU time per second over 10 s of noise through the
    plug-in at the pace of real time, with a playing transport, and the
    editor open at its default size or closed.
*/
void processCpuPerSecond (benchmark::State& state, bool editorOpen)
{
    constexpr double seconds = 10.0;
    for (auto _ : state)
    {
        KestraneAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        BenchmarkPlayHead playHead (sampleRate);
        processor.setPlayHead (&playHead);

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        if (editorOpen)
        {
            editor.reset (processor.createEditor());
            editor->addToDesktop (0);
            editor->setVisible (true);
            MessagePump::runFor (500);
        }

        std::atomic<bool> finished{ false };
        const auto cpuBefore = processCpuSeconds();
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (4, blockSize);
                juce::MidiBuffer midi;
                juce::Random random (4);
                const auto blocks = static_cast<int> (seconds * sampleRate / blockSize);
                const auto start = std::chrono::steady_clock::now();
                const std::chrono::duration<double> blockTime (blockSize / sampleRate);
                for (int block = 0; block < blocks; ++block)
                {
                    for (int ch = 0; ch < 4; ++ch)
                        for (int i = 0; i < blockSize; ++i)
                            buffer.setSample (ch, i, (random.nextFloat() - 0.5f) * (ch < 2 ? 0.8f : 0.0f));
                    processor.processBlock (buffer, midi);
                    playHead.advance (blockSize);
                    std::this_thread::sleep_until (start + (block + 1) * blockTime);
                }
                finished = true;
            });

        MessagePump::runUntil ([&] { return finished.load(); }, static_cast<int> (seconds * 2000));
        audio.join();
        const auto cpu = processCpuSeconds() - cpuBefore;
        state.SetIterationTime (seconds);
        state.counters["cpu_ms_per_s"] = cpu * 1000.0 / seconds;

        editor.reset();
        processor.setPlayHead (nullptr);
    }
}

void registerBenchmarks()
{
    for (const auto& size : editorSizes)
        for (int speed = 0; speed < 3; ++speed)
            benchmark::RegisterBenchmark ((std::string ("readerTick/") + size.name + "/" + speedNames[speed]).c_str(),
                                          [size, speed] (benchmark::State& state) { readerTick (state, size, speed); })
                ->Unit (benchmark::kMicrosecond);

    for (const auto& size : editorSizes)
        benchmark::RegisterBenchmark ((std::string ("frameVertices/") + size.name).c_str(),
                                      [size] (benchmark::State& state) { frameVertices (state, size); })
            ->Unit (benchmark::kMicrosecond);

    for (const auto& size : editorSizes)
        benchmark::RegisterBenchmark ((std::string ("renderOpenGL/") + size.name).c_str(),
                                      [size] (benchmark::State& state) { renderFrame (state, size); })
            ->Unit (benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations (200);

    for (const auto open : { false, true })
        benchmark::RegisterBenchmark (open ? "processCpuPerSecond/editorOpen" : "processCpuPerSecond/editorClosed",
                                      [open] (benchmark::State& state) { processCpuPerSecond (state, open); })
            ->Unit (benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations (1);
}
} // namespace

int main (int argc, char** argv)
{
    // The editor and its timers run on this thread, the message thread.
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
