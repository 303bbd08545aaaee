#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** Records what the host hears from a plug-in's parameters, in order: the
    begin and end of change gestures and the values in between.
*/
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    struct Event
    {
        enum Kind
        {
            begin,
            value,
            end
        };

        Kind kind;
        float normalisedValue; ///< for value events
    };

    /** Listens to every parameter of the plug-in from now on. */
    explicit GestureRecorder (juce::AudioPluginInstance& plugin);
    ~GestureRecorder() override;

    /** What the host heard of the parameter with this text id. */
    std::vector<Event> eventsOf (const juce::String& textId) const;

    /** The kinds of those events, such as "begin value end"; a run of values
        between two gesture events reads as one "value".
    */
    juce::String kindsOf (const juce::String& textId) const;

    /** Forgets everything heard so far. */
    void clear();

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    void add (int parameterIndex, Event event);

    juce::AudioPluginInstance& plugin;
    mutable juce::CriticalSection lock; // the host may hear values on other threads
    std::vector<std::pair<int, Event>> events;
};
