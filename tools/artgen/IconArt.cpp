#include "IconArt.h"

#include "Palette.h"

namespace
{
constexpr int iconSize = 48;
constexpr float cornerRadius = 3.0f;

// A triangle pointing down, in pixels of the 48 x 48 image: 32 wide, 19 high,
// its box centred so that it turns in place when the header rotates it.
const juce::Point<float> downTip{ 24.0f, 34.0f };
const juce::Point<float> downLeft{ 8.0f, 15.0f };
const juce::Point<float> downRight{ 40.0f, 15.0f };

// The same triangle on its side, for the previous and next buttons. Its box
// lies 1.5 pixels off centre towards the tip, halfway between centring the
// box and centring the triangle's centroid, so it looks centred in the button.
juce::AffineTransform pointingRight()
{
    return juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 24.0f, 24.0f).translated (1.0f, 0.0f);
}

juce::Image drawTriangle (const juce::AffineTransform& turn)
{
    juce::Path triangle;
    triangle.addTriangle (downLeft, downRight, downTip);
    triangle = triangle.createPathWithRoundedCorners (cornerRadius);
    triangle.applyTransform (turn);

    ArtKit::Canvas canvas (iconSize, iconSize, 1);
    auto g = canvas.draw();
    g->setColour (Palette::gray7);
    g->fillPath (triangle);
    return canvas.getImage();
}
} // namespace

juce::Image drawPresetArrowDown (const ArtKit::Typefaces&) { return drawTriangle ({}); }

juce::Image drawPresetArrowRight (const ArtKit::Typefaces&) { return drawTriangle (pointingRight()); }

juce::Image drawPresetArrowLeft (const ArtKit::Typefaces&)
{
    return drawTriangle (pointingRight().followedBy (juce::AffineTransform::scale (-1.0f, 1.0f, 24.0f, 24.0f)));
}
