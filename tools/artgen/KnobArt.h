#pragma once

#include "ArtKit.h"

/** The large dials' knobs: 126 x 163 design units at four pixels per unit,
    drawn by the dial into its box from (1, -2), so the knob face is centred
    on the point the dial's position dot turns around and the shadow reaches
    25 units below the dial. */

/** A light knob with a printed arc along the dot's travel, over a soft shadow. */
juce::Image drawKnobLight (const ArtKit::Typefaces& faces);

/** A dark knob without the arc, for the same light panel. */
juce::Image drawKnobDark (const ArtKit::Typefaces& faces);
