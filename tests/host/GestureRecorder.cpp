/*
 * Keeps parameter callbacks as pairs of index and event in one list, in order of arrival, from
 * construction to destruction. The callbacks append and the queries filter that list under one
 * lock, so a test can read it while another thread reports a change. The plug-in must outlive the
 * recorder, because the destructor goes through its parameters again.
 */
#include "GestureRecorder.h"

#include "HostHarness.h"

GestureRecorder::GestureRecorder (juce::AudioPluginInstance& p)
    : plugin (p)
{
    for (auto* parameter : plugin.getParameters())
        parameter->addListener (this);
}

GestureRecorder::~GestureRecorder()
{
    for (auto* parameter : plugin.getParameters())
        parameter->removeListener (this);
}

std::vector<GestureRecorder::Event> GestureRecorder::eventsOf (const juce::String& textId) const
{
    auto* parameter = HostHarness::findParameter (plugin, textId);
    if (parameter == nullptr)
        throw std::runtime_error ("no parameter " + textId.toStdString());

    const juce::ScopedLock sl (lock);
    std::vector<Event> found;
    for (const auto& [index, event] : events)
        if (index == parameter->getParameterIndex())
            found.push_back (event);
    return found;
}

juce::String GestureRecorder::kindsOf (const juce::String& textId) const
{
    juce::StringArray kinds;
    for (const auto& event : eventsOf (textId))
    {
        const auto* kind = event.kind == Event::begin ? "begin" : event.kind == Event::end ? "end" : "value";
        // Only repeated values are dropped: begin, 0.2, 0.4, end reads "begin value end", while
        // two begins in a row both stay visible.
        if (event.kind != Event::value || kinds.isEmpty() || kinds.strings.getLast() != kind)
            kinds.add (kind);
    }
    return kinds.joinIntoString (" ");
}

void GestureRecorder::clear()
{
    const juce::ScopedLock sl (lock);
    events.clear();
}

void GestureRecorder::parameterValueChanged (int parameterIndex, float newValue)
{
    add (parameterIndex, { Event::value, newValue });
}

void GestureRecorder::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // Gesture events have no value of their own; 0.0f just fills the field.
    add (parameterIndex, { gestureIsStarting ? Event::begin : Event::end, 0.0f });
}

void GestureRecorder::add (int parameterIndex, Event event)
{
    const juce::ScopedLock sl (lock);
    events.emplace_back (parameterIndex, event);
}
