#pragma once

#include "DisplayRegion.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <vector>

/** The picture of the waveform display, drawn through its own OpenGL context.

    It keeps one value per pixel column for the input level, the output level
    and the gain, and a beat and a bar mark per column; column 0 is the oldest,
    at the left edge. The reader hands it one completed DisplayRegion per
    column, which scrolls the picture by one column; only every
    interpolationStep-th column is measured and the ones between are ramped.
    After a zoom change or a resize every column is rebuilt from the history.

    Each frame draws the background and the decibel grid, the beat and bar
    lines, the output level as a band with an outline, the input level as a
    translucent band over it, the gain reduction as a glow hanging from the
    top, and the threshold marker. A 33 ms timer fades the marker out once the
    threshold control is no longer hovered, and fades the glow out while the
    threshold is at 0 dB and nothing is reduced.

    Threads: every cache update and every setter runs on the message thread.
    Frames run on the context's render thread; component painting is on and
    every frame is requested with triggerRepaint(), so the render thread holds
    the message-manager lock for the whole frame and never overlaps an update.
*/
class CompressionVisualiser : public juce::Component, public juce::OpenGLRenderer, private juce::Timer
{
public:
    CompressionVisualiser();
    ~CompressionVisualiser() override;

    //==============================================================================
    /** Scrolls the picture by one column for a completed region, and computes a
        new value every interpolation step. The region must have pixels.
    */
    void pushNewDisplayRegionData (DisplayRegion& region);

    /** Gives the caches pixelCount columns, keeping the values of the columns they already have. */
    void initializePixelCaches();

    /** Recomputes every column from the history ring, whose newest sample is
        just before writeIndex, for the region's width, samples per pixel and
        interpolation step. The beat and bar marks keep their columns.
    */
    void rebuildCacheFromWaveformBuffer (const juce::AudioBuffer<float>& history, int writeIndex,
                                         const DisplayRegion& region);

    /** Copies the caches into the arrays a frame draws from and turns gain into
        gain reduction. Runs at the start of every frame.
    */
    void updateGlData();

    //==============================================================================
    void setBeatLinesVisible (bool shouldBeVisible);
    void setBarLinesVisible (bool shouldBeVisible);

    /** The marker's level in decibels (the "threshold" parameter's value). */
    void setThresholdDecibels (float decibels);

    /** Hovering the threshold control shows the marker at full opacity; once
        hovering ends the timer fades it out.
    */
    void setThresholdHovered (bool isHovered);

    /** Asks the render thread for a new frame. */
    void requestFrame();

    /** The decibel grid's levels, and the depth of a level below the top edge
        as a fraction of half the height: 0 for 0 dB, just above the centre
        line for -36 dB and below.
    */
    static constexpr std::array<float, 5> gridDecibels{ 0.0f, -3.0f, -6.0f, -12.0f, -36.0f };
    static float gridPositionOf (float decibels) noexcept;

    //==============================================================================
    /** The drawing operations a frame is made of: the plug-in sends them to
        OpenGL's fixed-function pipeline, a test may record them.
    */
    class FrameTarget
    {
    public:
        enum class Primitive
        {
            lines,
            lineStrip,
            triangles
        };

        virtual ~FrameTarget() = default;

        /** Viewport in device pixels, a projection of width x height units with
            y growing downwards, then a clear to the given colour.
        */
        virtual void begin (int viewportWidth, int viewportHeight, float width, float height,
                            juce::Colour background) = 0;
        virtual void setBlending (bool shouldBlend) = 0;
        virtual void setLineSmoothing (bool shouldSmooth) = 0;
        virtual void setLineWidth (float width) = 0;
        virtual void setColour (float red, float green, float blue, float alpha) = 0;

        /** Draws x, y pairs; never called with none. */
        virtual void draw (Primitive, const std::vector<float>& vertices) = 0;
    };

    /** Draws one frame of width x height units at the given rendering scale.
        renderOpenGL() sends it to the context; the caller holds the
        message-manager lock.
    */
    void drawFrame (FrameTarget& target, float width, float height, float scale);

    //==============================================================================
    /** Draws nothing: everything is drawn by the OpenGL frame. */
    void paint (juce::Graphics&) override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

private:
    friend struct CompressionVisualiserProbe; // tests read and set the caches

    void timerCallback() override;

    // The layers of a frame, back to front; hh is half the bands' full height.
    void drawGrid (FrameTarget& target, float width, float height);
    void drawBeatAndBarLines (FrameTarget& target, float height);
    void drawLevelBands (FrameTarget& target, float hh);
    void drawGainReductionGlow (FrameTarget& target, float hh, float scale);
    void renderThresholdLinesOpenGL (FrameTarget& target, float width, float height, float scale);

    /** The marker's colour byte: 0 at or below alpha 0, 255 at or above 1. */
    int thresholdAlphaByte() const noexcept;
    bool isMarkerDrawn() const noexcept;
    bool isGlowDrawn() const noexcept;

    /** A gain limited to what the display shows: floorGain to 1. */
    static float shownGain (float gain) noexcept;

    //==============================================================================
    // Pixel caches, one element per column; written on the message thread only.
    std::vector<float> inputLevelCache;
    std::vector<float> outputLevelCache;
    std::vector<float> gainCache;
    std::vector<bool> beatMarks;
    std::vector<bool> barMarks;

    /** The gain of -36 dB, the lowest gain the display shows. */
    static constexpr float floorGain = 0.015848929f;

    /** Depth of grid level k below the top edge, as a fraction of half the height. */
    std::array<float, 5> gridPositions{};

    juce::OpenGLContext openGLContext;

    int pixelCount = 0;               // columns, from the last region handed over
    int regionCounter = 0;            // regions handed over since the last computed value
    int currentInterpolationStep = 4; // regions per computed value

    // What a frame draws from: written by updateGlData() on the render thread.
    std::vector<float> glGainReduction;
    std::vector<float> glInputLevels;
    std::vector<float> glOutputLevels;
    float maxGainReduction = 0.0f;

    // The display's own colours.
    const juce::Colour gridColour{ 0x20ffffff };
    const juce::Colour backgroundColour{ 0xff1a1a1a };
    const juce::Colour gainReductionColour{ 0x01ff5121 }; // only its red, green and blue are used
    const juce::Colour thresholdColour{ 0xffff5121 };     // its alpha is set by each frame
    const juce::Colour inputLevelColour{ 0x401d7ddb };
    const juce::Colour outputLevelColour{ 0x9f3376d5 };
    const juce::Colour outlineColour{ 0xff589dff };

    // The values computed last, repeated in the newest column until the next one.
    float lastInputLevel = 0.0f;
    float lastOutputLevel = 0.0f;
    float lastGain = 1.0f;

    // The glow's four passes, widest and faintest first; widths before the rendering scale.
    const std::vector<float> glowWidths{ 4.0f, 3.0f, 2.0f, 1.0f };
    const std::vector<float> glowAlphas{ 0.075f, 0.15f, 0.3f, 0.6f };

    const float thresholdAlphaFloor = 0.005f; // the lowest opacity the marker fades to
    float thresholdDecibels = 0.0f;
    bool thresholdHovered = false;
    bool beatLinesVisible = true;
    bool barLinesVisible = true;
    float thresholdAlpha = 0.0f;    // marker opacity, 0 to 1
    float gainReductionFade = 1.0f; // opacity factor of the glow

    // A beat or bar boundary arrived since the last computed value.
    bool pendingBeatMark = false;
    bool pendingBarMark = false;

    // A frame's vertex lists (x, y pairs), reserved up front; render thread only.
    std::vector<float> gridVertices, barVertices, beatVertices;
    std::vector<float> outputBand, inputBand, upperOutline, lowerOutline;
    std::vector<float> glowStrip, markerVertices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressionVisualiser)
};
