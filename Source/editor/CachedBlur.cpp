#include "CachedBlur.h"

#include <cmath>
#include <cstring>

namespace melatonin
{
namespace
{
    constexpr int bytesPerPixel = 4;

    /** Radii of three box blurs whose sequence approximates a Gaussian of the
        given standard deviation: the box widths are the odd widths around the
        ideal one, mixed so that the variances add up to sigma squared.
    */
    std::array<int, 3> boxRadiiFor (double sigma)
    {
        constexpr int passes = 3;
        const double variance = sigma * sigma;
        int lower = static_cast<int> (std::floor (std::sqrt (12.0 * variance / passes + 1.0)));
        if (lower % 2 == 0)
            --lower;

        const double lowerCountIdeal =
            (12.0 * variance - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) / (-4.0 * lower - 4.0);
        const int lowerCount = static_cast<int> (std::lround (lowerCountIdeal));

        std::array<int, 3> radii{};
        for (int i = 0; i < passes; ++i)
            radii[static_cast<size_t> (i)] = ((i < lowerCount ? lower : lower + 2) - 1) / 2;
        return radii;
    }

    /** One box blur of radius r along a line of n pixels (four interleaved
        channels, premultiplied), from src into dst; outside the line the end
        pixels repeat. Averages are rounded to the nearest level. As every
        channel gets the same weights, no colour ever exceeds its alpha.
    */
    void boxPass (const juce::uint8* src, juce::uint8* dst, int n, int r) noexcept
    {
        const auto width = static_cast<juce::uint32> (2 * r + 1);
        // Division by the width as a multiplication: exact for these sums,
        // which stay far below 2^32 / width.
        const juce::uint64 reciprocal = ((juce::uint64 (1) << 32) + width - 1) / width;
        const juce::uint32 half = width / 2;
        const int last = n - 1;

        juce::uint32 sum[bytesPerPixel];
        for (int c = 0; c < bytesPerPixel; ++c)
        {
            sum[c] = static_cast<juce::uint32> (r + 1) * src[c];
            for (int i = 1; i <= r; ++i)
                sum[c] += src[juce::jmin (i, last) * bytesPerPixel + c];
        }

        for (int x = 0; x < n; ++x)
        {
            const auto* entering = src + juce::jmin (x + r + 1, last) * bytesPerPixel;
            const auto* leaving = src + juce::jmax (x - r, 0) * bytesPerPixel;
            auto* out = dst + x * bytesPerPixel;

            for (int c = 0; c < bytesPerPixel; ++c)
            {
                out[c] = static_cast<juce::uint8> (((sum[c] + half) * reciprocal) >> 32);
                sum[c] = sum[c] + entering[c] - leaving[c];
            }
        }
    }
} // namespace

//==============================================================================
CachedBlur::CachedBlur (int radius)
    : boxRadii (boxRadiiFor (juce::jmax (0, radius) / 2.0))
{
}

void CachedBlur::update (const juce::Image& source)
{
    if (! source.isValid() || source.getWidth() <= 0 || source.getHeight() <= 0)
        return;

    copyIntoBlurred (source);

    const auto longest = static_cast<size_t> (juce::jmax (source.getWidth(), source.getHeight()) * bytesPerPixel);
    if (lineA.size() < longest)
    {
        lineA.resize (longest);
        lineB.resize (longest);
    }

    juce::Image::BitmapData pixels (blurred, juce::Image::BitmapData::readWrite);
    blurRows (pixels);
    blurColumns (pixels);
}

void CachedBlur::copyIntoBlurred (const juce::Image& source)
{
    const int width = source.getWidth();
    const int height = source.getHeight();

    // The held image is reused when nobody else refers to it; otherwise a
    // reference handed out earlier would change under its holder.
    if (blurred.getWidth() != width || blurred.getHeight() != height || blurred.getReferenceCount() > 1)
        blurred = juce::Image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());

    const auto argb = source.getFormat() == juce::Image::ARGB ? source : source.convertedToFormat (juce::Image::ARGB);

    const juce::Image::BitmapData from (argb, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (blurred, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), static_cast<size_t> (width * bytesPerPixel));
}

void CachedBlur::blurLine (int length)
{
    for (const int r : boxRadii)
    {
        if (r == 0)
            continue;
        boxPass (lineA.data(), lineB.data(), length, r);
        std::swap (lineA, lineB);
    }
}

void CachedBlur::blurRows (juce::Image::BitmapData& pixels)
{
    const auto rowBytes = static_cast<size_t> (pixels.width * bytesPerPixel);
    for (int y = 0; y < pixels.height; ++y)
    {
        auto* row = pixels.getLinePointer (y);
        std::memcpy (lineA.data(), row, rowBytes);
        blurLine (pixels.width);
        std::memcpy (row, lineA.data(), rowBytes);
    }
}

void CachedBlur::blurColumns (juce::Image::BitmapData& pixels)
{
    for (int x = 0; x < pixels.width; ++x)
    {
        for (int y = 0; y < pixels.height; ++y)
            std::memcpy (lineA.data() + y * bytesPerPixel, pixels.getPixelPointer (x, y), bytesPerPixel);

        blurLine (pixels.height);

        for (int y = 0; y < pixels.height; ++y)
            std::memcpy (pixels.getPixelPointer (x, y), lineA.data() + y * bytesPerPixel, bytesPerPixel);
    }
}
} // namespace melatonin
