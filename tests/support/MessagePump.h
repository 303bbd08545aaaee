#pragma once

#include <functional>

/** Runs the message loop from a test on the message thread, so posted calls,
    timers and repaints are delivered while the test waits.
*/
namespace MessagePump
{
/** Delivers messages for the given time. */
void runFor (int milliseconds);

/** Delivers messages until condition() holds or the timeout has passed;
    returns whether it holds. The default timeout is generous: it only limits
    how long a failing test waits, and sanitizer builds under a full machine
    are slow.
*/
bool runUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

/** Delivers messages until everything posted before this call has been
    delivered; returns whether that happened within the timeout.
*/
bool deliverPosted (int timeoutMilliseconds = 2000);
} // namespace MessagePump
