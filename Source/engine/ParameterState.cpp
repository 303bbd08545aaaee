#include "ParameterState.h"

namespace ParameterState
{
void keepValuesOfUnnamedParameters (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& newState)
{
    static const juce::Identifier idProperty { "id" };

    // copyState writes every parameter's current value into its child first.
    for (const auto& child : apvts.copyState())
    {
        const auto id = child.getProperty (idProperty);
        if (apvts.getParameter (id.toString()) != nullptr && ! newState.getChildWithProperty (idProperty, id).isValid())
            newState.appendChild (child.createCopy(), nullptr);
    }
}
} // namespace ParameterState
