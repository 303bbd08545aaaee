/*
 * Checks what a host can learn from a KestraneAudioProcessor before any audio runs: accepted bus
 * layouts, fixed answers, buses and parameters. Each test builds its own instance and calls
 * neither prepareToPlay nor processBlock, so the values seen are those left by construction. The
 * parameter test walks Params::AllParameters beside the processor's list and thereby ties the
 * order of the one to the other.
 */
#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// The side-chain is the last argument but the second input bus. Main input must be added first,
// since buses are identified by their index.
juce::AudioProcessor::BusesLayout layout (Set in, Set out, Set sidechain)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (in);
    l.inputBuses.add (sidechain);
    l.outputBuses.add (out);
    return l;
}

// The cases describe one rule: main input and output must be the same set and not disabled. The
// side-chain does not affect the result, whether stereo, mono or disabled.
TEST (Processor, BusLayoutRule)
{
    struct
    {
        const char* name;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    } cases[] = {
        { "stereo, side-chain stereo", layout (Set::stereo(), Set::stereo(), Set::stereo()), true },
        { "stereo, side-chain disabled", layout (Set::stereo(), Set::stereo(), Set::disabled()), true },
        { "stereo, side-chain mono", layout (Set::stereo(), Set::stereo(), Set::mono()), true },
        { "mono in, mono out", layout (Set::mono(), Set::mono(), Set::stereo()), true },
        { "mono in, stereo out", layout (Set::mono(), Set::stereo(), Set::stereo()), false },
        { "stereo in, mono out", layout (Set::stereo(), Set::mono(), Set::stereo()), false },
        { "main buses disabled", layout (Set::disabled(), Set::disabled(), Set::stereo()), false },
        { "equal 5.1 sets", layout (Set::create5point1(), Set::create5point1(), Set::stereo()), true },
        { "5.1 in, 5.0 out", layout (Set::create5point1(), Set::create5point0(), Set::stereo()), false },
    };

    KestraneAudioProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (c.layout), c.accepted) << c.name;

    // Differs from the disabled case above, which still has three bus entries; here the lists
    // themselves are empty.
    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noBuses));
}

TEST (Processor, NewInstanceAnswersHostQueries)
{
    KestraneAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Kestrane");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.editorWidth, 0);
    EXPECT_EQ (processor.editorHeight, 0);

    // One program, which keeps its name and index whatever is asked of it.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Other");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (7), "Default");

    // Buses in order: main input, side-chain input, main output; all stereo and active.
    ASSERT_EQ (processor.getBusCount (true), 2);
    // Both counts are asserted because the lines below dereference the result of getBus, which is
    // null for an index that does not exist.
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    for (auto* bus : { processor.getBus (true, 0), processor.getBus (true, 1), processor.getBus (false, 0) })
    {
        EXPECT_EQ (bus->getCurrentLayout(), Set::stereo()) << bus->getName();
        EXPECT_TRUE (bus->isEnabled()) << bus->getName();
    }
}

TEST (Processor, ParametersFollowTheTable)
{
    KestraneAudioProcessor processor;
    const auto& params = processor.getParameters();
    // Checked first because the loop takes one processor parameter per table entry by index.
    ASSERT_EQ (params.size(), static_cast<int> (Params::AllParameters.size()));

    int index = 0;
    for (const auto& [key, entry] : Params::AllParameters)
    {
        // The list holds base class pointers, while the id and the conversion to plain values
        // belong to RangedAudioParameter.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[index++]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (entry.id.getParamID().toStdString());
        EXPECT_EQ (p->getParameterID(), entry.id.getParamID());
        EXPECT_EQ (p->getName (100), entry.name);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());

        // Brings the kinds to one plain number: a bool becomes 1 or 0, a choice is its index, and
        // a float is in its own unit.
        const float plainDefault = entry.isBool ? (entry.defaultBool ? 1.0f : 0.0f) : entry.defaultValue;
        // getDefaultValue is a proportion from 0 to 1 and must be converted first. That can cost a
        // little precision, hence the comparison with float tolerance.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), plainDefault);
        // The raw value is already plain: for the threshold it holds -20, not a proportion.
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (entry.id.getParamID())->load(), plainDefault);

        // Choices and bools have no text function in the table, so there is nothing to call for
        // them.
        if (! entry.isBool && ! entry.isChoice)
        {
            EXPECT_EQ (p->getLabel(), entry.label);
            // The parameter takes a proportion, the table's function a plain value. In a new
            // instance both stand for the default, so the threshold gives "-20.00 dB" on either
            // side.
            EXPECT_EQ (p->getText (p->getValue(), 0), entry.stringFromValue (plainDefault, 0));
        }
    }

    // Index 7, counted from 0 in table order, is "digital_opto". With two choices the proportion
    // 1.0 is the last one.
    EXPECT_EQ (processor.getParameters()[7]->getText (1.0f, 0), "Opto");
}
} // namespace
