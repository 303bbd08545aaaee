/*
 * Checks that a call posted for a component runs later, once and on the message thread, keeps the
 * posting order of its thread, and is dropped if the component is null or gone by then. The test
 * bodies occupy the message thread themselves, so nothing posted can run until they pump the loop.
 */
#include "editor/Util.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST (AsyncUI, RunsLaterOnTheMessageThread)
{
    juce::Component component;
    int runs = 0;

    Util::AsyncUI::call (&component, [&] { ++runs; });
    EXPECT_EQ (runs, 0) << "must not run inside the call";

    ASSERT_TRUE (MessagePump::runUntil ([&] { return runs > 0; }));
    // Pumps on for a while, so that a second delivery of the same call would be counted.
    MessagePump::runFor (20);
    EXPECT_EQ (runs, 1);
}

TEST (AsyncUI, CallFromAnotherThreadRunsOnTheMessageThread)
{
    juce::Component component;
    // Comes before the other thread starts, while the component is still used by the message
    // thread alone.
    Util::AsyncUI::prepare (component);

    std::atomic<bool> ran{ false };
    std::atomic<bool> onMessageThread{ false };

    std::thread poster (
        [&]
        {
            Util::AsyncUI::call (&component,
                                 [&]
                                 {
                                     onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                                     ran = true;
                                 });
        });
    // The message loop stands still during the join, so a call that waited for its own delivery
    // would hang here.
    poster.join();

    ASSERT_TRUE (MessagePump::runUntil ([&] { return ran.load(); }));
    EXPECT_TRUE (onMessageThread);
}

TEST (AsyncUI, DroppedForADeletedOrNullComponent)
{
    int runs = 0;

    auto component = std::make_unique<juce::Component>();
    Util::AsyncUI::call (component.get(), [&] { ++runs; });
    // Deleted between posting and delivery, so the check for a live component has to happen when
    // the message arrives.
    component.reset();

    Util::AsyncUI::call (nullptr, [&] { ++runs; });

    // A later call for a live component shows the earlier ones were delivered.
    juce::Component alive;
    bool marker = false;
    Util::AsyncUI::call (&alive, [&] { marker = true; });

    ASSERT_TRUE (MessagePump::runUntil ([&] { return marker; }));
    EXPECT_EQ (runs, 0);
}

TEST (AsyncUI, CallsRunInPostingOrder)
{
    juce::Component component;
    Util::AsyncUI::prepare (component);
    std::vector<int> order;

    for (int i = 0; i < 50; ++i)
        Util::AsyncUI::call (&component, [&order, i] { order.push_back (i); });

    // Posted from another thread too: each thread's calls keep their order.
    std::vector<int> threadOrder;
    // Neither vector needs a lock: the poster thread only posts, and the push_back calls run on
    // the message thread, which also reads them.
    std::thread poster (
        [&]
        {
            for (int i = 0; i < 50; ++i)
                Util::AsyncUI::call (&component, [&threadOrder, i] { threadOrder.push_back (i); });
        });
    poster.join();

    ASSERT_TRUE (MessagePump::runUntil ([&] { return order.size() == 50 && threadOrder.size() == 50; }));
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ (order[static_cast<size_t> (i)], i);
        EXPECT_EQ (threadOrder[static_cast<size_t> (i)], i);
    }
}
