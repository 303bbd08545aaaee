#pragma once

#include "ArtKit.h"

/** The preset browser's small triangles: 48 x 48 pixels, in "Gray7" on a
    transparent ground, with slightly rounded corners. The browser draws them
    at 12 to 16 design units, so even the largest window shows them at or
    below their own size. */
juce::Image drawPresetArrowDown (const ArtKit::Typefaces&);
juce::Image drawPresetArrowLeft (const ArtKit::Typefaces&);
juce::Image drawPresetArrowRight (const ArtKit::Typefaces&);
