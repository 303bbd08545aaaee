#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Helpers for replacing the parameter state tree as a whole. */
namespace ParameterState
{
/** Replaces the parameter state by the new tree, which comes from outside (a
    saved state or a preset file). Every "value" that names a parameter is read
    as a number first; one that is not a number, or whose exponent is too long
    to read safely, is removed, so that parameter takes its default. A
    parameter the tree has no "PARAM" child for keeps its current value (the
    framework alone would reset it to its default).
*/
void replace (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree newState);
} // namespace ParameterState
