#include "DisplayProbes.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

TEST (DisplaySteadyState, ReaderCachesAndFramesAllocateNothingOnceRunning)
{
    KestraneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    // On screen, so frame requests reach a live OpenGL context.
    WaveformComponent display (processor, processor.guiState);
    display.setBounds (0, 0, 1598, 559);
    display.addToDesktop (0);
    display.setVisible (true);
    WaveformComponentProbe probe (display);
    probe.stopTimer();
    CompressionVisualiserProbe visualiser (probe.visualiser());
    visualiser.stopTimer();
    NoFrameTarget target;

    // Every zoom speed: a tick's worth of display samples (8 ms), with a beat
    // and a bar now and then, and a frame after each tick.
    for (const auto* zoom : { "+", "+", "-" })
    {
        SCOPED_TRACE (zoom);
        for (int tick = 0; tick < 60; ++tick)
        {
            const auto samples = numberedSamples (tick * 168, 168);
            writeDisplaySamples (processor, samples);
            processor.beatCrossed = tick % 7 == 0;
            processor.barCrossed = tick % 19 == 0;

            const auto steady = tick >= 2; // the region's buffers have grown
            AllocationCounter::ScopedCount count;
            probe.tick();
            probe.visualiser().drawFrame (target, 1551.0f, 504.0f, 2.0f);
            visualiser.tickTimer();
            if (steady)
            {
                ASSERT_EQ (count.operations(), 0) << "tick " << tick;
            }
        }

        for (auto* child : display.getChildren())
            if (child->getName() == zoom)
                dynamic_cast<juce::Button*> (child)->triggerClick();
        deliverPostedCalls();
    }
}
