#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Small utilities shared by the editor's components. */
namespace Util
{
/** Moves work from listener callbacks, which may arrive on any thread, onto
    the message thread, where components may be touched.
*/
namespace AsyncUI
{
    /** Posts function to the message thread and runs it there once, only if
        component still exists by then. It never runs inside this call, not
        even when called on the message thread. Calls run in posting order.
        A null component, or a message thread that is gone or shutting down,
        drops the call silently.

        May be called on any thread. Off the message thread, the component
        must already have been made ready with prepare().
    */
    inline void call (juce::Component* component, const std::function<void()>& function)
    {
        juce::MessageManager::callAsync (
            [target = juce::Component::SafePointer<juce::Component> (component), function]
            {
                if (target != nullptr)
                    function();
            });
    }

    /** Makes a component ready for call() from other threads. Call it on the
        message thread, before registering any listener that may post for the
        component from another thread.

        call() takes a weak reference to the component on the calling thread.
        The first weak reference to a component creates its shared record,
        which is not safe against another thread doing the same; once the
        record exists, further references only share it.
    */
    inline void prepare (juce::Component& component)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        [[maybe_unused]] const juce::Component::SafePointer<juce::Component> reference (&component);
    }
} // namespace AsyncUI
} // namespace Util
