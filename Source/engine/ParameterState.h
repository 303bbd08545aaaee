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

/** Reads the "value" of every child of the new tree that names a parameter as
    a number, so the framework is handed numbers, never text from outside. A
    value that is not a number (NaN), or whose exponent is too long for the
    framework's conversion to read safely, is removed, so that parameter takes
    its default value.
*/
void readValues (const juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& newState);
} // namespace ParameterState
