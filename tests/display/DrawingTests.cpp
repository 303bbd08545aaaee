#include "DisplayProbes.h"

#include <gtest/gtest.h>

namespace
{
/** A visualiser that reads every frame back from the framebuffer. */
class ReadBackVisualiser : public CompressionVisualiser
{
public:
    ~ReadBackVisualiser() override
    {
        // Before this class's part goes, so no frame calls into it meanwhile.
        CompressionVisualiserProbe (*this).context().detach();
    }

    void renderOpenGL() override
    {
        CompressionVisualiser::renderOpenGL();

        using namespace juce::gl;
        const auto scale = CompressionVisualiserProbe (*this).context().getRenderingScale();
        const auto w = static_cast<int> (getWidth() * scale);
        const auto h = static_cast<int> (getHeight() * scale);
        juce::Image image (juce::Image::ARGB, w, h, false);
        std::vector<juce::uint8> rgba (static_cast<size_t> (w * h * 4));
        glPixelStorei (GL_PACK_ALIGNMENT, 1);
        glReadPixels (0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto* p = rgba.data() + 4 * ((h - 1 - y) * w + x); // OpenGL's rows run upwards
                image.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
            }

        frame = image;
        ++frames;
    }

    juce::Image frame;
    int frames = 0;
};

/** A display 300 x 400 in a window of its own, at rendering scale 1: the
    bands' centre line is at y 200 and half a band's full height is 198.
    Levels 0, gain 1, no marks, no glow and no marker unless a test sets them;
    the fading timer ticks only when a test says so.
*/
class Drawing : public ::testing::Test
{
protected:
    static constexpr int width = 300;
    static constexpr int height = 400;

    void SetUp() override
    {
        visualiser.setBounds (0, 0, width, height);
        visualiser.addToDesktop (0);
        visualiser.setVisible (true);

        probe.stopTimer();
        probe.setColumns (width, 0.0f, 0.0f, 1.0f);
        probe.gainReductionFade() = 0.0f;
        probe.thresholdAlpha() = 0.0f;
    }

    /** The first frame drawn after this call. */
    const juce::Image& renderFrame()
    {
        const auto before = visualiser.frames;
        visualiser.requestFrame();
        EXPECT_TRUE (MessagePump::runUntil ([&] { return visualiser.frames > before; }, 5000));
        EXPECT_EQ (visualiser.frame.getWidth(), width);
        return visualiser.frame;
    }

    ReadBackVisualiser visualiser;
    CompressionVisualiserProbe probe{ visualiser };
};

const juce::Colour background{ 0xff1a1a1a };

bool isBackground (juce::Colour c)
{
    const auto near = [] (int a, int b) { return std::abs (a - b) <= 1; };
    return near (c.getRed(), 0x1a) && near (c.getGreen(), 0x1a) && near (c.getBlue(), 0x1a);
}

/** White at alpha 0x20 over the background: a grey of about 55. */
bool isGridGrey (juce::Colour c)
{
    return std::abs (c.getRed() - c.getBlue()) <= 2 && c.getRed() > 45 && c.getRed() < 65;
}

/** How much redder than blue a pixel is: the marker's and the glow's mark. */
int redness (juce::Colour c) { return c.getRed() - c.getBlue(); }

/** The brightest red of three pixel columns around x: a line at a whole x may fall either side. */
int brightestAround (const juce::Image& image, int x, int y)
{
    int brightest = 0;
    for (int dx = -1; dx <= 1; ++dx)
        brightest = std::max (brightest, static_cast<int> (image.getPixelAt (x + dx, y).getRed()));
    return brightest;
}
} // namespace

TEST_F (Drawing, GridLinesLieAtTheDecibelFractionsAndTheLowerHalfHasNoMinus36Line)
{
    const auto& frame = renderFrame();
    ASSERT_TRUE (isBackground (frame.getPixelAt (150, 30)));

    // Upper lines at 0.292, 0.499, 0.749 and 0.984 of half the height (200),
    // the lower ones mirrored; the 0 dB lines lie on the edges.
    for (const auto y : { 58.41f, 99.76f, 149.76f, 196.83f, 341.59f, 300.24f, 250.24f })
    {
        const auto row = static_cast<int> (y);
        const auto lit = [&] (int x)
        { return isGridGrey (frame.getPixelAt (x, row)) || isGridGrey (frame.getPixelAt (x, row + 1)); };
        EXPECT_TRUE (lit (1) && lit (150) && lit (298)) << "grid line at y " << y;
        EXPECT_TRUE (isBackground (frame.getPixelAt (150, row - 4))) << "above the line at y " << y;
        EXPECT_TRUE (isBackground (frame.getPixelAt (150, row + 5))) << "below the line at y " << y;
    }

    EXPECT_TRUE (isBackground (frame.getPixelAt (150, 203))) << "no -36 dB line in the lower half";
    EXPECT_TRUE (isBackground (frame.getPixelAt (150, 204)));
}

TEST_F (Drawing, AColumnWhoseLevelIsNotANumberIsDrawnAtZero)
{
    probe.setColumns (width, 0.4f, 0.5f, 1.0f); // the output band spans y 101 to 299
    probe.outputLevels()[100] = 0.0f;
    probe.inputLevels()[200] = 0.0f;
    const auto zeros = renderFrame().createCopy();
    EXPECT_GT (zeros.getPixelAt (60, 120).getBlue(), 100) << "the band around the columns";

    probe.outputLevels()[100] = std::numeric_limits<float>::quiet_NaN();
    probe.inputLevels()[200] = std::numeric_limits<float>::quiet_NaN();
    const auto& notNumbers = renderFrame();

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ (notNumbers.getPixelAt (x, y), zeros.getPixelAt (x, y)) << "at " << x << ", " << y;
}

TEST_F (Drawing, ABarLineWinsOverABeatLineInTheSameColumn)
{
    probe.barMarks()[100] = true;
    probe.beatMarks()[150] = true;
    probe.barMarks()[200] = probe.beatMarks()[200] = true;
    constexpr int row = 30; // between grid lines, far from the bands

    const auto& bothShown = renderFrame();
    const auto bar = brightestAround (bothShown, 100, row);
    const auto beat = brightestAround (bothShown, 150, row);
    EXPECT_GT (beat, background.getRed() + 20);
    EXPECT_GT (bar, beat + 20);
    EXPECT_NEAR (brightestAround (bothShown, 200, row), bar, 2) << "one bar line, no beat line over it";
    EXPECT_TRUE (isBackground (bothShown.getPixelAt (250, row)));

    visualiser.setBarLinesVisible (false);
    const auto& barsHidden = renderFrame();
    EXPECT_NEAR (brightestAround (barsHidden, 200, row), beat, 2) << "the beat line instead";
    EXPECT_NEAR (brightestAround (barsHidden, 150, row), beat, 2);
    EXPECT_LE (brightestAround (barsHidden, 100, row), background.getRed() + 1);

    visualiser.setBeatLinesVisible (false);
    const auto& bothHidden = renderFrame();
    for (const auto x : { 100, 150, 200 })
        EXPECT_LE (brightestAround (bothHidden, x, row), background.getRed() + 1) << "x " << x;
}

TEST_F (Drawing, ThresholdMarker)
{
    const struct
    {
        float decibels, alpha;
        int row; // -1: no marker
    } cases[] = {
        { 0.0f, 1.0f, -1 },     // 0 dB is never marked
        { -20.0f, 1.0f, 180 },  // 0.9 of 198 below the inset's top at 2
        { -20.0f, 0.004f, -1 }, // alpha byte 1: below 0.01
        { -20.0f, 0.02f, 180 }, // alpha byte 5: drawn
        { -36.0f, 1.0f, 196 },  // the floor depth
        { -100.0f, 1.0f, 196 }, // gain 0, shown at the floor
        { -150.0f, 1.0f, 196 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.decibels << " dB at alpha " << c.alpha);
        visualiser.setThresholdDecibels (c.decibels);
        probe.thresholdAlpha() = c.alpha;
        const auto& frame = renderFrame();

        int reddestRow = -1, reddest = 2; // the grid and the bands are grey and blue
        for (int y = 0; y < height; ++y)
            if (const auto r = redness (frame.getPixelAt (150, y)); r > reddest)
                reddest = r, reddestRow = y;

        if (c.row < 0)
        {
            EXPECT_EQ (reddestRow, -1);
        }
        else
        {
            EXPECT_NEAR (reddestRow, c.row, 1);
        }
    }
}

TEST_F (Drawing, GlowFadesWhileTheThresholdIsAtZeroWithoutReduction)
{
    probe.gainReductionFade() = 1.0f;
    visualiser.setThresholdDecibels (0.0f);
    const auto& glowing = renderFrame(); // no reduction: the glow lies at the inset's top
    EXPECT_GT (redness (glowing.getPixelAt (150, 2)), 100);

    for (int tick = 0; tick < 152; ++tick)
        probe.tickTimer();
    const auto& faded = renderFrame();
    for (int y = 0; y < 6; ++y)
        EXPECT_LE (std::abs (redness (faded.getPixelAt (150, y))), 1) << "row " << y;

    // Any reduction brings it back in full at the next tick.
    probe.setColumns (width, 0.0f, 0.0f, 0.5f);
    renderFrame();
    probe.tickTimer();
    EXPECT_EQ (probe.gainReductionFade(), 1.0f);
    EXPECT_GT (redness (renderFrame().getPixelAt (150, 101)), 100) << "reduction 0.5 hangs half way down";
}

//==============================================================================
namespace
{
/** Records a frame's drawing operations instead of sending them to OpenGL. */
struct FrameRecorder : CompressionVisualiser::FrameTarget
{
    struct Draw
    {
        Primitive primitive;
        std::vector<float> vertices;
        std::array<float, 4> colour;
        float lineWidth;
        bool blending, smoothing;
    };

    void begin (int viewportWidth, int viewportHeight, float w, float h, juce::Colour clear) override
    {
        viewport = { viewportWidth, viewportHeight };
        size = { w, h };
        clearColour = clear;
        draws.clear();
    }

    void setBlending (bool on) override { blending = on; }
    void setLineSmoothing (bool on) override { smoothing = on; }
    void setLineWidth (float w) override { lineWidth = w; }
    void setColour (float r, float g, float b, float a) override { colour = { r, g, b, a }; }
    void draw (Primitive primitive, const std::vector<float>& vertices) override
    {
        draws.push_back ({ primitive, vertices, colour, lineWidth, blending, smoothing });
    }

    /** The draws of strips in the glow's colour. */
    std::vector<Draw> glowPasses() const
    {
        std::vector<Draw> passes;
        for (const auto& d : draws)
            if (d.primitive == Primitive::lineStrip && d.colour[1] == 81.0f / 255.0f)
                passes.push_back (d);
        return passes;
    }

    /** The draws of segments in the marker's colour. */
    std::vector<Draw> markers() const
    {
        std::vector<Draw> lines;
        for (const auto& d : draws)
            if (d.primitive == Primitive::lines && d.colour[1] == 81.0f / 255.0f)
                lines.push_back (d);
        return lines;
    }

    juce::Point<int> viewport;
    juce::Point<float> size;
    juce::Colour clearColour;
    std::vector<Draw> draws;
    std::array<float, 4> colour{};
    float lineWidth = 0.0f;
    bool blending = false, smoothing = false;
};

/** A visualiser off screen, drawn into a recorder from the test's thread. */
class RecordedFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        probe.stopTimer();
        probe.setColumns (100, 0.2f, 0.3f, 0.5f);
    }

    const FrameRecorder& draw (float w, float h, float scale)
    {
        visualiser.drawFrame (recorder, w, h, scale);
        return recorder;
    }

    CompressionVisualiser visualiser;
    CompressionVisualiserProbe probe{ visualiser };
    FrameRecorder recorder;
};
} // namespace

TEST_F (RecordedFrame, EveryLayerInOrderWithItsWidthAtRenderingScale2)
{
    using Primitive = FrameRecorder::Primitive;
    probe.barMarks()[10] = true;
    probe.beatMarks()[20] = true;
    visualiser.setThresholdDecibels (-20.0f);
    visualiser.setThresholdHovered (true);

    const auto& frame = draw (100.0f, 50.0f, 2.0f);
    EXPECT_EQ (frame.viewport, juce::Point<int> (200, 100));
    EXPECT_EQ (frame.size, juce::Point<float> (100.0f, 50.0f));
    EXPECT_EQ (frame.clearColour, juce::Colour (0xff1a1a1a));

    const auto orange = std::array<float, 3>{ 1.0f, 81.0f / 255.0f, 33.0f / 255.0f };
    const struct
    {
        Primitive primitive;
        size_t vertices;
        std::array<float, 4> colour;
        float lineWidth;
        bool smoothing;
    } expected[] = {
        { Primitive::lines, 9 * 4, { 1.0f, 1.0f, 1.0f, 32.0f / 255.0f }, 1.0f, false }, // grid
        { Primitive::lines, 4, { 1.0f, 1.0f, 1.0f, 0.3f }, 1.5f, false },               // bar line
        { Primitive::lines, 4, { 1.0f, 1.0f, 1.0f, 0.15f }, 1.0f, false },              // beat line
        { Primitive::triangles, 99 * 12, { 0x33 / 255.0f, 0x76 / 255.0f, 0xd5 / 255.0f, 0x9f / 255.0f }, 1.0f, true },
        { Primitive::lineStrip, 100 * 2, { 0x58 / 255.0f, 0x9d / 255.0f, 1.0f, 1.0f }, 1.0f, true }, // outlines
        { Primitive::lineStrip, 100 * 2, { 0x58 / 255.0f, 0x9d / 255.0f, 1.0f, 1.0f }, 1.0f, true },
        { Primitive::triangles, 99 * 12, { 0x1d / 255.0f, 0x7d / 255.0f, 0xdb / 255.0f, 0x40 / 255.0f }, 1.0f, true },
        { Primitive::lineStrip, 100 * 2, { orange[0], orange[1], orange[2], 0.075f }, 8.0f, true }, // glow
        { Primitive::lineStrip, 100 * 2, { orange[0], orange[1], orange[2], 0.15f }, 6.0f, true },
        { Primitive::lineStrip, 100 * 2, { orange[0], orange[1], orange[2], 0.3f }, 4.0f, true },
        { Primitive::lineStrip, 100 * 2, { orange[0], orange[1], orange[2], 0.6f }, 2.0f, true },
        { Primitive::lines, 4, { orange[0], orange[1], orange[2], 1.0f }, 3.0f, false }, // marker
    };

    ASSERT_EQ (frame.draws.size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (testing::Message() << "draw " << i);
        const auto& d = frame.draws[i];
        EXPECT_EQ (d.primitive, expected[i].primitive);
        EXPECT_EQ (d.vertices.size(), expected[i].vertices);
        for (size_t c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ (d.colour[c], expected[i].colour[c]);
        EXPECT_FLOAT_EQ (d.lineWidth, expected[i].lineWidth);
        EXPECT_TRUE (d.blending);
        EXPECT_EQ (d.smoothing, expected[i].smoothing);
    }
    EXPECT_FALSE (frame.blending) << "blending off after the frame";
    EXPECT_FALSE (frame.smoothing);

    // The bar line at column 10 and the beat line at column 20 run the full height.
    EXPECT_EQ (frame.draws[1].vertices, (std::vector<float>{ 10.0f, 0.0f, 10.0f, 50.0f }));
    EXPECT_EQ (frame.draws[2].vertices, (std::vector<float>{ 20.0f, 0.0f, 20.0f, 50.0f }));
}

TEST_F (RecordedFrame, BandsGlowAndMarkerLieOnTheInsetTopWhenTheHeightIsFourOrLess)
{
    visualiser.setThresholdDecibels (-20.0f);
    visualiser.setThresholdHovered (true);
    const auto& frame = draw (100.0f, 4.0f, 1.0f);

    for (const auto& d : frame.draws)
    {
        if (d.primitive == FrameRecorder::Primitive::lines && d.colour[1] == 1.0f)
            continue; // grid, beat and bar lines
        for (size_t i = 1; i < d.vertices.size(); i += 2)
            ASSERT_EQ (d.vertices[i], 2.0f);
    }
    EXPECT_EQ (frame.markers().size(), 1u);
}

TEST_F (RecordedFrame, WithoutColumnsOnlyTheGridAndTheMarkerAreDrawn)
{
    CompressionVisualiser fresh;
    CompressionVisualiserProbe freshProbe (fresh);
    freshProbe.stopTimer();
    fresh.setThresholdDecibels (-6.0f);
    fresh.setThresholdHovered (true);
    fresh.drawFrame (recorder, 100.0f, 50.0f, 1.0f);

    ASSERT_EQ (recorder.draws.size(), 2u);
    EXPECT_EQ (recorder.draws[0].vertices.size(), 36u);
    EXPECT_EQ (recorder.markers().size(), 1u);
}

TEST_F (RecordedFrame, MarkerAndGlowAreGoneAfter152TicksOfFading)
{
    // The marker fades once hovering ends.
    visualiser.setThresholdDecibels (-20.0f);
    visualiser.setThresholdHovered (true);
    visualiser.setThresholdHovered (false);
    for (int tick = 0; tick < 151; ++tick)
        probe.tickTimer();
    EXPECT_EQ (draw (100.0f, 50.0f, 1.0f).markers().size(), 1u) << "drawn after 151 ticks";
    probe.tickTimer();
    EXPECT_TRUE (draw (100.0f, 50.0f, 1.0f).markers().empty()) << "gone after 152";
    EXPECT_EQ (draw (100.0f, 50.0f, 1.0f).glowPasses().size(), 4u) << "a threshold below 0 dB keeps the glow";

    for (int tick = 0; tick < 200; ++tick)
        probe.tickTimer();
    EXPECT_EQ (probe.thresholdAlpha(), 0.005f) << "it fades no further";

    // The glow fades while the threshold is at 0 dB and nothing is reduced.
    probe.setColumns (100, 0.2f, 0.3f, 1.0f);
    visualiser.setThresholdDecibels (0.0f);
    draw (100.0f, 50.0f, 1.0f); // the frame finds no reduction
    for (int tick = 0; tick < 151; ++tick)
        probe.tickTimer();
    EXPECT_EQ (draw (100.0f, 50.0f, 1.0f).glowPasses().size(), 4u) << "drawn after 151 ticks";
    probe.tickTimer();
    EXPECT_TRUE (draw (100.0f, 50.0f, 1.0f).glowPasses().empty()) << "gone after 152";

    // Hovering brings the marker back at once, at full opacity.
    visualiser.setThresholdDecibels (-10.0f);
    visualiser.setThresholdHovered (true);
    ASSERT_EQ (draw (100.0f, 50.0f, 1.0f).markers().size(), 1u);
    EXPECT_EQ (recorder.markers()[0].colour[3], 1.0f);
}

TEST_F (RecordedFrame, MarkerNeedsAnAlphaByteOfThreeOrMore)
{
    visualiser.setThresholdDecibels (-20.0f);
    const struct
    {
        float alpha;
        bool drawn;
    } cases[] = { { 0.0f, false }, { 0.004f, false }, { 0.0098f, false }, { 0.0118f, true }, { 0.02f, true } };

    for (const auto& c : cases)
    {
        probe.thresholdAlpha() = c.alpha;
        EXPECT_EQ (draw (100.0f, 50.0f, 1.0f).markers().size(), c.drawn ? 1u : 0u) << "alpha " << c.alpha;
    }
}

TEST_F (RecordedFrame, TheFirstFrameDrawsTheGlowOverEveryColumn)
{
    // The frame's arrays start with room for 2048 columns: widths below, at
    // and beyond that room, each on a visualiser's very first frame.
    for (const auto columns : { 100, 2048, 2049 })
    {
        SCOPED_TRACE (testing::Message() << columns << " columns");
        CompressionVisualiser fresh;
        CompressionVisualiserProbe freshProbe (fresh);
        freshProbe.stopTimer();
        freshProbe.setColumns (columns, 0.2f, 0.3f, 0.5f);
        fresh.drawFrame (recorder, static_cast<float> (columns), 50.0f, 1.0f);

        EXPECT_EQ (freshProbe.glGainReduction().size(), static_cast<size_t> (columns));
        EXPECT_FLOAT_EQ (freshProbe.maxGainReduction(), 0.5f);

        // Four passes of one strip at half the depth: 0.5 of 23 below the inset's top.
        const auto passes = recorder.glowPasses();
        ASSERT_EQ (passes.size(), 4u);
        for (const auto& pass : passes)
        {
            ASSERT_EQ (pass.vertices.size(), static_cast<size_t> (columns) * 2);
            for (size_t i = 1; i < pass.vertices.size(); i += 2)
                ASSERT_FLOAT_EQ (pass.vertices[i], 13.5f) << "point " << i / 2;
        }
    }
}

TEST_F (RecordedFrame, MarkerStaysAtFullOpacityWhileTheThresholdIsHovered)
{
    visualiser.setThresholdDecibels (-20.0f);
    visualiser.setThresholdHovered (true);
    for (int tick = 0; tick < 200; ++tick) // well past the 152 ticks that fade it out
        probe.tickTimer();

    const auto markers = draw (100.0f, 50.0f, 1.0f).markers();
    ASSERT_EQ (markers.size(), 1u);
    EXPECT_EQ (markers[0].colour[3], 1.0f);
}
