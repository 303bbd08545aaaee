#include "CachedBlur.h"

#include "engine/dsp/VectorClones.h"

#include <cmath>
#include <cstring>

namespace melatonin
{
namespace
{
    constexpr int channels = 4;

    // Between the passes each level carries seven more bits, so the six
    // roundings cost no visible precision, even in faint, wide tails, and the
    // levels still fit signed 16-bit lanes, which every vector unit packs.
    constexpr int extraBits = 7;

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

    /** One box blur of radius r down the columns of a block of rows, from
        src into dst: every row holds rowLength levels and each level is
        averaged with the levels above and below it in its own column, the
        first and last rows repeating beyond the block. Averages are rounded
        to the nearest step. As every channel gets the same weights, no
        premultiplied colour ever exceeds its alpha.

        Each step runs along a whole row, so the compiler turns the inner
        loops into vector code.
    */
    KESTRANE_VECTOR_CLONES void columnPass (const juce::int16* src, juce::int16* dst, juce::int32* sums, int rows,
                                            int rowLength, int r) noexcept
    {
        const auto length = static_cast<size_t> (rowLength);
        const auto rowAt = [&] (int y) { return src + static_cast<size_t> (juce::jlimit (0, rows - 1, y)) * length; };

        // The sums stay below 2^24, so they are exact as floats, and for an
        // odd width no average lies close enough to a half step for the
        // rounded reciprocal to change its rounding.
        const float reciprocal = 1.0f / static_cast<float> (2 * r + 1);

        const auto* first = rowAt (0);
        for (size_t i = 0; i < length; ++i)
            sums[i] = (r + 1) * first[i];
        for (int k = 1; k <= r; ++k)
        {
            const auto* row = rowAt (k);
            for (size_t i = 0; i < length; ++i)
                sums[i] += row[i];
        }

        for (int y = 0; y < rows; ++y)
        {
            auto* out = dst + static_cast<size_t> (y) * length;
            for (size_t i = 0; i < length; ++i)
                out[i] = static_cast<juce::int16> (static_cast<float> (sums[i]) * reciprocal + 0.5f);

            const auto* entering = rowAt (y + r + 1);
            const auto* leaving = rowAt (y - r);
            for (size_t i = 0; i < length; ++i)
                sums[i] = sums[i] + entering[i] - leaving[i];
        }
    }

    /** Swaps the rows and columns of an image of pixels of four levels. */
    void transpose (const juce::int16* src, juce::int16* dst, int width, int height) noexcept
    {
        constexpr auto pixelBytes = channels * sizeof (juce::int16);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy (
                    dst + (static_cast<size_t> (x) * static_cast<size_t> (height) + static_cast<size_t> (y)) * channels,
                    src + (static_cast<size_t> (y) * static_cast<size_t> (width) + static_cast<size_t> (x)) * channels,
                    pixelBytes);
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

    const int width = source.getWidth();
    const int height = source.getHeight();

    // The held image is reused when nobody else refers to it; otherwise a
    // reference handed out earlier would change under its holder.
    if (blurred.getWidth() != width || blurred.getHeight() != height || blurred.getReferenceCount() > 1)
        blurred = juce::Image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());

    const auto levels = static_cast<size_t> (width) * static_cast<size_t> (height) * channels;
    if (work.size() < levels)
    {
        work.resize (levels);
        spare.resize (levels);
    }
    const auto longestRow = static_cast<size_t> (juce::jmax (width, height)) * channels;
    if (sums.size() < longestRow)
        sums.resize (longestRow);

    readSource (source);

    // Down the columns; then along the rows, as columns of the transposed image.
    blurColumns (height, width * channels);
    transpose (work.data(), spare.data(), width, height);
    std::swap (work, spare);
    blurColumns (width, height * channels);
    transpose (work.data(), spare.data(), height, width);
    std::swap (work, spare);

    writeResult();
}

void CachedBlur::blurColumns (int rows, int rowLength)
{
    for (const int r : boxRadii)
    {
        if (r == 0)
            continue;
        columnPass (work.data(), spare.data(), sums.data(), rows, rowLength, r);
        std::swap (work, spare);
    }
}

void CachedBlur::readSource (const juce::Image& source)
{
    const auto argb = source.getFormat() == juce::Image::ARGB ? source : source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData pixels (argb, juce::Image::BitmapData::readOnly);
    const auto rowLength = static_cast<size_t> (pixels.width) * channels;

    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* from = pixels.getLinePointer (y);
        auto* to = work.data() + static_cast<size_t> (y) * rowLength;
        for (size_t i = 0; i < rowLength; ++i)
            to[i] = static_cast<juce::int16> (from[i] << extraBits);
    }
}

void CachedBlur::writeResult()
{
    juce::Image::BitmapData pixels (blurred, juce::Image::BitmapData::writeOnly);
    const auto rowLength = static_cast<size_t> (pixels.width) * channels;
    constexpr int roundingHalf = 1 << (extraBits - 1);

    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* from = work.data() + static_cast<size_t> (y) * rowLength;
        auto* to = pixels.getLinePointer (y);
        for (size_t i = 0; i < rowLength; ++i)
            to[i] = static_cast<juce::uint8> ((from[i] + roundingHalf) >> extraBits);
    }
}
} // namespace melatonin
