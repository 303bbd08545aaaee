#pragma once

#include "display/CompressionVisualiser.h"
#include "display/WaveformComponent.h"
#include "editor/EditorTestSupport.h"
#include "editor/Util.h"
#include "engine/DisplayTestSupport.h"
#include "support/MessagePump.h"

#include <array>
#include <vector>

/** The visualiser's caches and fading state, for tests. */
struct CompressionVisualiserProbe
{
    explicit CompressionVisualiserProbe (CompressionVisualiser& v)
        : visualiser (v)
    {
    }

    std::vector<float>& inputLevels() { return visualiser.inputLevelCache; }
    std::vector<float>& outputLevels() { return visualiser.outputLevelCache; }
    std::vector<float>& gains() { return visualiser.gainCache; }
    std::vector<bool>& beatMarks() { return visualiser.beatMarks; }
    std::vector<bool>& barMarks() { return visualiser.barMarks; }
    int& pixelCount() { return visualiser.pixelCount; }

    const std::vector<float>& glGainReduction() { return visualiser.glGainReduction; }
    float& maxGainReduction() { return visualiser.maxGainReduction; }
    float& gainReductionFade() { return visualiser.gainReductionFade; }
    float& thresholdAlpha() { return visualiser.thresholdAlpha; }
    float thresholdDecibels() const { return visualiser.thresholdDecibels; }
    bool thresholdHovered() const { return visualiser.thresholdHovered; }
    bool beatLinesVisible() const { return visualiser.beatLinesVisible; }
    bool barLinesVisible() const { return visualiser.barLinesVisible; }
    const std::array<float, 5>& gridPositions() const { return visualiser.gridPositions; }

    /** One tick of the 33 ms fading timer; stopTimer() leaves the ticking to the test. */
    void tickTimer() { visualiser.timerCallback(); }
    void stopTimer() { visualiser.stopTimer(); }

    /** Gives the display pixelCount columns of the given levels and gain, without marks. */
    void setColumns (int columns, float input, float output, float gain)
    {
        pixelCount() = columns;
        visualiser.initializePixelCaches();
        std::fill (inputLevels().begin(), inputLevels().end(), input);
        std::fill (outputLevels().begin(), outputLevels().end(), output);
        std::fill (gains().begin(), gains().end(), gain);
        std::fill (beatMarks().begin(), beatMarks().end(), false);
        std::fill (barMarks().begin(), barMarks().end(), false);
    }

    juce::OpenGLContext& context() { return visualiser.openGLContext; }

    CompressionVisualiser& visualiser;
};

/** The waveform component's reader state, for tests. */
struct WaveformComponentProbe
{
    explicit WaveformComponentProbe (WaveformComponent& c)
        : component (c)
    {
    }

    /** One tick of the 8 ms reader. */
    void tick() { component.timerCallback(); }

    CompressionVisualiser& visualiser() { return component.visualiser; }
    const juce::AudioBuffer<float>& history() const { return component.historyBuffer; }
    int historyWriteIndex() const { return component.historyWriteIndex; }
    const DisplayRegion& region (int speed) const { return component.regions[static_cast<size_t> (speed)]; }
    const DisplayRegion& currentRegion() const { return region (component.currentSpeedIndex); }
    int speedIndex() const { return component.currentSpeedIndex; }
    int regionFill() const { return component.regionFill; }
    bool paused() const { return component.paused; }
    bool barPending() const { return component.barPending; }
    bool beatPending() const { return component.beatPending; }
    void stopTimer() { component.stopTimer(); }

    juce::Label& upperLabel (size_t k) { return *component.upperLabels[k]; }
    juce::Label& lowerLabel (size_t k) { return *component.lowerLabels[k]; }

    WaveformComponent& component;
};

/** Writes display samples into the processor's hand-over exactly as the audio
    thread's writer does: into the FIFO's free space, counted, then published.
    Returns how many fitted.
*/
inline int writeDisplaySamples (KestraneAudioProcessor& processor, const std::vector<std::array<float, 3>>& samples)
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    processor.waveformFifo.prepareToWrite (static_cast<int> (samples.size()), start1, size1, start2, size2);

    for (int c = 0; c < 3; ++c)
    {
        auto* buffer = processor.waveformData.buffers[static_cast<size_t> (c)].getWritePointer (0);
        for (int i = 0; i < size1; ++i)
            buffer[start1 + i] = samples[static_cast<size_t> (i)][static_cast<size_t> (c)];
        for (int i = 0; i < size2; ++i)
            buffer[start2 + i] = samples[static_cast<size_t> (size1 + i)][static_cast<size_t> (c)];
    }

    processor.pendingDisplaySamples.fetch_add (size1 + size2);
    processor.waveformFifo.finishedWrite (size1 + size2);
    return size1 + size2;
}

/** Display samples numbered from first: input first + n, output -(first + n), gain 1 / (first + n + 1). */
inline std::vector<std::array<float, 3>> numberedSamples (int first, int count)
{
    std::vector<std::array<float, 3>> samples;
    for (int n = first; n < first + count; ++n)
        samples.push_back ({ static_cast<float> (n), -static_cast<float> (n), 1.0f / static_cast<float> (n + 1) });
    return samples;
}

/** Takes a frame's drawing and only counts its vertices: the CPU side of a frame alone. */
struct NoFrameTarget : CompressionVisualiser::FrameTarget
{
    void begin (int, int, float, float, juce::Colour) override {}
    void setBlending (bool) override {}
    void setLineSmoothing (bool) override {}
    void setLineWidth (float) override {}
    void setColour (float, float, float, float) override {}
    void draw (Primitive, const std::vector<float>& frameVertices) override { vertices += frameVertices.size(); }

    size_t vertices = 0;
};

using EditorTestSupport::deliverPostedCalls;
