#pragma once

#include "engine/PluginProcessor.h"

#include <array>

namespace KestraneFuzz
{
/** Everything a rejected state blob or preset file must leave alone: every
    parameter, the preset name, the stored editor size and the whole live
    parameter tree.
*/
struct ProcessorSnapshot
{
    static ProcessorSnapshot of (KestraneAudioProcessor& processor);

    /** True when both hold the same bits everywhere (NaN equals NaN). */
    bool isIdenticalTo (const ProcessorSnapshot& other) const;

    /** Fails the run, naming the parameter and the check, unless every
        parameter of other is within the rounding that decimal text gives.
    */
    void checkSameValuesAs (const ProcessorSnapshot& other, const char* what) const;

    std::array<float, Params::numParameters> normalisedValues{};
    std::array<float, Params::numParameters> plainValues{};
    juce::String presetName;
    int editorWidth = 0;
    int editorHeight = 0;
    juce::String stateXml;
};

/** Moves every parameter, the preset name and the editor size away from their
    defaults, so that a restore which silently resets anything shows up. The
    whole parameter tree is replaced, so whatever an earlier input left in it
    is gone.
*/
void applyBaseline (KestraneAudioProcessor& processor);

/** The processor's parameter for an ID. */
juce::RangedAudioParameter& parameterFor (KestraneAudioProcessor& processor, Params::ID id);

/** Checks that every parameter's plain value is a finite value inside its range. */
void checkParametersInRange (KestraneAudioProcessor& processor);

/** Checks every parameter after the state was replaced by a tree from
    outside (a restored blob's, a loaded preset's): a parameter that no child
    of the tree names by its "id" keeps its value from before; one that
    children name takes the "value" of the last of them, clamped to its range,
    or its default when that child has no value that reads as a number.
*/
void checkParametersFollow (const juce::ValueTree& tree, const ProcessorSnapshot& before,
                            KestraneAudioProcessor& processor);
} // namespace KestraneFuzz
