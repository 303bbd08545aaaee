#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** Shared tools for drawing the editor's artwork. */
namespace ArtKit
{
/** The typefaces every artwork may use, loaded once from the font files. */
struct Typefaces
{
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;

    /** Loads Manrope-Regular.ttf and Manrope-Bold.ttf from a folder; the
        pointers stay null for a file that is missing or unreadable. */
    static Typefaces loadFrom (const juce::File& folder);

    bool isComplete() const noexcept { return regular != nullptr && bold != nullptr; }
};

/** A font of one of the typefaces, at a height and letter spacing (as a
    fraction of the height) in the units the caller draws in. */
juce::Font makeFont (const juce::Typeface::Ptr& face, float height, float tracking = 0.0f);

/** The outline of a line of text whose left end of the baseline is at origin. */
juce::Path textOutline (const juce::Font& font, const juce::String& text, juce::Point<float> origin);

/** A rectangle with rounded corners of the given radius, as a path. */
juce::Path roundedRect (juce::Rectangle<float> bounds, float corner);

/** An ARGB image that is drawn on in design units and stored at a fixed
    number of pixels per unit, so every artwork can be laid out in the
    coordinates the editor uses for its components. */
class Canvas
{
public:
    Canvas (int widthInUnits, int heightInUnits, int pixelsPerUnit);

    /** A canvas of a fixed pixel size whose units are stretched to fill it,
        for art that the editor stretches to a box of widthInUnits x
        heightInUnits: drawn in that box's units, it looks undistorted there. */
    Canvas (float widthInUnits, float heightInUnits, int pixelWidth, int pixelHeight);

    /** A graphics context in design units. */
    std::unique_ptr<juce::Graphics> draw() const;

    /** Soft shadow of a shape: its area blurred by radius units, moved by
        offset units, tinted with colour and drawn over what is there. */
    void dropShadow (const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset);

    /** Shadow cast inside a shape by its own edge, as on a recessed surface:
        the area outside the shape, moved and blurred, drawn clipped to it. */
    void innerShadow (const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset);

    /** Fills a shape pixel by pixel with the colour shade gives for each
        pixel's centre, in units, as for shading no gradient can draw; the
        shape's edge stays anti-aliased. */
    void fillShaded (const juce::Path& shape, const std::function<juce::Colour (juce::Point<float>)>& shade);

    /** Adds fine, fixed monochrome grain: each pixel's colour moves by up to
        amount levels (of 255), the same for every run with the same seed. */
    void addGrain (int amount, juce::uint32 seed);

    const juce::Image& getImage() const noexcept { return image; }

private:
    void drawBlurredMask (const juce::Path& maskInPixels, juce::Rectangle<int> area, int blurRadius,
                          juce::Colour colour, const juce::Path* clipInPixels);

    juce::Image image;
    juce::AffineTransform toPixels;
};

/** Writes an image as PNG, replacing the file only once the whole image is written. */
bool writePng (const juce::Image& image, const juce::File& file);
} // namespace ArtKit
