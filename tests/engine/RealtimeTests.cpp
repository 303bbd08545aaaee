/*
 * Counts the heap operations made inside the audio callback and fails if there are any, across bus
 * layouts, sample rates, very small blocks and an open editor. The first test shows that the
 * counter does see allocations, so that a zero in the others means something. The others prepare
 * the processor and fill their buffers outside the count, then open a ScopedCount around the
 * process call alone. In two of them the display is read between or during the calls, so the
 * hand-over of display samples is covered too.
 */
#include "AllocationCounter.h"
#include "DisplayTestSupport.h"
#include "support/MessagePump.h"
#include "support/ParameterValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using Set = juce::AudioChannelSet;

struct Layout
{
    const char* name;
    // A disabled side-chain is still added as a bus, only with no channels, so that each layout
    // has two input buses.
    Set main, sidechain;
};

const Layout layouts[] = {
    { "stereo + stereo side-chain", Set::stereo(), Set::stereo() },
    { "stereo, side-chain disabled", Set::stereo(), Set::disabled() },
    { "stereo + mono side-chain", Set::stereo(), Set::mono() },
    { "mono + stereo side-chain", Set::mono(), Set::stereo() },
    { "mono, side-chain disabled", Set::mono(), Set::disabled() },
    { "5.1 + stereo side-chain", Set::create5point1(), Set::stereo() },
};
} // namespace

TEST (Realtime, CounterSeesAllocationsOfBothKinds)
{
    AllocationCounter::ScopedCount count;
    // The volatile pointer keeps the compiler from removing the new and delete as a pair, which
    // C++ permits. One allocation and one release make the count of 2.
    int* volatile object = new int (3);
    delete object;
    EXPECT_EQ (count.operations(), 2);

    if (AllocationCounter::countsCAllocations())
    {
        // An AudioBuffer takes its samples from malloc, not operator new, so it tests the other
        // kind; the exact number of calls is left open.
        juce::AudioBuffer<float> buffer;
        const auto before = count.operations();
        buffer.setSize (2, 1000);
        EXPECT_GT (count.operations(), before);
    }
}

TEST (Realtime, ProcessingAllocatesNothingOncePrepared)
{
    constexpr int maximumBlockSize = 1024;

    for (const auto sampleRate : { 44100.0, 96000.0, 8000.0 })
    {
        for (const auto& layout : layouts)
        {
            SCOPED_TRACE (testing::Message() << layout.name << " at " << sampleRate << " Hz");

            KestraneAudioProcessor processor;
            juce::AudioProcessor::BusesLayout buses;
            buses.inputBuses.add (layout.main);
            buses.inputBuses.add (layout.sidechain);
            buses.outputBuses.add (layout.main);
            ASSERT_TRUE (processor.setBusesLayout (buses));

            FakePlayHead playHead;
            processor.setPlayHead (&playHead);
            processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
            processor.prepareToPlay (sampleRate, maximumBlockSize);

            // One buffer serves input and output in place, so it needs the larger total: 5.1 with
            // a stereo side-chain has 8 inputs and 6 outputs, which gives 8 channels.
            const auto channels =
                std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer (channels, maximumBlockSize);
            juce::MidiBuffer midi;
            // The fixed seed repeats the same moves and block lengths, so a failing block number
            // can be found again.
            juce::Random random (11);
            DisplayReader display (processor);
            double quarterNote = -1.0;

            for (int block = 0; block < 400; ++block)
            {
                // Every switch combination in turn, with both characters, and
                // parameter moves that start filter glides and make-up ramps.
                setPlainValue (processor.apvts, "internal_bypass", (block / 7) % 5 == 4 ? 1.0f : 0.0f);
                // The divisors differ, so the switches drift against each other: delta is on for
                // blocks 3 to 5 of each 6, sidechain for 5 to 9 of each 10.
                setPlainValue (processor.apvts, "delta", (block / 3) % 2 == 1 ? 1.0f : 0.0f);
                setPlainValue (processor.apvts, "sidechain", (block / 5) % 2 == 1 ? 1.0f : 0.0f);
                setPlainValue (processor.apvts, "digital_opto", (block / 11) % 2 == 1 ? 1.0f : 0.0f);
                setPlainValue (processor.apvts, "sidechain_hp", 20.0f + 980.0f * random.nextFloat());
                setPlainValue (processor.apvts, "threshold", -60.0f * random.nextFloat());
                setPlainValue (processor.apvts, "makeup-gain", 24.0f * random.nextFloat());
                setPlainValue (processor.apvts, "attack", 0.25f * random.nextFloat());

                // Block lengths anywhere from empty up to the prepared maximum.
                const auto numSamples = block % 13 == 0 ? maximumBlockSize : random.nextInt (maximumBlockSize + 1);
                buffer.setSize (channels, numSamples, false, false, true);
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < numSamples; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

                // A transport with and without tempo; the display reads only now and then,
                // so the hand-over also runs full.
                playHead.info.setPpqPosition (quarterNote);
                playHead.info.setBpm (block % 3 == 0 ? juce::Optional<double>() : juce::Optional<double> (480.0));
                // 480 beats a minute are 8 quarter notes a second, so 1024 samples at 44100 Hz
                // move the position by about 0.186.
                quarterNote += numSamples * 8.0 / sampleRate;

                const bool hostBypass = block % 17 == 16;
                {
                    // Opened after the buffer and the play head are set up, so only the process
                    // call is counted, and read before the scope ends.
                    AllocationCounter::ScopedCount count;
                    if (hostBypass)
                        processor.processBlockBypassed (buffer, midi);
                    else
                        processor.processBlock (buffer, midi);
                    ASSERT_EQ (count.operations(), 0) << "block " << block << " of " << numSamples << " samples";
                }

                if (block % 5 < 2)
                    display.tick();
            }

            // Proof that the display path was live: with no samples or beats handed over, a count
            // of zero would say nothing about it.
            EXPECT_GT (display.received[0].size(), 1000u);
            EXPECT_GT (display.beats, 0);
        }
    }
}

TEST (Realtime, TinyMaximumBlocksAllocateNothing)
{
    // With a maximum of one or two samples no block yields a display sample, so
    // preparation must still give the display's buffers their channel.
    for (const auto maximumBlockSize : { 0, 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << "maximum block " << maximumBlockSize);
        KestraneAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (44100.0, maximumBlockSize);
        processor.prepareToPlay (44100.0, maximumBlockSize);

        juce::AudioBuffer<float> buffer (4, maximumBlockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        for (int block = 0; block < 4; ++block)
        {
            AllocationCounter::ScopedCount count;
            processor.processBlock (buffer, midi);
            ASSERT_EQ (count.operations(), 0) << "block " << block;
        }
    }
}

TEST (Realtime, ProcessingWithTheEditorOpenAllocatesNothing)
{
    // The editor in a window of its own, its display reading every 8 ms and
    // drawing through OpenGL, while a thread of its own processes blocks at
    // about the pace of real time, as a host's audio thread does.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    KestraneAudioProcessor processor;
    FakePlayHead playHead;
    playHead.info.setBpm (480.0);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->addToDesktop (0);
    editor->setVisible (true);

    // Shared between the audio thread, which writes them, and the test thread, which polls
    // finished and reads the count after the join.
    std::atomic<int> allocatingBlocks{ 0 };
    std::atomic<bool> finished{ false };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (4, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (5);
            double quarterNote = 0.0;
            for (int block = 0; block < 150; ++block)
            {
                for (int ch = 0; ch < 4; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, random.nextFloat() - 0.5f);
                playHead.info.setPpqPosition (quarterNote);
                quarterNote += blockSize * 8.0 / sampleRate;

                {
                    AllocationCounter::ScopedCount count;
                    processor.processBlock (buffer, midi);
                    if (count.operations() != 0)
                        ++allocatingBlocks;
                }
                // A block lasts 512 / 48000 s, about 10.7 ms, so a sleep of 10 ms plus the
                // processing comes near real time.
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
            finished = true;
        });

    const auto ranToTheEnd = MessagePump::runUntil ([&] { return finished.load(); }, 20000);
    // Joined before the assertion: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the program.
    audio.join();
    ASSERT_TRUE (ranToTheEnd);
    EXPECT_EQ (allocatingBlocks.load(), 0);

    // The display kept reading: unread, the hand-over would stay full.
    EXPECT_TRUE (MessagePump::runUntil ([&] { return processor.pendingDisplaySamples.load() == 0; }));
    editor.reset();
}
