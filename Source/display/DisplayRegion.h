#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** The display samples of one pixel column, gathered by the display's reader
    and handed to the visualiser once the column is full.

    The waveform component keeps one per zoom speed and sets its layout fields
    on every resize; the reader fills the buffers and the flags.
*/
struct DisplayRegion
{
    /** Pixel columns of the display: the visualiser's width. */
    int numPixels = 0;

    /** The visualiser's height in pixels. */
    int height = 0;

    /** Display samples per column: trunc (spanSeconds x 21050 / numPixels). */
    int samplesPerPixel = 0;

    /** Seconds of signal across the display's width: 4, 8 or 16. */
    int spanSeconds = 0;

    /** One channel each, by display signal (input level, output level, gain);
        the first samplesPerPixel samples are the column's.
    */
    std::array<juce::AudioBuffer<float>, 3> sampleBuffers;

    /** Columns per computed value: the visualiser measures every
        interpolationStep-th column and ramps the ones between.
    */
    int interpolationStep = 4;

    /** A bar, respectively a beat, began during this column's time. */
    bool barFlag = false;
    bool beatFlag = false;
};
