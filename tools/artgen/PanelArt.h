#pragma once

#include "ArtKit.h"

/** The main panel's background: the light frame with rounded corners, the
    raised strip with the logo along the top and the dark field behind the
    waveform display. The whole design space at two pixels per unit. */
juce::Image drawPanelBackground (const ArtKit::Typefaces& faces);
