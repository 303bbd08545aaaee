#include "PanelArt.h"

#include "Palette.h"
#include "editor/DesignSpace.h"

namespace
{
using juce::Colour;
using juce::Rectangle;

// The panel's layout in design units: these follow the places where the
// editor puts its components.
constexpr int pixelsPerUnit = 2;

const Rectangle<float> frameBounds{ 4.0f, 4.0f, 1723.0f, 950.0f };
constexpr float frameCorner = 18.0f;

// The strip spans the width of the waveform field and is centred on the
// navigation bar (y 43 to 71).
const Rectangle<float> stripBounds{ 70.0f, 27.0f, 1598.0f, 60.0f };
constexpr float stripCorner = 11.0f;

// Behind the waveform display, at its bounds.
const Rectangle<float> fieldBounds{ 70.0f, 307.0f, 1598.0f, 559.0f };
constexpr float fieldCorner = 9.0f;

// An engraved line between the side-chain filter dial and the compressor's
// own dials.
constexpr float separatorX = 231.5f;
constexpr float separatorTop = 128.0f;
constexpr float separatorBottom = 262.0f;

// A shallow well around the "OPTICAL" label and the digital/opto switch.
const Rectangle<float> optoWellBounds{ 1541.0f, 141.0f, 108.0f, 84.0f };
constexpr float optoWellCorner = 10.0f;

// The maker's name sits in the margin under the waveform field.
constexpr float footerCentreY = 911.0f;

void drawFrame (ArtKit::Canvas& canvas)
{
    auto g = canvas.draw();

    // Dark bezel around the frame, visible at the rounded corners.
    g->setColour (Palette::gray1);
    g->fillAll();

    const auto frame = ArtKit::roundedRect (frameBounds, frameCorner);
    g->setGradientFill (juce::ColourGradient::vertical (Palette::white.brighter (0.02f), frameBounds.getY(),
                                                        Palette::gray10.darker (0.04f), frameBounds.getBottom()));
    g->fillPath (frame);

    // A soft light from above the middle of the panel.
    juce::ColourGradient light (Colour (0x22ffffff), frameBounds.getCentreX(), frameBounds.getY() - 200.0f,
                                Colour (0x00ffffff), frameBounds.getCentreX(), frameBounds.getY() + 700.0f, true);
    g->setGradientFill (light);
    g->fillPath (frame);

    // Fine bevel: a light rim along the top, a darker one along the bottom.
    g->setGradientFill (juce::ColourGradient::vertical (Colour (0xccffffff), frameBounds.getY(), Colour (0x00ffffff),
                                                        frameBounds.getY() + 40.0f));
    g->strokePath (ArtKit::roundedRect (frameBounds.reduced (0.75f), frameCorner - 0.75f), juce::PathStrokeType (1.5f));
    g->setGradientFill (juce::ColourGradient::vertical (Colour (0x00000000), frameBounds.getBottom() - 60.0f,
                                                        Colour (0x40000000), frameBounds.getBottom()));
    g->strokePath (ArtKit::roundedRect (frameBounds.reduced (0.5f), frameCorner - 0.5f), juce::PathStrokeType (1.0f));
}

void drawStrip (ArtKit::Canvas& canvas)
{
    const auto strip = ArtKit::roundedRect (stripBounds, stripCorner);
    canvas.dropShadow (strip, Colour (0x2a000000), 9.0f, { 0.0f, 4.0f });
    canvas.dropShadow (strip, Colour (0x22000000), 1.5f, { 0.0f, 1.0f });

    auto g = canvas.draw();
    g->setGradientFill (juce::ColourGradient::vertical (Colour (0xfff2f2f2), stripBounds.getY(), Colour (0xffe3e3e3),
                                                        stripBounds.getBottom()));
    g->fillPath (strip);

    g->setColour (Colour (0xe6ffffff));
    g->strokePath (ArtKit::roundedRect (stripBounds.reduced (0.5f), stripCorner - 0.5f), juce::PathStrokeType (1.0f));
    g->setGradientFill (juce::ColourGradient::vertical (Colour (0x00000000), stripBounds.getCentreY(),
                                                        Colour (0x30000000), stripBounds.getBottom()));
    g->strokePath (strip, juce::PathStrokeType (0.75f));
}

void drawLogo (ArtKit::Canvas& canvas, const ArtKit::Typefaces& faces)
{
    const auto font = ArtKit::makeFont (faces.bold, 34.0f, 0.02f);
    const auto baseline = stripBounds.getCentreY() + font.getAscent() * 0.36f;
    const auto word = ArtKit::textOutline (font, "Kestrane", { 118.0f, baseline });

    // The mark: a falcon in flight seen from the front, two swept wings
    // meeting at the body, in the accent colour.
    juce::Path mark;
    const auto cx = 95.0f, cy = stripBounds.getCentreY() + 1.0f;
    mark.startNewSubPath (cx, cy + 8.0f);
    mark.cubicTo (cx - 3.0f, cy - 1.0f, cx - 9.0f, cy - 6.0f, cx - 16.0f, cy - 9.0f);
    mark.cubicTo (cx - 10.0f, cy - 3.0f, cx - 5.0f, cy + 2.0f, cx - 2.0f, cy + 3.5f);
    mark.lineTo (cx, cy - 3.0f);
    mark.lineTo (cx + 2.0f, cy + 3.5f);
    mark.cubicTo (cx + 5.0f, cy + 2.0f, cx + 10.0f, cy - 3.0f, cx + 16.0f, cy - 9.0f);
    mark.cubicTo (cx + 9.0f, cy - 6.0f, cx + 3.0f, cy - 1.0f, cx, cy + 8.0f);
    mark.closeSubPath();

    auto g = canvas.draw();
    // Letterpress: a light edge under the dark letters.
    g->setColour (Colour (0xb0ffffff));
    g->fillPath (word, juce::AffineTransform::translation (0.0f, 1.0f));
    g->setColour (Palette::gray2);
    g->fillPath (word);
    g->setColour (Palette::red);
    g->fillPath (mark);

    const auto tagFont = ArtKit::makeFont (faces.bold, 14.0f, 0.26f);
    const auto tagline = juce::String ("STEREO COMPRESSOR");
    const auto tagWidth = juce::GlyphArrangement::getStringWidth (tagFont, tagline);
    const auto tag = ArtKit::textOutline (
        tagFont, tagline, { stripBounds.getRight() - 34.0f - tagWidth, stripBounds.getCentreY() + 5.0f });
    g->setColour (Colour (0xa0ffffff));
    g->fillPath (tag, juce::AffineTransform::translation (0.0f, 1.0f));
    g->setColour (Palette::gray105.withAlpha (0.85f));
    g->fillPath (tag);
}

void drawSeparator (ArtKit::Canvas& canvas)
{
    // A dark groove with a light edge beside it, fading out at both ends.
    const auto fading = [] (Colour c)
    {
        juce::ColourGradient gradient (c.withAlpha (0.0f), 0.0f, separatorTop, c.withAlpha (0.0f), 0.0f,
                                       separatorBottom, false);
        gradient.addColour (0.5, c);
        return gradient;
    };
    const auto height = separatorBottom - separatorTop;

    auto g = canvas.draw();
    g->setGradientFill (fading (Colour (0x26000000)));
    g->fillRect (Rectangle<float> (separatorX - 0.5f, separatorTop, 1.0f, height));
    g->setGradientFill (fading (Colour (0xd0ffffff)));
    g->fillRect (Rectangle<float> (separatorX + 0.5f, separatorTop, 1.0f, height));
}

void drawOptoWell (ArtKit::Canvas& canvas)
{
    const auto well = ArtKit::roundedRect (optoWellBounds, optoWellCorner);
    {
        auto g = canvas.draw();
        g->setColour (Colour (0x08000000));
        g->fillPath (well);
    }
    canvas.innerShadow (well, Colour (0x28000000), 3.0f, { 0.0f, 1.5f });

    auto g = canvas.draw();
    g->setColour (Colour (0xb0ffffff));
    g->strokePath (ArtKit::roundedRect (optoWellBounds.expanded (0.5f).translated (0.0f, 0.75f), optoWellCorner + 0.5f),
                   juce::PathStrokeType (0.75f));
}

void drawFooter (ArtKit::Canvas& canvas, const ArtKit::Typefaces& faces)
{
    const auto font = ArtKit::makeFont (faces.bold, 15.0f, 0.3f);
    const auto maker = juce::String ("ORLENBY");
    const auto width = juce::GlyphArrangement::getStringWidth (font, maker);
    const auto text =
        ArtKit::textOutline (font, maker, { fieldBounds.getRight() - 4.0f - width, footerCentreY + 5.5f });

    auto g = canvas.draw();
    g->setColour (Colour (0xb0ffffff));
    g->fillPath (text, juce::AffineTransform::translation (0.0f, 1.0f));
    g->setColour (Palette::gray105.withAlpha (0.75f));
    g->fillPath (text);
}

void drawField (ArtKit::Canvas& canvas)
{
    const auto field = ArtKit::roundedRect (fieldBounds, fieldCorner);

    {
        // The recess: a light lip below and around the opening.
        auto g = canvas.draw();
        g->setColour (Colour (0x99ffffff));
        g->fillPath (ArtKit::roundedRect (fieldBounds.expanded (1.5f).translated (0.0f, 1.0f), fieldCorner + 1.5f));
        g->setColour (Colour (0x30000000));
        g->fillPath (ArtKit::roundedRect (fieldBounds.expanded (1.0f).translated (0.0f, -0.5f), fieldCorner + 1.0f));

        g->setGradientFill (juce::ColourGradient::vertical (Palette::black, fieldBounds.getY(), Palette::gray26,
                                                            fieldBounds.getBottom()));
        g->fillPath (field);
    }

    canvas.innerShadow (field, Colour (0xb0000000), 10.0f, { 0.0f, 4.0f });

    auto g = canvas.draw();
    g->setColour (Colour (0x80000000));
    g->strokePath (ArtKit::roundedRect (fieldBounds.reduced (0.5f), fieldCorner - 0.5f), juce::PathStrokeType (1.0f));
}
} // namespace

juce::Image drawPanelBackground (const ArtKit::Typefaces& faces)
{
    ArtKit::Canvas canvas (DesignSpace::width, DesignSpace::height, pixelsPerUnit);
    drawFrame (canvas);
    drawSeparator (canvas);
    drawOptoWell (canvas);
    drawFooter (canvas, faces);
    drawStrip (canvas);
    drawLogo (canvas, faces);
    drawField (canvas);
    canvas.addGrain (3, 0x4b657374);
    return canvas.getImage();
}
