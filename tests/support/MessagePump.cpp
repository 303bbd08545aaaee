#include "MessagePump.h"

#include <juce_events/juce_events.h>

#include <memory>

#if JUCE_MAC
#include <CoreFoundation/CoreFoundation.h>
#endif

// The plug-in is built without modal loops, so MessageManager::runDispatchLoopUntil
// does not exist; each platform's own queue is run instead.
#if JUCE_LINUX || JUCE_BSD || JUCE_WINDOWS
namespace juce::detail
{
// JUCE's internal dispatcher behind runDispatchLoopUntil on these platforms.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail
#endif

namespace
{
/** Delivers what is pending; returns whether anything was delivered. */
bool dispatchPending()
{
#if JUCE_MAC
    return CFRunLoopRunInMode (kCFRunLoopDefaultMode, 0.001, true) == kCFRunLoopRunHandledSource;
#else
    return juce::detail::dispatchNextMessageOnSystemQueue (true);
#endif
}
} // namespace

namespace MessagePump
{
void runFor (int milliseconds)
{
    runUntil ([] { return false; }, milliseconds);
}

bool runUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        if (! dispatchPending())
            juce::Thread::sleep (1);
    }

    return true;
}

bool deliverPosted (int timeoutMilliseconds)
{
    // Messages are delivered in the order they were posted: once this one
    // has arrived, so has everything before it.
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return runUntil ([delivered] { return *delivered; }, timeoutMilliseconds);
}
} // namespace MessagePump
