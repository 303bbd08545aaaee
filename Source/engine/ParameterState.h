#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Helpers for replacing the parameter state tree as a whole. */
namespace ParameterState
{
/** Gives every parameter that the new tree has no "PARAM" child for a copy of
    its current child, so that replacing the state keeps that parameter's value
    (the framework would otherwise reset it to its default).
*/
void keepValuesOfUnnamedParameters (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& newState);
} // namespace ParameterState
