#include "KnobArt.h"

#include <cmath>

namespace
{
using juce::Colour;
namespace Colours = juce::Colours;
using juce::Point;

// The picture's size in design units, and where it sits: the dial draws it
// from (1, -2) in its own box, so the centre of the knob face, the dial's
// (63, 62), is here (62, 64).
constexpr int artWidth = 126;
constexpr int artHeight = 163;
constexpr int pixelsPerUnit = 4;
const Point<float> centre{ 62.0f, 64.0f };

// The machined skirt fills most of the dial's 90-unit knob face, leaving room
// for the scale labels from 45 units out; the soft-touch cap sits inside it.
constexpr float skirtRadius = 42.5f;
constexpr float capRadius = 34.5f;

// The position dot runs on a circle of 19.8 units from 1.2 pi + 0.12 to
// 2.8 pi - 0.12, clockwise from twelve o'clock; the printed arc follows that
// travel just outside the dot.
constexpr float arcRadius = 26.5f;
constexpr float travelStart = 1.2f * juce::MathConstants<float>::pi + 0.12f;
constexpr float travelEnd = 2.8f * juce::MathConstants<float>::pi - 0.12f;

struct KnobStyle
{
    float skirtLevel;   // grey level of the skirt's side, 0 ... 1
    float skirtLight;   // brightening of its lit top, darkening of its bottom
    float skirtSheen;   // the machined reflections turning around it
    float capLevel;     // grey level of the cap
    float capLight;     // its gentle top-to-bottom shading
    float capSheen;     // the soft highlight near its top left
    float rimHighlight; // alpha of the light edge along the top of cap and skirt
    bool printedArc;
};

const KnobStyle lightKnob{ 0.775f, 0.11f, 0.09f, 0.925f, 0.035f, 0.035f, 0.95f, true };
const KnobStyle darkKnob{ 0.165f, 0.06f, 0.09f, 0.185f, 0.03f, 0.06f, 0.28f, false };

juce::Path circle (float radius)
{
    juce::Path p;
    p.addEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    return p;
}

Colour grey (float level) { return Colour::fromFloatRGBA (level, level, level, 1.0f); }

/** A small, fixed noise value in -1 ... 1 for an integer, for the fine
    turning marks of the skirt. */
float hashNoise (int n)
{
    auto x = static_cast<juce::uint32> (n) * 0x9e3779b1u;
    x ^= x >> 15;
    x *= 0x85ebca77u;
    x ^= x >> 13;
    return static_cast<float> (x & 0xffff) / 32767.5f - 1.0f;
}

void drawShadows (ArtKit::Canvas& canvas)
{
    const auto knob = circle (skirtRadius);

    // Light from above: a faint glow on the panel just above the knob, then
    // three shadows from a soft far one that reaches below the dial's box to
    // the tight contact shadow at its edge.
    canvas.dropShadow (knob, Colour (0x70ffffff), 3.0f, { 0.0f, -1.5f });
    canvas.dropShadow (knob, Colour (0x26000000), 24.0f, { 0.0f, 16.0f });
    canvas.dropShadow (knob, Colour (0x2e000000), 6.0f, { 0.0f, 5.0f });
    canvas.dropShadow (knob, Colour (0x50000000), 1.5f, { 0.0f, 1.25f });
}

void drawSkirt (ArtKit::Canvas& canvas, const KnobStyle& style)
{
    canvas.fillShaded (circle (skirtRadius),
                       [&style] (Point<float> p)
                       {
                           const auto d = p - centre;
                           const float r = d.getDistanceFromOrigin();
                           const float angle = std::atan2 (d.y, d.x);

                           // Lit from above; turned metal throws two bright
                           // reflections across the knob, slightly to the left.
                           const float lit = -d.y / juce::jmax (r, 1.0f);
                           const float sheen = std::pow (std::abs (std::cos (angle + 0.45f)), 6.0f);
                           // Fine turning marks: each ring a touch lighter or darker.
                           const float marks = hashNoise (static_cast<int> (r * 6.0f)) * 0.009f;
                           // The edge rolls off towards the outside.
                           const float edge = juce::jlimit (0.0f, 1.0f, (r - (skirtRadius - 2.5f)) / 2.5f);

                           return grey (style.skirtLevel + style.skirtLight * lit + style.skirtSheen * sheen + marks
                                        - 0.04f * edge * edge);
                       });

    auto g = canvas.draw();
    const auto top = centre.y - skirtRadius;
    const auto bottom = centre.y + skirtRadius;

    // A crisp light edge along the top and a dark one along the bottom.
    g->setGradientFill (juce::ColourGradient::vertical (Colours::white.withAlpha (style.rimHighlight * 0.8f), top,
                                                        Colours::white.withAlpha (0.0f), centre.y));
    g->strokePath (circle (skirtRadius - 0.4f), juce::PathStrokeType (0.8f));
    g->setGradientFill (juce::ColourGradient::vertical (Colours::black.withAlpha (0.0f), centre.y,
                                                        Colours::black.withAlpha (0.28f), bottom));
    g->strokePath (circle (skirtRadius - 0.35f), juce::PathStrokeType (0.7f));
}

void drawCap (ArtKit::Canvas& canvas, const KnobStyle& style)
{
    // The cap stands a little proud of the skirt: a fine shadow around it.
    canvas.dropShadow (circle (capRadius), Colour (0x40000000), 1.5f, { 0.0f, 1.0f });

    const Point<float> sheenCentre{ centre.x - 10.0f, centre.y - 16.0f };
    canvas.fillShaded (circle (capRadius),
                       [&style, sheenCentre] (Point<float> p)
                       {
                           const float lit = -(p.y - centre.y) / capRadius;
                           const float sheenDistance = p.getDistanceFrom (sheenCentre) / (capRadius * 1.1f);
                           const float sheen = std::exp (-3.0f * sheenDistance * sheenDistance);
                           return grey (style.capLevel + style.capLight * lit + style.capSheen * sheen);
                       });

    auto g = canvas.draw();
    const auto top = centre.y - capRadius;
    const auto bottom = centre.y + capRadius;
    g->setGradientFill (juce::ColourGradient::vertical (Colours::white.withAlpha (style.rimHighlight), top,
                                                        Colours::white.withAlpha (0.0f), centre.y + 4.0f));
    g->strokePath (circle (capRadius - 0.45f), juce::PathStrokeType (0.9f));
    g->setGradientFill (juce::ColourGradient::vertical (Colours::black.withAlpha (0.0f), centre.y,
                                                        Colours::black.withAlpha (0.12f), bottom));
    g->strokePath (circle (capRadius - 0.4f), juce::PathStrokeType (0.8f));
}

void drawPrintedArc (ArtKit::Canvas& canvas)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, travelStart, travelEnd, true);

    auto g = canvas.draw();
    const juce::PathStrokeType stroke (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // Printed ink with a hair of light below it, as if pressed into the cap.
    g->setColour (Colour (0x90ffffff));
    g->strokePath (arc, stroke, juce::AffineTransform::translation (0.0f, 0.5f));
    g->setColour (Colour (0xff9c9c9c));
    g->strokePath (arc, stroke);
}

juce::Image drawKnob (const KnobStyle& style)
{
    ArtKit::Canvas canvas (artWidth, artHeight, pixelsPerUnit);
    drawShadows (canvas);
    drawSkirt (canvas, style);
    drawCap (canvas, style);
    if (style.printedArc)
        drawPrintedArc (canvas);
    canvas.addGrain (2, style.printedArc ? 0x4b6e6f62u : 0x4b6e6f64u);
    return canvas.getImage();
}
} // namespace

juce::Image drawKnobLight (const ArtKit::Typefaces&) { return drawKnob (lightKnob); }

juce::Image drawKnobDark (const ArtKit::Typefaces&) { return drawKnob (darkKnob); }
