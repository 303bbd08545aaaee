#pragma once

#include "ArtKit.h"

/** The power symbol of the bypass switch while audio is processed, in the
    accent colour on transparent. 64 x 64 pixels, shown at 16 x 16 units. */
juce::Image drawPowerActive (const ArtKit::Typefaces&);

/** The same symbol while bypassed, in grey. */
juce::Image drawPowerBypassed (const ArtKit::Typefaces&);

/** The track of the digital/opto switch: a near-black rounded slot with a
    light rim, transparent around it. 180 x 120 pixels, stretched by the
    editor to 39 x 24 units, where the switch's knob slides inside it. */
juce::Image drawToggleTrack (const ArtKit::Typefaces&);
