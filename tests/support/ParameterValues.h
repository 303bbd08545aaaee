#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Sets a parameter to a value in its own units (dB, seconds, a choice's
    index) as a host does: through its normalised value, notifying the host
    and every listener.
*/
inline void setPlainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto* parameter = state.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
