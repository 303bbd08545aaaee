/*
 * Draws artwork into an in-memory ARGB image and saves images as PNG. Callers give shapes in
 * design units; toPixels scales them, and the effects then work on whole pixels of the same image.
 * Both shadows build a path in pixels and share one blur-and-tint routine, while shaded fills
 * compute a separate layer and draw it through the shape. Calls paint over what is already there,
 * so their order is the layer order, and grain changes only what was drawn before it.
 */
#include "ArtKit.h"

namespace ArtKit
{
namespace
{
    juce::Typeface::Ptr loadTypeface (const juce::File& file)
    {
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data) || data.isEmpty())
            return nullptr;
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }
} // namespace

Typefaces Typefaces::loadFrom (const juce::File& folder)
{
    return { loadTypeface (folder.getChildFile ("Manrope-Regular.ttf")),
             loadTypeface (folder.getChildFile ("Manrope-Bold.ttf")) };
}

juce::Font makeFont (const juce::Typeface::Ptr& face, float height, float tracking)
{
    return juce::Font (juce::FontOptions (face).withHeight (height).withKerningFactor (tracking));
}

juce::Path textOutline (const juce::Font& font, const juce::String& text, juce::Point<float> origin)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, origin.x, origin.y);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline;
}

juce::Path roundedRect (juce::Rectangle<float> bounds, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (bounds, corner);
    return path;
}

Canvas::Canvas (int widthInUnits, int heightInUnits, int pixelsPerUnit)
    : image (juce::Image::ARGB, widthInUnits * pixelsPerUnit, heightInUnits * pixelsPerUnit, true,
             juce::SoftwareImageType())
    , toPixels (juce::AffineTransform::scale ((float) pixelsPerUnit))
{
}

Canvas::Canvas (float widthInUnits, float heightInUnits, int pixelWidth, int pixelHeight)
    : image (juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::SoftwareImageType())
    , toPixels (juce::AffineTransform::scale ((float) pixelWidth / widthInUnits, (float) pixelHeight / heightInUnits))
{
}

std::unique_ptr<juce::Graphics> Canvas::draw() const
{
    // The image is a reference-counted handle, so this const method still hands out a context that
    // writes the canvas's own pixels.
    auto g = std::make_unique<juce::Graphics> (image);
    g->addTransform (toPixels);
    return g;
}

void Canvas::dropShadow (const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset)
{
    // The horizontal scale alone sets the blur: 0.75 units at 180 pixels for 39 units is 3.46,
    // rounded to 3 pixels.
    const auto blurRadius = juce::roundToInt (radius * toPixels.mat00);
    auto mask = shape;
    mask.applyTransform (juce::AffineTransform::translation (offset).followedBy (toPixels));
    // Leaves room for the blur to fade out beyond the shape: a radius of 3 adds 8 pixels on each
    // side.
    const auto area = mask.getBounds().getSmallestIntegerContainer().expanded (2 * blurRadius + 2);
    drawBlurredMask (mask, area, blurRadius, colour, nullptr);
}

void Canvas::innerShadow (const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset)
{
    const auto blurRadius = juce::roundToInt (radius * toPixels.mat00);
    auto clip = shape;
    clip.applyTransform (toPixels);
    const auto area = clip.getBounds().getSmallestIntegerContainer().expanded (2);

    // Everything around the shape, moved by the offset: its blurred edge
    // spills into the shape like the shadow of a rim.
    juce::Path outside;
    // Even-odd filling makes the shape a hole in the rectangle, whichever way its outline runs.
    outside.setUsingNonZeroWinding (false);
    // The rectangle reaches well past the area so that its own outer edge does not fade into the
    // shadow.
    outside.addRectangle (area.expanded (4 * blurRadius + 4).toFloat());
    auto moved = clip;
    // The path is already in pixels here, so the offset is scaled separately, unlike in
    // dropShadow.
    moved.applyTransform (juce::AffineTransform::translation (offset.x * toPixels.mat00, offset.y * toPixels.mat11));
    outside.addPath (moved);

    drawBlurredMask (outside, area, blurRadius, colour, &clip);
}

void Canvas::drawBlurredMask (const juce::Path& maskInPixels, juce::Rectangle<int> area, int blurRadius,
                              juce::Colour colour, const juce::Path* clipInPixels)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return;

    juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);
        mg.fillPath (maskInPixels, juce::AffineTransform::translation (area.getPosition().toFloat() * -1.0f));
    }

    juce::Image blurred;
    if (blurRadius > 0)
        juce::ImageEffects::applySingleChannelBoxBlurEffect (blurRadius, mask, blurred);
    else
        blurred = mask;

    juce::Graphics g (image);
    if (clipInPixels != nullptr)
        g.reduceClipRegion (*clipInPixels);
    g.setColour (colour);
    // The final true uses the image only as alpha for the current colour, which gives the shadow
    // its tint.
    g.drawImageAt (blurred, area.getX(), area.getY(), true);
}

void Canvas::fillShaded (const juce::Path& shape, const std::function<juce::Colour (juce::Point<float>)>& shade)
{
    auto outline = shape;
    outline.applyTransform (toPixels);
    const auto area = outline.getBounds().getSmallestIntegerContainer().getIntersection (image.getBounds());
    if (area.isEmpty())
        return;

    // Left uncleared because the loops write every pixel; the block then ends pixel access before
    // the layer is drawn.
    juce::Image layer (juce::Image::ARGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
    {
        juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::writeOnly);
        const auto toUnits = toPixels.inverted();
        for (int y = 0; y < pixels.height; ++y)
        {
            for (int x = 0; x < pixels.width; ++x)
            {
                // Half a pixel in gives the centre: at 4 pixels per unit, pixel 0 is shaded for
                // 0.125 units.
                auto centre = juce::Point<float> ((float) (area.getX() + x) + 0.5f, (float) (area.getY() + y) + 0.5f);
                centre.applyTransform (toUnits);
                *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y)) = shade (centre).getPixelARGB();
            }
        }
    }

    juce::Graphics g (image);
    g.reduceClipRegion (outline);
    g.drawImageAt (layer, area.getX(), area.getY());
}

void Canvas::addGrain (int amount, juce::uint32 seed)
{
    juce::Random random ((juce::int64) seed);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            // Two uniform draws give a soft triangular spread around zero.
            const auto delta = random.nextInt (amount + 1) - random.nextInt (amount + 1);
            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            const auto alpha = (int) p->getAlpha();
            // Skipped only after both draws, so a pixel's grain depends on seed, amount, image
            // size and position, not on which other pixels are transparent.
            if (alpha == 0)
                continue;

            // Channels are premultiplied, so the shift shrinks with alpha and the result stays
            // within 0 to alpha: a delta of 2 at alpha 128 gives 256 / 255, so 1.
            const auto shift = [&] (juce::uint8 c)
            { return (juce::uint8) juce::jlimit (0, alpha, c + delta * alpha / 255); };
            p->setARGB (p->getAlpha(), shift (p->getRed()), shift (p->getGreen()), shift (p->getBlue()));
        }
    }
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temporary (file);
    {
        // The stream has to close before the temporary file replaces the target, hence the block;
        // an early return leaves the target as it was.
        auto stream = temporary.getFile().createOutputStream();
        juce::PNGImageFormat png;
        if (stream == nullptr || ! png.writeImageToStream (image, *stream))
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace ArtKit
