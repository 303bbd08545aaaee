/*
 * Feeds small synthetic images to a blur and checks the stored result for size, format, symmetry,
 * falloff and behaviour at the borders. Each test builds a source with filled(), passes it to
 * update() and reads getImage(). Where rounding matters, the comparison uses the premultiplied
 * pixels as stored, because converting them back to plain colours loses precision.
 */
#include "editor/CachedBlur.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::Image filled (int width, int height, juce::Colour colour, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    // A software image keeps its pixels in ordinary memory, where storedPixel() can read them
    // directly.
    juce::Image image (format, width, height, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

/** The premultiplied pixel as it is stored. */
juce::PixelARGB storedPixel (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // The cast holds only for ARGB images, whose pixels have the layout of PixelARGB; do not pass
    // RGB or single-channel images here.
    return *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
}

bool samePixel (juce::PixelARGB a, juce::PixelARGB b) { return a.getNativeARGB() == b.getNativeARGB(); }
} // namespace

TEST (CachedBlur, HoldsNothingUntilTheFirstValidImage)
{
    melatonin::CachedBlur blur (8);
    EXPECT_FALSE (blur.hasImage());

    // An invalid image is ignored, even as the first one.
    blur.update (juce::Image());
    EXPECT_FALSE (blur.hasImage());
    EXPECT_FALSE (blur.getImage().isValid());

    blur.update (filled (4, 3, juce::Colours::red));
    EXPECT_TRUE (blur.hasImage());
}

TEST (CachedBlur, ResultHasTheSourcesSizeInArgb)
{
    const struct
    {
        int width, height;
        juce::Image::PixelFormat format;
    } cases[] = {
        { 66, 32, juce::Image::ARGB },          { 132, 64, juce::Image::ARGB }, { 264, 128, juce::Image::ARGB },
        { 66, 32, juce::Image::RGB },           { 1, 1, juce::Image::ARGB },    { 3, 200, juce::Image::ARGB },
        { 200, 2, juce::Image::SingleChannel },
    };

    // One blur takes all the cases in turn, so each update must also cope with a size or format
    // that differs from the last. Several cases are narrower or lower than the radius of 8.
    melatonin::CachedBlur blur (8);
    for (const auto& c : cases)
    {
        blur.update (filled (c.width, c.height, juce::Colours::orange, c.format));
        EXPECT_EQ (blur.getImage().getBounds(), juce::Rectangle<int> (c.width, c.height))
            << c.width << " x " << c.height;
        EXPECT_EQ (blur.getImage().getFormat(), juce::Image::ARGB);
    }
}

TEST (CachedBlur, LeavesTheSourceAlone)
{
    auto source = filled (40, 40, juce::Colours::transparentBlack);
    source.setPixelAt (20, 20, juce::Colours::white);

    melatonin::CachedBlur blur (8);
    blur.update (source);
    EXPECT_EQ (source.getPixelAt (20, 20), juce::Colours::white);
    // This neighbour would pick up some white if the blur worked in the source's own pixels.
    EXPECT_EQ (source.getPixelAt (21, 20), juce::Colours::transparentBlack);
}

TEST (CachedBlur, FlatImageStaysFlat)
{
    // Half-transparent, so the stored levels are premultiplied.
    const auto source = filled (50, 30, juce::Colour (0x80c08040));
    // Red 0xc0 at alpha 0x80 is stored as about 192 * 128 / 255 = 96, not as 192.
    const auto expected = storedPixel (source, 0, 0);

    melatonin::CachedBlur blur (8);
    blur.update (source);
    // The average of equal pixels is that same pixel, so even one level of rounding drift, or a
    // border mixed with transparent black, fails here.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_TRUE (samePixel (storedPixel (blur.getImage(), x, y), expected)) << x << ", " << y;
}

TEST (CachedBlur, BrightSpotSpreadsSymmetrically)
{
    // An odd size gives the middle pixel 20 neighbours on either side, so every mirrored offset
    // stays inside the image.
    constexpr int size = 41, middle = 20;
    auto source = filled (size, size, juce::Colours::transparentBlack);
    source.clear ({ middle - 1, middle - 1, 3, 3 }, juce::Colours::white);

    melatonin::CachedBlur blur (8);
    blur.update (source);
    const auto& result = blur.getImage();

    // Offsets count from the middle pixel; the white block covers -1 to 1 in both directions.
    const auto alpha = [&] (int dx, int dy) { return (int) storedPixel (result, middle + dx, middle + dy).getAlpha(); };

    // Mirror symmetry, exact; the same passes along rows and columns make it
    // symmetric about the diagonal too, but for rounding between them.
    for (int dy = 0; dy <= middle; ++dy)
    {
        for (int dx = 0; dx <= middle; ++dx)
        {
            const auto here = storedPixel (result, middle + dx, middle + dy);
            ASSERT_TRUE (samePixel (here, storedPixel (result, middle - dx, middle + dy))) << dx << ", " << dy;
            ASSERT_TRUE (samePixel (here, storedPixel (result, middle + dx, middle - dy))) << dx << ", " << dy;
            ASSERT_NEAR (alpha (dx, dy), alpha (dy, dx), 1) << dx << ", " << dy;
        }
    }

    // Falls off from the middle and reaches no further than its three boxes.
    EXPECT_GT (alpha (0, 0), alpha (3, 0));
    EXPECT_GT (alpha (3, 0), alpha (6, 0));
    EXPECT_GT (alpha (6, 0), 0);
    // Offset 12 is 11 pixels from the nearest white one at offset 1, already out of the blur's
    // reach.
    EXPECT_EQ (alpha (12, 0), 0);
    EXPECT_EQ (alpha (12, 12), 0);
}

TEST (CachedBlur, EdgeFallsOffLikeAGaussianOfRadiusEight)
{
    // Opaque up to x = 29, transparent from 30: across the edge the blur
    // follows the integral of a Gaussian of standard deviation 4 (half the
    // radius), centred on the edge at 29.5.
    auto source = filled (80, 12, juce::Colours::transparentBlack);
    source.clear ({ 0, 0, 30, 12 }, juce::Colours::white);

    melatonin::CachedBlur blur (8);
    blur.update (source);

    // At x = 29 the distance is -0.5 and the expected alpha about 140; at x = 30 it is 0.5 and
    // about 115, the two lying evenly around 127.5.
    const auto gaussianEdge = [] (double distance)
    { return 255.0 * 0.5 * std::erfc (distance / (4.0 * std::sqrt (2.0))); };
    // Box passes only approximate a Gaussian, hence the tolerance of 8 levels. Any row would do,
    // as the image does not vary from top to bottom.
    for (const int x : { 22, 26, 29, 30, 33, 37 })
        EXPECT_NEAR (storedPixel (blur.getImage(), x, 6).getAlpha(), gaussianEdge (x - 29.5), 8.0) << "x " << x;
}

TEST (CachedBlur, EdgesRepeatTheEdgePixels)
{
    // Opaque on the left, transparent on the right: beyond the left edge the
    // blur sees more of the same opaque colour, so that edge stays opaque.
    auto source = filled (60, 20, juce::Colours::transparentBlack);
    source.clear ({ 0, 0, 30, 20 }, juce::Colours::red);

    melatonin::CachedBlur blur (8);
    blur.update (source);
    // Takes in the first and last rows, so the corners must hold their values under the vertical
    // passes too.
    for (int y = 0; y < 20; ++y)
    {
        EXPECT_EQ (blur.getImage().getPixelAt (0, y), juce::Colours::red) << "row " << y;
        EXPECT_EQ (blur.getImage().getPixelAt (59, y).getAlpha(), 0) << "row " << y;
    }
}

TEST (CachedBlur, EdgesOfTranslucentShapesKeepTheirColour)
{
    // White beside transparent: blurred as premultiplied pixels, the fringe
    // fades out in white and never darkens towards the transparent black.
    auto source = filled (60, 10, juce::Colours::transparentBlack);
    source.clear ({ 0, 0, 30, 10 }, juce::Colours::white);

    melatonin::CachedBlur blur (8);
    blur.update (source);
    for (int x = 0; x < 60; ++x)
    {
        const auto stored = storedPixel (blur.getImage(), x, 5);
        // In a premultiplied pixel no colour channel may exceed alpha; one that did would have no
        // valid plain colour.
        ASSERT_LE (stored.getRed(), stored.getAlpha()) << x;
        ASSERT_LE (stored.getGreen(), stored.getAlpha()) << x;
        ASSERT_LE (stored.getBlue(), stored.getAlpha()) << x;
        // Converting back divides by alpha, so one level of rounding at alpha 32 already shifts
        // the colour by about 255 / 32 = 8. Fainter pixels would fail the limit of 248 through
        // rounding alone.
        if (stored.getAlpha() > 32)
        {
            EXPECT_GE (blur.getImage().getPixelAt (x, 5).getRed(), 248) << x;
        }
    }
    EXPECT_GT (storedPixel (blur.getImage(), 32, 5).getAlpha(), 0) << "the white spreads past its edge";
    EXPECT_LT (storedPixel (blur.getImage(), 29, 5).getAlpha(), 255) << "and fades before it";
}

TEST (CachedBlur, EachUpdateReplacesTheResult)
{
    melatonin::CachedBlur blur (8);
    blur.update (filled (30, 20, juce::Colours::white));
    // Copying a juce::Image shares its pixels, so the next update must not write into the ones
    // this copy still holds.
    const auto first = blur.getImage();
    EXPECT_EQ (first.getPixelAt (10, 10), juce::Colours::white);

    blur.update (filled (30, 20, juce::Colours::blue));
    EXPECT_EQ (blur.getImage().getPixelAt (10, 10), juce::Colours::blue);
    EXPECT_EQ (first.getPixelAt (10, 10), juce::Colours::white) << "an image handed out earlier keeps its pixels";

    // A smaller source must shrink the result and leave nothing of the 30 x 20 image around it.
    blur.update (filled (7, 9, juce::Colours::green));
    EXPECT_EQ (blur.getImage().getBounds(), juce::Rectangle<int> (7, 9));
    EXPECT_EQ (blur.getImage().getPixelAt (3, 4), juce::Colours::green);

    blur.update (juce::Image());
    EXPECT_EQ (blur.getImage().getBounds(), juce::Rectangle<int> (7, 9)) << "an invalid image changes nothing";
}

TEST (CachedBlur, RadiusZeroCopies)
{
    auto source = filled (9, 9, juce::Colours::transparentBlack);
    source.setPixelAt (4, 4, juce::Colours::white);

    // With no radius there is nothing to average, so the single white pixel must stay sharp and
    // its neighbour empty.
    melatonin::CachedBlur blur (0);
    blur.update (source);
    EXPECT_EQ (blur.getImage().getPixelAt (4, 4), juce::Colours::white);
    EXPECT_EQ (blur.getImage().getPixelAt (5, 4), juce::Colours::transparentBlack);
}
