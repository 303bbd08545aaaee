#include "ControlArt.h"

#include "Palette.h"

namespace
{
using juce::Colour;
using juce::Rectangle;

//==============================================================================
// The power symbol, in the 16 x 16 units of the switch's icon area.
constexpr int powerUnits = 16;
constexpr int powerPixelsPerUnit = 4;

// An open ring with a bar through its gap. The stroke stays over a pixel
// wide at the smallest window, where the icon is 8 pixels across.
const juce::Point<float> ringCentre{ 8.0f, 8.6f };
constexpr float ringRadius = 4.5f;
constexpr float strokeWidth = 1.55f;
constexpr float gapHalfAngle = 0.68f; // radians either side of twelve o'clock
constexpr float barTop = 2.55f + strokeWidth / 2.0f;
constexpr float barBottom = 8.0f;

juce::Image drawPowerSymbol (Colour colour)
{
    ArtKit::Canvas canvas (powerUnits, powerUnits, powerPixelsPerUnit);

    juce::Path symbol;
    symbol.addCentredArc (ringCentre.x, ringCentre.y, ringRadius, ringRadius, 0.0f, gapHalfAngle,
                          juce::MathConstants<float>::twoPi - gapHalfAngle, true);
    symbol.startNewSubPath (ringCentre.x, barTop);
    symbol.lineTo (ringCentre.x, barBottom);

    const juce::PathStrokeType stroke (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    auto g = canvas.draw();
    g->setColour (colour);
    g->strokePath (symbol, stroke);
    return canvas.getImage();
}

//==============================================================================
// The track, in the units of the 39 x 24 box the editor stretches it to.
constexpr float trackUnitsWide = 39.0f;
constexpr float trackUnitsHigh = 24.0f;
constexpr int trackPixelWidth = 180;
constexpr int trackPixelHeight = 120;

// The knob (15 x 12, corner 5) slides between x 6 and 33, y 5 to 17; the slot
// keeps 2.5 units around it, with corners concentric with the knob's.
const Rectangle<float> slotBounds{ 3.5f, 2.5f, 32.0f, 17.0f };
constexpr float slotCorner = 7.5f;
constexpr float rimWidth = 1.25f;
} // namespace

juce::Image drawPowerActive (const ArtKit::Typefaces&) { return drawPowerSymbol (Palette::red); }

juce::Image drawPowerBypassed (const ArtKit::Typefaces&) { return drawPowerSymbol (Palette::gray8); }

juce::Image drawToggleTrack (const ArtKit::Typefaces&)
{
    ArtKit::Canvas canvas (trackUnitsWide, trackUnitsHigh, trackPixelWidth, trackPixelHeight);

    const auto rimBounds = slotBounds.expanded (rimWidth);
    const auto rim = ArtKit::roundedRect (rimBounds, slotCorner + rimWidth);
    const auto slot = ArtKit::roundedRect (slotBounds, slotCorner);

    // A faint shadow under the rim sets it into the panel.
    canvas.dropShadow (rim, Colour (0x24000000), 0.75f, { 0.0f, 0.5f });

    {
        auto g = canvas.draw();

        // The rim: a light bevel, shaded at the top where the slot recedes
        // and catching the light along its lower lip.
        g->setGradientFill (juce::ColourGradient::vertical (Palette::gray7, rimBounds.getY(),
                                                            Palette::white.brighter (0.1f), rimBounds.getBottom()));
        g->fillPath (rim);
        g->setColour (Colour (0x38000000));
        g->strokePath (ArtKit::roundedRect (rimBounds.reduced (0.15f), slotCorner + rimWidth - 0.15f),
                       juce::PathStrokeType (0.3f));

        // The slot itself, near-black, a touch lighter towards the bottom.
        g->setGradientFill (juce::ColourGradient::vertical (Palette::gray26, slotBounds.getY(), Palette::black,
                                                            slotBounds.getBottom()));
        g->fillPath (slot);
    }

    // Depth: the upper edge of the slot casts a shadow into it.
    canvas.innerShadow (slot, Colour (0xc0000000), 1.5f, { 0.0f, 1.0f });

    auto g = canvas.draw();
    g->setColour (Colour (0xff0c0c0c));
    g->strokePath (ArtKit::roundedRect (slotBounds.reduced (0.15f), slotCorner - 0.15f), juce::PathStrokeType (0.3f));

    // A soft reflection along the bottom of the slot.
    g->setGradientFill (juce::ColourGradient::vertical (Colour (0x00ffffff), slotBounds.getBottom() - 3.0f,
                                                        Colour (0x14ffffff), slotBounds.getBottom()));
    g->fillPath (slot);
    return canvas.getImage();
}
