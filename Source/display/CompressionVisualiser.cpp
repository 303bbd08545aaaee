/*
 * Measures peak levels of display samples into per-column caches and draws them as a scrolling
 * picture in OpenGL. Data enters through pushNewDisplayRegionData(), one column at a time, or
 * through rebuildCacheFromWaveformBuffer(), which measures the whole width again; both end by
 * requesting a frame. A frame starts in renderOpenGL(), and drawFrame() first resets the GL state,
 * then has updateGlData() copy the caches, then draws the layers from back to front through a
 * FrameTarget. The timer and the threshold setters only change opacities and the marker level, and
 * request frames when the change can be seen. The vertex lists are members reused from frame to
 * frame, so drawing allocates only when the display outgrows the reserved room.
 */
#include "CompressionVisualiser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Widths up to this many columns never grow the frame's arrays on the render thread.
constexpr size_t reservedColumns = 2048;

/** The linear gain of a level in decibels, in single precision; 0 at -100 dB and below. */
float gainOf (float decibels) noexcept { return juce::Decibels::decibelsToGain (decibels, -100.0f); }

/** The largest magnitude among the first numSamples samples; 0 for a buffer known to be silent. */
float peakOf (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // samplesPerPixel comes from the region's layout fields, so it is limited to what the buffer
    // really holds before anything is read.
    numSamples = std::min (numSamples, buffer.getNumSamples());
    // Without a channel there is no pointer to read, and a buffer still flagged as cleared holds
    // only zeros, so the scan can be skipped.
    if (buffer.getNumChannels() == 0 || numSamples <= 0 || buffer.hasBeenCleared())
        return 0.0f;

    const auto* samples = buffer.getReadPointer (0);
    float peak = 0.0f;
    // With peak as the first argument, std::max keeps it when the sample is not-a-number, so such
    // samples are passed over.
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

/** The peak of numSamples samples of a ring of ringLength samples, starting at start. */
float ringPeakOf (const float* ring, int ringLength, int start, int numSamples) noexcept
{
    // Reads the ring in straight runs, so the inner loop needs no wrap test. With ringLength 8,
    // start 6 and 5 samples, the first run covers 6 and 7 and the second 0 to 2. ringLength must
    // be above 0, otherwise run stays 0 and the loop never ends; the caller checks this.
    float peak = 0.0f;
    auto position = start;
    for (auto remaining = numSamples; remaining > 0;)
    {
        const auto run = std::min (remaining, ringLength - position);
        for (int i = 0; i < run; ++i)
            peak = std::max (peak, std::abs (ring[position + i]));
        remaining -= run;
        position = 0;
    }
    return peak;
}

// Appends two vertices, so each segment adds four floats; a lines draw pairs them up again.
void addSegment (std::vector<float>& vertices, float x1, float y1, float x2, float y2)
{
    vertices.insert (vertices.end(), { x1, y1, x2, y2 });
}

void applyColour (CompressionVisualiser::FrameTarget& target, juce::Colour colour)
{
    target.setColour (colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha());
}

/** A level as drawn: not-a-number counts as silence. */
float drawnLevel (float level) noexcept { return std::isnan (level) ? 0.0f : level; }

//==============================================================================
/** A frame sent to OpenGL's fixed-function pipeline, with client-side vertex arrays. */
class OpenGLFrameTarget final : public CompressionVisualiser::FrameTarget
{
public:
    void begin (int viewportWidth, int viewportHeight, float width, float height, juce::Colour background) override
    {
        using namespace juce::gl;

        // Component painting draws on the same context between frames, with
        // shaders, textures and buffer objects; none of them may stay in the way.
        glUseProgram (0);
        // While a buffer object is bound, glVertexPointer() takes its pointer as an offset into
        // that buffer, so draw() could not pass client memory.
        glBindBuffer (GL_ARRAY_BUFFER, 0);
        glDisable (GL_TEXTURE_2D);
        glDisable (GL_DEPTH_TEST);
        // A scissor box left enabled would also confine glClear() to its rectangle.
        glDisable (GL_SCISSOR_TEST);
        // Set once here; the layers only switch blending on and off and rely on this function.
        glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

        // The viewport is in device pixels while the projection below is in component units, so
        // the layers can ignore the rendering scale except for line widths.
        glViewport (0, 0, viewportWidth, viewportHeight);
        glMatrixMode (GL_PROJECTION);
        glLoadIdentity();
        // Passing height as the bottom and 0 as the top turns the y axis over, so y grows
        // downwards as in component coordinates.
        glOrtho (0.0, static_cast<double> (width), static_cast<double> (height), 0.0, -1.0, 1.0);
        glMatrixMode (GL_MODELVIEW);
        glLoadIdentity();

        glClearColor (background.getFloatRed(), background.getFloatGreen(), background.getFloatBlue(),
                      background.getFloatAlpha());
        glClear (GL_COLOR_BUFFER_BIT);
    }

    void setBlending (bool shouldBlend) override { enable (juce::gl::GL_BLEND, shouldBlend); }
    void setLineSmoothing (bool shouldSmooth) override { enable (juce::gl::GL_LINE_SMOOTH, shouldSmooth); }
    void setLineWidth (float width) override { juce::gl::glLineWidth (width); }
    void setColour (float red, float green, float blue, float alpha) override
    {
        juce::gl::glColor4f (red, green, blue, alpha);
    }

    void draw (Primitive primitive, const std::vector<float>& vertices) override
    {
        using namespace juce::gl;
        const GLenum mode = primitive == Primitive::lines       ? GL_LINES
                            : primitive == Primitive::lineStrip ? GL_LINE_STRIP
                                                                : GL_TRIANGLES;
        glEnableClientState (GL_VERTEX_ARRAY);
        // The pointer is read during glDrawArrays(), so the vector must stay unchanged until then
        // and may be refilled as soon as draw() returns.
        glVertexPointer (2, GL_FLOAT, 0, vertices.data());
        // Two floats make one vertex, so a segment's 4 floats count as 2.
        glDrawArrays (mode, 0, static_cast<GLsizei> (vertices.size() / 2));
        glDisableClientState (GL_VERTEX_ARRAY);
    }

private:
    static void enable (GLenum capability, bool on)
    {
        if (on)
            juce::gl::glEnable (capability);
        else
            juce::gl::glDisable (capability);
    }
};
} // namespace

//==============================================================================
CompressionVisualiser::CompressionVisualiser()
{
    setOpaque (true);

    // The levels are fixed, so the depths are worked out once: 0 dB gives 0, -6 dB about 0.499 and
    // -36 dB about 0.984.
    for (size_t k = 0; k < gridPositions.size(); ++k)
        gridPositions[k] = gridPositionOf (gridDecibels[k]);

    glInputLevels.resize (reservedColumns, 0.0f);
    glOutputLevels.resize (reservedColumns, 0.0f);
    glGainReduction.reserve (reservedColumns);

    // Five upper and four lower grid lines, with four floats each.
    gridVertices.reserve (9 * 4);
    barVertices.reserve (reservedColumns * 4);
    beatVertices.reserve (reservedColumns * 4);
    // Between two neighbouring columns a band needs two triangles: 6 vertices, or 12 floats.
    outputBand.reserve (reservedColumns * 12);
    inputBand.reserve (reservedColumns * 12);
    upperOutline.reserve (reservedColumns * 2);
    lowerOutline.reserve (reservedColumns * 2);
    glowStrip.reserve (reservedColumns * 2);
    markerVertices.reserve (4);

    openGLContext.setComponentPaintingEnabled (true);
    // The renderer has to be set before the context is attached. Attaching comes after all the
    // reserving, because the render thread may ask for a frame from then on.
    openGLContext.setRenderer (this);
    openGLContext.attachTo (*this);

    startTimer (33);
}

CompressionVisualiser::~CompressionVisualiser()
{
    // Stops the render thread's use of this object before any member goes.
    openGLContext.detach();
}

// Gains above 1 count as 1, so a boost shows as no reduction. The floor keeps every depth at or
// below about 0.984, just short of the centre line.
float CompressionVisualiser::shownGain (float gain) noexcept
{
    return gain < floorGain ? floorGain : std::min (gain, 1.0f);
}

// Uses the same mapping as the marker and the glow, so equal gains have equal relative depths: -12
// dB is a gain of about 0.251 and a depth of 0.749.
float CompressionVisualiser::gridPositionOf (float decibels) noexcept { return 1.0f - shownGain (gainOf (decibels)); }

//==============================================================================
void CompressionVisualiser::initializePixelCaches()
{
    // A negative width would turn into a huge size_t, so it is raised to 0 first.
    const auto columns = static_cast<size_t> (std::max (0, pixelCount));
    // Growing adds columns at the right end, silent, with gain 1 (no reduction) and unmarked;
    // shrinking drops columns from the right.
    inputLevelCache.resize (columns, 0.0f);
    outputLevelCache.resize (columns, 0.0f);
    gainCache.resize (columns, 1.0f);
    beatMarks.resize (columns, false);
    barMarks.resize (columns, false);
}

void CompressionVisualiser::pushNewDisplayRegionData (DisplayRegion& region)
{
    pixelCount = region.numPixels;
    currentInterpolationStep = region.interpolationStep;

    // From here on every cache has exactly pixelCount elements, which the indexing by last below
    // relies on.
    if (pixelCount == 0 || static_cast<int> (inputLevelCache.size()) != pixelCount)
        initializePixelCaches();

    // Counts this region too, so with a step of 4 every fourth call gets past the early return
    // below, and with a step of 1 every call does.
    ++regionCounter;

    // Scroll one column to the left; the newest column repeats the last computed value.
    const auto last = pixelCount - 1;
    if (pixelCount >= 2)
    {
        // A forward std::copy may overlap when the target starts before the source, as here. The
        // parameter is generic because the marks are vector<bool> and the levels vector<float>.
        const auto scrollLeft = [] (auto& cache) { std::copy (cache.begin() + 1, cache.end(), cache.begin()); };
        scrollLeft (inputLevelCache);
        scrollLeft (outputLevelCache);
        scrollLeft (gainCache);
        // The newest mark is not reset here, so copies of it trail behind while scrolling; the
        // ramp below clears them at the next computed value.
        scrollLeft (beatMarks);
        scrollLeft (barMarks);

        const auto newest = static_cast<size_t> (last);
        inputLevelCache[newest] = lastInputLevel;
        outputLevelCache[newest] = lastOutputLevel;
        gainCache[newest] = lastGain;
    }

    // Flags are collected over the whole step, so a beat that began in a column that is not
    // measured still shows up, on the next computed column.
    if (region.beatFlag)
        pendingBeatMark = true;
    if (region.barFlag)
        pendingBarMark = true;

    // The columns in between return without requesting a frame; their scrolling becomes visible
    // with whichever frame comes next.
    if (regionCounter < currentInterpolationStep)
        return;

    // Only the region that completes the step is measured. For the gain the peak is the highest
    // gain in the column, so the column shows its smallest reduction.
    const auto newInput = peakOf (region.sampleBuffers[0], region.samplesPerPixel);
    const auto newOutput = peakOf (region.sampleBuffers[1], region.samplesPerPixel);
    const auto newGain = peakOf (region.sampleBuffers[2], region.samplesPerPixel);

    // With no columns last is -1, and there is nowhere to store the values.
    if (last >= 0)
    {
        const auto newest = static_cast<size_t> (last);
        inputLevelCache[newest] = newInput;
        outputLevelCache[newest] = newOutput;
        gainCache[newest] = newGain;
        beatMarks[newest] = pendingBeatMark;
        barMarks[newest] = pendingBarMark;
    }

    // Remembered for the coming calls, which put them in the newest column until the next
    // measurement.
    lastInputLevel = newInput;
    lastOutputLevel = newOutput;
    lastGain = newGain;

    // Ramp the columns since the previous computed value, which the scrolling
    // has moved step columns to the left, towards the new one.
    const auto step = currentInterpolationStep;
    // The previous computed value must still be on the display; in a picture no wider than the
    // step there is nothing to ramp from.
    if (step >= 2 && last - step >= 0)
    {
        const auto previous = static_cast<size_t> (last - step);
        for (int t = 1; t < step; ++t)
        {
            // u grows with the distance from the newest column. With step 4, an old value of 0.4
            // and a new one of 0.8, the columns 1, 2 and 3 to the left of the newest get 0.7, 0.6
            // and 0.5.
            const auto u = static_cast<float> (t) / static_cast<float> (step);
            const auto p = static_cast<size_t> (last - t);
            inputLevelCache[p] = newInput * (1.0f - u) + inputLevelCache[previous] * u;
            outputLevelCache[p] = newOutput * (1.0f - u) + outputLevelCache[previous] * u;
            gainCache[p] = newGain * (1.0f - u) + gainCache[previous] * u;
            // Removes the trailing copies left by scrolling, so a mark ends up one column wide, on
            // the computed column it belongs to.
            beatMarks[p] = false;
            barMarks[p] = false;
        }
    }

    requestFrame();

    regionCounter = 0;
    pendingBeatMark = false;
    pendingBarMark = false;
}

void CompressionVisualiser::rebuildCacheFromWaveformBuffer (const juce::AudioBuffer<float>& history, int writeIndex,
                                                            const DisplayRegion& region)
{
    // Only the width and the cached values change here; regionCounter, the pending marks and the
    // last computed values stay as they are for the next push.
    pixelCount = region.numPixels;
    initializePixelCaches();

    const auto ringLength = history.getNumSamples();
    // An empty ring would make the modulo below divide by zero, and each of the three caches needs
    // its own channel.
    if (pixelCount > 0 && ringLength > 0 && history.getNumChannels() >= 3)
    {
        // The products of columns and samples are formed in 64 bits, so wide displays and long
        // spans cannot overflow an int.
        const auto samplesPerPixel = static_cast<std::int64_t> (std::max (0, region.samplesPerPixel));
        const auto m = static_cast<std::int64_t> (ringLength);

        // The first sample of column 0. With a ring of 1000, writeIndex 100 and 50 columns of 10
        // samples this is -400; % keeps the sign, so adding 1000 gives 600. The last column then
        // covers 90 to 99, right before writeIndex.
        auto start = (static_cast<std::int64_t> (writeIndex) - pixelCount * samplesPerPixel) % m;
        if (start < 0)
            start += m;

        // The order matches the history's channels: input level, output level, gain.
        std::array<std::vector<float>*, 3> caches{ &inputLevelCache, &outputLevelCache, &gainCache };
        for (int i = 0; i < pixelCount; ++i)
        {
            const auto base = static_cast<int> ((samplesPerPixel * i + start) % m);
            for (int c = 0; c < 3; ++c)
                (*caches[static_cast<size_t> (c)])[static_cast<size_t> (i)] =
                    ringPeakOf (history.getReadPointer (c), ringLength, base, static_cast<int> (samplesPerPixel));
        }
    }

    // Ramps between every step-th column, in place and in ascending order: an
    // earlier column's ramp may already have rewritten the value a later one reads.
    const auto step = region.interpolationStep;
    if (step >= 2 && step < pixelCount)
    {
        const auto s = static_cast<float> (step);
        for (auto* cache : { &inputLevelCache, &outputLevelCache, &gainCache })
        {
            auto& values = *cache;
            // The window moves on by one column, not by a whole step, so later passes blend
            // results of earlier ones. With step 2, the values 0, 1, 0, 1 become 0, 0, 0.5, 1. The
            // first and the last column are never rewritten, so they keep their measured values.
            for (int column = step; column < pixelCount; ++column)
            {
                for (int t = 1; t < step; ++t)
                {
                    const auto tf = static_cast<float> (t);
                    values[static_cast<size_t> (column - t)] = values[static_cast<size_t> (column)] * (1.0f - tf / s)
                                                               + values[static_cast<size_t> (column - step)] * tf / s;
                }
            }
        }
    }

    requestFrame();
}

void CompressionVisualiser::updateGlData()
{
    // Nothing has been handed over yet, so the arrays and maxGainReduction keep their initial
    // values.
    if (inputLevelCache.empty())
        return;

    // Each array is checked: they do not start at the same size (the gain
    // reduction has only reserved room), so one may match while another does not.
    const auto columns = static_cast<size_t> (std::max (0, pixelCount));
    if (glInputLevels.size() != columns || glOutputLevels.size() != columns || glGainReduction.size() != columns)
    {
        glInputLevels.resize (columns, 0.0f);
        glOutputLevels.resize (columns, 0.0f);
        glGainReduction.resize (columns, 1.0f);
    }

    // Found afresh in each frame over all columns shown, and read by timerCallback(): the glow can
    // only fade once the last visible reduction has scrolled away.
    maxGainReduction = 0.0f;

    const auto count = std::min (columns, inputLevelCache.size());
    for (size_t i = 0; i < count; ++i)
    {
        glInputLevels[i] = inputLevelCache[i];
        glOutputLevels[i] = outputLevelCache[i];

        // A gain of 0.5 gives 0.5, 1.2 gives 0, and 0 gives about 0.984 because of the floor.
        const auto reduction = 1.0f - shownGain (gainCache[i]);
        glGainReduction[i] = reduction;
        maxGainReduction = std::max (reduction, maxGainReduction);
    }
}

//==============================================================================
void CompressionVisualiser::setBeatLinesVisible (bool shouldBeVisible)
{
    beatLinesVisible = shouldBeVisible;
    requestFrame();
}

void CompressionVisualiser::setBarLinesVisible (bool shouldBeVisible)
{
    barLinesVisible = shouldBeVisible;
    requestFrame();
}

void CompressionVisualiser::setThresholdDecibels (float decibels)
{
    thresholdDecibels = decibels;

    // Moves the marker at once, also while no display data arrives.
    if (isMarkerDrawn())
        requestFrame();
}

void CompressionVisualiser::setThresholdHovered (bool isHovered)
{
    // Only the start of hovering changes the opacity here. When hovering ends, the flag alone is
    // cleared and the next timer tick begins the fade.
    if (isHovered)
    {
        thresholdAlpha = 1.0f;
        if (isMarkerDrawn())
            requestFrame();
    }

    thresholdHovered = isHovered;
}

void CompressionVisualiser::requestFrame() { openGLContext.triggerRepaint(); }

// Rounds to the nearest byte, so 0.5 gives 128. The two early returns keep the result within 0 to
// 255, which the cast to uint8 in renderThresholdLinesOpenGL() needs.
int CompressionVisualiser::thresholdAlphaByte() const noexcept
{
    if (thresholdAlpha <= 0.0f)
        return 0;
    if (thresholdAlpha >= 1.0f)
        return 255;
    return static_cast<int> (std::round (thresholdAlpha * 255.0f));
}

bool CompressionVisualiser::isMarkerDrawn() const noexcept
{
    // The same test as drawMarkerLine() makes, on the byte and not the float, so frames are
    // requested just when the line would appear. Byte 3 (0.0118) is the faintest one drawn; the
    // fade's floor of 0.005 gives byte 1, so a finished fade leaves no line.
    return thresholdDecibels != 0.0f && static_cast<float> (thresholdAlphaByte()) / 255.0f >= 0.01f;
}

bool CompressionVisualiser::isGlowDrawn() const noexcept { return gainReductionFade >= 0.01f; }

void CompressionVisualiser::timerCallback()
{
    // The state before the fade, taken first so that the end of the callback can tell whether the
    // picture changes.
    const auto markerAlphaBefore = thresholdAlphaByte();
    const auto markerWasDrawn = isMarkerDrawn();
    const auto glowBefore = gainReductionFade;
    const auto glowWasDrawn = isGlowDrawn();

    // At 33 ms a tick the opacity halves in about 23 ticks, or 0.75 s, and the line vanishes after
    // about 5 s. The floor stops the value from shrinking for ever.
    if (! thresholdHovered)
        thresholdAlpha = std::max (thresholdAlpha * 0.97f, thresholdAlphaFloor);

    // Any threshold other than 0 dB, or a visible reduction, brings the glow back to full strength
    // in one tick, without fading in.
    if (thresholdDecibels == 0.0f && maxGainReduction < 0.01f)
        gainReductionFade = gainReductionFade * 0.97f;
    else
        gainReductionFade = 1.0f;

    // Fading shows even while no display data arrives (stopped transport,
    // bypass), which is what otherwise requests frames.
    const auto markerChanged = thresholdAlphaByte() != markerAlphaBefore && (markerWasDrawn || isMarkerDrawn());
    // Testing both before and after allows one last frame when the glow drops below the limit,
    // which wipes it off the picture. While the fade rests at 1 the values are equal and no frame
    // is requested.
    const auto glowChanged = gainReductionFade != glowBefore && (glowWasDrawn || isGlowDrawn());
    if (markerChanged || glowChanged)
        requestFrame();
}

//==============================================================================
void CompressionVisualiser::paint (juce::Graphics&) {}

// There is nothing to create: vertices are passed from client memory, and begin() sets up the
// state for each frame.
void CompressionVisualiser::newOpenGLContextCreated() {}

void CompressionVisualiser::openGLContextClosing() {}

void CompressionVisualiser::renderOpenGL()
{
    // The target holds no state of its own, so a new one for each frame costs nothing.
    OpenGLFrameTarget target;
    drawFrame (target, static_cast<float> (getWidth()), static_cast<float> (getHeight()),
               static_cast<float> (openGLContext.getRenderingScale()));
}

void CompressionVisualiser::drawFrame (FrameTarget& target, float width, float height, float scale)
{
    // Must come first, as it clears the picture and sets the projection that all layers draw in. A
    // component of 800 x 200 at scale 1.5 gets a viewport of 1200 x 300.
    target.begin (static_cast<int> (width * scale), static_cast<int> (height * scale), width, height, backgroundColour);
    // The level and glow arrays have to be current before the layers read them; the beat and bar
    // marks are read straight from their caches.
    updateGlData();

    // Half the height of the bands and the glow's full depth, inside a 2-unit inset.
    const auto hh = std::max (height - 4.0f, 0.0f) * 0.5f;

    drawGrid (target, width, height);
    drawBeatAndBarLines (target, height);
    drawLevelBands (target, hh);
    drawGainReductionGlow (target, hh, scale);
    renderThresholdLinesOpenGL (target, width, height, scale);
}

void CompressionVisualiser::drawGrid (FrameTarget& target, float width, float height)
{
    // The decibel grid: the upper lines, then the lower ones mirrored, without
    // a -36 dB line in the lower half.
    target.setBlending (true);
    applyColour (target, gridColour);
    target.setLineWidth (1.0f);

    const auto half = height * 0.5f;
    // clear() keeps the capacity, so the list is refilled without allocating.
    gridVertices.clear();
    for (const auto position : gridPositions)
        addSegment (gridVertices, 0.0f, position * half, width, position * half);
    // Writing the bound as k + 1 leaves out the last level without subtracting from an unsigned
    // size. At a height of 200 the -6 dB lines lie at about 49.9 and 150.1.
    for (size_t k = 0; k + 1 < gridPositions.size(); ++k)
        addSegment (gridVertices, 0.0f, height - gridPositions[k] * half, width, height - gridPositions[k] * half);
    target.draw (FrameTarget::Primitive::lines, gridVertices);
    target.setBlending (false);
}

void CompressionVisualiser::drawBeatAndBarLines (FrameTarget& target, float height)
{
    // Beat and bar lines across the full height; a bar line wins over a beat line.
    if (beatMarks.empty() || barMarks.empty() || ! (beatLinesVisible || barLinesVisible))
        return;

    target.setBlending (true);
    barVertices.clear();
    beatVertices.clear();

    const auto columns =
        std::min ({ static_cast<size_t> (std::max (0, pixelCount)), beatMarks.size(), barMarks.size() });
    for (size_t i = 0; i < columns; ++i)
    {
        const auto x = static_cast<float> (i);
        // The visibility flag is part of the test, so with bar lines hidden a column carrying both
        // marks still gets its beat line.
        if (barLinesVisible && barMarks[i])
            addSegment (barVertices, x, 0.0f, x, height);
        else if (beatLinesVisible && beatMarks[i])
            addSegment (beatVertices, x, 0.0f, x, height);
    }

    // Bars and beats are gathered in separate lists because colour and width hold for a whole draw
    // call; empty lists are skipped, as draw() must not be called with none.
    if (! barVertices.empty())
    {
        target.setColour (1.0f, 1.0f, 1.0f, 0.3f);
        target.setLineWidth (1.5f);
        target.draw (FrameTarget::Primitive::lines, barVertices);
    }
    if (! beatVertices.empty())
    {
        target.setColour (1.0f, 1.0f, 1.0f, 0.15f);
        target.setLineWidth (1.0f);
        target.draw (FrameTarget::Primitive::lines, beatVertices);
    }
    target.setBlending (false);
}

void CompressionVisualiser::drawLevelBands (FrameTarget& target, float hh)
{
    // The level bands, symmetric about the centre line inside a 2-unit inset;
    // levels above 1 reach beyond it.
    target.setBlending (true);
    target.setLineSmoothing (true);

    const auto centre = 2.0f + hh;
    const auto columns =
        std::min ({ static_cast<size_t> (std::max (0, pixelCount)), glOutputLevels.size(), glInputLevels.size() });

    // Sized once within their reserved storage, then written in place.
    const auto bandColumns = columns > 0 ? columns - 1 : 0;
    // N columns have N - 1 gaps to fill; with no columns the guard above keeps 0 - 1 from wrapping
    // round.
    outputBand.resize (bandColumns * 12);
    inputBand.resize (bandColumns * 12);
    upperOutline.resize (columns * 2);
    lowerOutline.resize (columns * 2);

    // Two triangles from one column's level to the next one's.
    const auto writeBand = [centre] (float* vertices, float x, float level, float nextLevel) noexcept
    {
        const auto x1 = x + 1.0f;
        // Upper left, lower left, upper right, then lower left, lower right, upper right. The
        // levels arrive already multiplied by hh.
        const float pair[] = { x, centre - level, x,  centre + level,     x1, centre - nextLevel, //
                               x, centre + level, x1, centre + nextLevel, x1, centre - nextLevel };
        std::copy (std::begin (pair), std::end (pair), vertices);
    };

    float previousOut = 0.0f, previousIn = 0.0f;
    for (size_t i = 0; i < columns; ++i)
    {
        const auto x = static_cast<float> (i + 2);
        // At a height of 200, hh is 98 and the centre 100, so a level of 0.5 reaches from 51 to
        // 149.
        const auto out = drawnLevel (glOutputLevels[i]) * hh;
        const auto in = drawnLevel (glInputLevels[i]) * hh;

        upperOutline[2 * i] = lowerOutline[2 * i] = x;
        upperOutline[2 * i + 1] = centre - out;
        lowerOutline[2 * i + 1] = centre + out;

        // The first column has no left neighbour; each later one fills the gap before it, at
        // offset 12 * (i - 1).
        if (i > 0)
        {
            writeBand (outputBand.data() + 12 * (i - 1), x - 1.0f, previousOut, out);
            writeBand (inputBand.data() + 12 * (i - 1), x - 1.0f, previousIn, in);
        }
        previousOut = out;
        previousIn = in;
    }

    if (! outputBand.empty())
    {
        applyColour (target, outputLevelColour);
        target.draw (FrameTarget::Primitive::triangles, outputBand);
    }
    // The outline goes between the two bands, so the translucent input band also tints it where
    // they overlap. A single column still yields one outline vertex although the bands are empty.
    target.setLineWidth (1.0f);
    applyColour (target, outlineColour);
    if (! upperOutline.empty())
        target.draw (FrameTarget::Primitive::lineStrip, upperOutline);
    if (! lowerOutline.empty())
        target.draw (FrameTarget::Primitive::lineStrip, lowerOutline);
    if (! inputBand.empty())
    {
        applyColour (target, inputLevelColour);
        target.draw (FrameTarget::Primitive::triangles, inputBand);
    }

    // Each layer switches off what it switched on, so the next one starts from a known state; line
    // width and colour are set anew by each layer.
    target.setBlending (false);
    target.setLineSmoothing (false);
}

void CompressionVisualiser::drawGainReductionGlow (FrameTarget& target, float hh, float scale)
{
    // The gain reduction as a glow hanging from the top of the inset: four
    // passes of one strip, the widest and faintest first.
    if (! isGlowDrawn() || glGainReduction.empty())
        return;

    target.setBlending (true);
    target.setLineSmoothing (true);

    const auto points = std::min (static_cast<size_t> (std::max (0, pixelCount)), glGainReduction.size());
    glowStrip.resize (points * 2);
    for (size_t i = 0; i < points; ++i)
    {
        glowStrip[2 * i] = static_cast<float> (i + 2);
        // At a height of 200 a reduction of 0.5 lies at 51, and no reduction runs along the top of
        // the inset at 2.
        glowStrip[2 * i + 1] = glGainReduction[i] * hh + 2.0f;
    }

    if (! glowStrip.empty())
    {
        // The passes overlap and build up: where all four cover a pixel, at full fade, the opacity
        // is 1 - 0.925 * 0.85 * 0.7 * 0.4, about 0.78. Widths and alphas share the index, so both
        // lists must stay the same length.
        for (size_t pass = 0; pass < glowWidths.size(); ++pass)
        {
            target.setColour (gainReductionColour.getFloatRed(), gainReductionColour.getFloatGreen(),
                              gainReductionColour.getFloatBlue(), glowAlphas[pass] * gainReductionFade);
            // OpenGL measures line widths in device pixels, so the scale keeps the glow equally
            // wide on dense screens.
            target.setLineWidth (glowWidths[pass] * scale);
            target.draw (FrameTarget::Primitive::lineStrip, glowStrip);
        }
    }

    target.setBlending (false);
    target.setLineSmoothing (false);
}

void CompressionVisualiser::renderThresholdLinesOpenGL (FrameTarget& target, float width, float height, float scale)
{
    target.setBlending (true);
    target.setLineWidth (1.5f * scale);

    // Components smaller than the inset would give negative sizes, so these are raised to 0.
    const juce::Rectangle<float> area (2.0f, 2.0f, std::max (width - 4.0f, 0.0f), std::max (height - 4.0f, 0.0f));
    const auto colour = thresholdColour.withAlpha (static_cast<juce::uint8> (thresholdAlphaByte()));

    // One marker line, at the depth the glow has at a gain equal to the level's.
    const auto drawMarkerLine = [&] (float decibels, juce::Colour lineColour)
    {
        // Must agree with isMarkerDrawn(), which decides whether a change of the marker is worth a
        // frame.
        if (decibels == 0.0f || lineColour.getFloatAlpha() < 0.01f)
            return;

        // At a height of 200 a threshold of -12 dB lies at 98 * 0.749 + 2, about 75.4, where the
        // glow of a gain of 0.251 would also lie.
        const auto y = area.getHeight() * 0.5f * (1.0f - shownGain (gainOf (decibels))) + area.getY();
        applyColour (target, lineColour);
        markerVertices.clear();
        addSegment (markerVertices, area.getX(), y, area.getRight(), y);
        target.draw (FrameTarget::Primitive::lines, markerVertices);
    };

    drawMarkerLine (thresholdDecibels, colour);
    target.setBlending (false);
}
