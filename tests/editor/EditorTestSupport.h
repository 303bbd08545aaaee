#pragma once

#include "engine/PluginProcessor.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

/** Helpers shared by the tests of the editor's controls. */
namespace EditorTestSupport
{
/** The child of parent with the given component name, as the given type; null if none. */
template <typename ChildType = juce::Component>
ChildType* findChild (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return dynamic_cast<ChildType*> (child);
    return nullptr;
}

/** The first component of the given type below parent, depth first; null if none. */
template <typename ChildType>
ChildType* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ChildType*> (child))
            return found;
        if (auto* inner = findChild<ChildType> (*child))
            return inner;
    }
    return nullptr;
}

/** A mouse event of the main mouse source at a point of a component, as the framework makes them. */
inline juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position,
                                      juce::ModifierKeys modifiers = {})
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             position,
             now,
             1,
             false };
}

/** The same at the component's centre. */
inline juce::MouseEvent mouseEventOn (juce::Component& component)
{
    return mouseEventOn (component, component.getLocalBounds().getCentre().toFloat());
}

/** Runs the message loop until everything posted before this call has run. */
inline void deliverPostedCalls() { ASSERT_TRUE (MessagePump::deliverPosted()); }

/** Clicks a button as the mouse does (the click arrives as a message) and
    waits until it has been handled.
*/
inline void click (juce::Button& button)
{
    button.triggerClick();
    deliverPostedCalls();
}

/** Sets a parameter the way the host does, by its normalised value. */
inline void setNormalised (KestraneAudioProcessor& processor, Params::ID id, float value)
{
    processor.apvts.getParameter (Params::idOf (id))->setValueNotifyingHost (value);
}

/** What the host hears of one parameter: gesture begins ("begin"), values
    ("value 0", "value 1", ...) and gesture ends ("end"), in order.
*/
class GestureLog : private juce::AudioProcessorListener
{
public:
    GestureLog (KestraneAudioProcessor& p, Params::ID id)
        : processor (p)
        , index (p.apvts.getParameter (Params::idOf (id))->getParameterIndex())
    {
        processor.addListener (this);
    }

    ~GestureLog() override { processor.removeListener (this); }

    std::vector<juce::String> events() const
    {
        const std::scoped_lock lock (mutex);
        return log;
    }

    /** The kinds of the events, such as "begin value end"; a run of values reads as one "value". */
    juce::String kinds() const
    {
        juce::StringArray kindList;
        for (const auto& event : events())
        {
            const auto kind = event.upToFirstOccurrenceOf (" ", false, false);
            if (kind != "value" || kindList.isEmpty() || kindList[kindList.size() - 1] != kind)
                kindList.add (kind);
        }
        return kindList.joinIntoString (" ");
    }

    void clear()
    {
        const std::scoped_lock lock (mutex);
        log.clear();
    }

private:
    void add (int parameterIndex, const juce::String& event)
    {
        if (parameterIndex != index)
            return;
        const std::scoped_lock lock (mutex);
        log.push_back (event);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float value) override
    {
        add (parameterIndex, "value " + juce::String (value));
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override
    {
        add (parameterIndex, "begin");
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override
    {
        add (parameterIndex, "end");
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    KestraneAudioProcessor& processor;
    const int index;
    mutable std::mutex mutex;
    std::vector<juce::String> log;
};

//==============================================================================
/** A transparent image of the given size. */
inline juce::Image blankImage (int width, int height) { return { juce::Image::ARGB, width, height, true }; }

/** Whether a pixel carries any paint. */
inline bool inked (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha() > 0; }

/** The smallest rectangle holding every pixel that carries paint; empty if none does. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (inked (image, x, y))
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
    return bounds;
}

/** The colour of the most opaque pixel within area (the colour a shape or a text is drawn in). */
inline juce::Colour strongestPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour strongest = juce::Colours::transparentBlack;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = image.getPixelAt (x, y);
    return strongest;
}

/** The same over the whole image. */
inline juce::Colour strongestPixel (const juce::Image& image) { return strongestPixel (image, image.getBounds()); }

/** Compares the colour channels, ignoring alpha, within the rounding of premultiplied pixels. */
inline ::testing::AssertionResult sameColour (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto close = [&] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= tolerance; };
    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
        && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not "
                                         << expected.toDisplayString (false);
}

/** The summed difference of the alpha channels of two images within area. */
inline int alphaDistance (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int distance = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            distance += std::abs (int (a.getPixelAt (x, y).getAlpha()) - int (b.getPixelAt (x, y).getAlpha()));
    return distance;
}
} // namespace EditorTestSupport
