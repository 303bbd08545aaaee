#include "engine/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

// The audio thread processes blocks of every length and now and then prepares
// again (as a host that re-activates on its own thread), while the display
// drains on another thread as it does every 8 ms. Built and run under
// ThreadSanitizer as well, which reports any unsynchronised access.
TEST (DisplayHandoverStress, WriterAndReaderOnTwoThreads)
{
    constexpr int maximumBlockSize = 512;
    constexpr int numBlocks = 4000;

    FakePlayHead playHead;
    KestraneAudioProcessor processor;
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (48000.0, maximumBlockSize);
    processor.prepareToPlay (48000.0, maximumBlockSize);
    playHead.info.setBpm (600.0);

    std::atomic<bool> writerDone{ false };
    std::atomic<int> readerProblems{ 0 };

    std::thread writer (
        [&]
        {
            juce::AudioBuffer<float> buffer (4, maximumBlockSize);
            juce::MidiBuffer midi;
            juce::Random random (21);
            double quarterNote = 0.0;
            int sampleIndex = 0;

            for (int block = 0; block < numBlocks; ++block)
            {
                if (block % 500 == 499)
                {
                    const auto blockSize = 64 + random.nextInt (maximumBlockSize - 63);
                    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
                    processor.prepareToPlay (48000.0, blockSize);
                    continue;
                }

                // A rising ramp: the input level the display receives only ever grows.
                const auto n = random.nextInt (processor.getBlockSize() + 1);
                buffer.setSize (4, n, false, false, true);
                for (int i = 0; i < n; ++i, ++sampleIndex)
                    for (int ch = 0; ch < 4; ++ch)
                        buffer.setSample (ch, i, 1.0e-6f * (float) sampleIndex);

                playHead.info.setPpqPosition (quarterNote);
                quarterNote += n * 10.0 / 48000.0;
                processor.processBlock (buffer, midi);
            }
            writerDone = true;
        });

    DisplayReader reader (processor);
    size_t checked = 0;
    float last = 0.0f;
    while (! writerDone.load() || reader.tick() > 0)
    {
        reader.tick();
        if (processor.pendingDisplaySamples.load() < 0)
            ++readerProblems;

        for (; checked < reader.received[0].size(); ++checked)
        {
            const auto level = reader.received[0][checked];
            // The resampler rounds a ramp to within a few steps of its own.
            if (level < last - 1.0e-5f)
                ++readerProblems;
            last = std::max (last, level);
        }
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    writer.join();

    EXPECT_EQ (readerProblems.load(), 0);
    EXPECT_GT (reader.received[0].size(), 10000u);
    EXPECT_GT (reader.beats, 0);
    EXPECT_GT (reader.bars, 0);
}
