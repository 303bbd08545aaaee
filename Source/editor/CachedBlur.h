#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace melatonin
{
/** A blur that keeps its blurred result: update() takes an image and blurs a
    copy of it at once, and the copy stays until the next update().

    This small class stands in for the platform blur the frosted dial popups
    were designed around. It approximates a Gaussian of standard deviation
    radius / 2 with three box blurs along the rows and three along the
    columns, on the premultiplied ARGB pixels, with the edge pixels repeated
    beyond the image's edges. The result has the source's size and is drawn
    at (0, 0).

    Runs on the message thread; after the first update of a size it keeps
    its buffers, so later updates of that size allocate nothing of their own.
*/
class CachedBlur
{
public:
    /** A blur of the given radius in pixels (0 copies the image unblurred). */
    explicit CachedBlur (int radius);

    /** Blurs a copy of source; the result replaces the one held before. An
        invalid or empty source leaves the held result as it is.
    */
    void update (const juce::Image& source);

    /** Whether a blurred image is held: false until the first update with a
        valid image.
    */
    bool hasImage() const noexcept { return blurred.isValid(); }

    /** The blurred copy of the last source, in ARGB, of the source's size
        (invalid before the first update). A later update of the same size
        writes into this image unless another reference to it is held.
    */
    const juce::Image& getImage() const noexcept { return blurred; }

private:
    void readSource (const juce::Image& source);
    /** The three box passes down the columns of work, rows x rowLength levels. */
    void blurColumns (int rows, int rowLength);
    void writeResult();

    std::array<int, 3> boxRadii;
    juce::Image blurred;
    std::vector<juce::int16> work, spare; // premultiplied levels with extra bits, row by row
    std::vector<juce::int32> sums;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedBlur)
};
} // namespace melatonin
