/*
 * Records a processor's parameters, preset name, editor size and state tree, and checks later
 * states against such a record. The intended order is applyBaseline to leave the defaults,
 * ProcessorSnapshot::of to record, then the restore under test, then a comparison. isIdenticalTo
 * only answers true or false, whereas the check functions report a mismatch as a failure
 * themselves. Parameter values sit in arrays indexed by the numeric parameter ID, so one index
 * means the same parameter in any two snapshots.
 */
#include "ProcessorSnapshot.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace KestraneFuzz
{
namespace
{
    // Compares representations, not numbers: == would call a NaN different from itself and 0.0f
    // equal to -0.0f.
    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

    // The number a "value" text reads as; none when it holds none, or when its
    // exponent has more than nine digits (no float needs them, and reading
    // them overflows the framework's exponent).
    std::optional<double> numberIn (const juce::String& text)
    {
        // Only the text after the first e or E is examined; without one the index is -1 and the
        // text goes straight to the conversion.
        if (const auto exponent = text.indexOfAnyOf ("eE"); exponent >= 0)
        {
            auto p = text.getCharPointer() + (exponent + 1);
            if (*p == '-' || *p == '+')
                ++p;
            // Leading zeros do not count towards the nine digits: "1e0000000005" is read as 1e5,
            // while "1e1234567890" has ten significant digits and gives none.
            while (*p == '0')
                ++p;
            for (int digits = 0; p.isDigit(); ++p)
                if (++digits > 9)
                    return {};
        }

        const auto value = text.getDoubleValue();
        if (std::isnan (value))
            return {};
        return value;
    }
} // namespace

// The reference points at the parameter the processor's tree state holds, so it must not outlive
// the processor.
juce::RangedAudioParameter& parameterFor (KestraneAudioProcessor& processor, Params::ID id)
{
    auto* parameter = processor.apvts.getParameter (Params::idOf (id));
    KESTRANE_FUZZ_CHECK (parameter != nullptr, "every parameter of the table exists");
    return *parameter;
}

ProcessorSnapshot ProcessorSnapshot::of (KestraneAudioProcessor& processor)
{
    ProcessorSnapshot snapshot;

    for (const auto& [id, param] : Params::AllParameters)
    {
        // Relies on every ID lying in 0 to numParameters - 1, as std::array does not check the
        // index.
        const auto index = static_cast<size_t> (id);
        snapshot.normalisedValues[index] = parameterFor (processor, id).getValue();
        snapshot.plainValues[index] = processor.apvts.getRawParameterValue (param.id.getParamID())->load();
    }

    snapshot.presetName = processor.apvts.state.getProperty ("presetName").toString();
    snapshot.editorWidth = processor.editorWidth;
    snapshot.editorHeight = processor.editorHeight;
    snapshot.stateXml = processor.apvts.state.toXmlString();
    return snapshot;
}

bool ProcessorSnapshot::isIdenticalTo (const ProcessorSnapshot& other) const
{
    for (size_t i = 0; i < normalisedValues.size(); ++i)
        if (! sameBits (normalisedValues[i], other.normalisedValues[i])
            || ! sameBits (plainValues[i], other.plainValues[i]))
            return false;

    return presetName == other.presetName && editorWidth == other.editorWidth && editorHeight == other.editorHeight
           && stateXml == other.stateXml;
}

// This snapshot is the expected side and other the one under test; swapping them would mislabel
// the printed values.
void ProcessorSnapshot::checkSameValuesAs (const ProcessorSnapshot& other, const char* what) const
{
    for (const auto& entry : Params::AllParameters)
    {
        const auto index = static_cast<size_t> (entry.first);
        // Values travel as decimal text of their plain value, so allow for rounding.
        if (std::abs (other.normalisedValues[index] - normalisedValues[index]) > 1.0e-5f)
        {
            std::fprintf (stderr, "%s: expected %.9g, got %.9g\n", entry.second.id.getParamID().toRawUTF8(),
                          static_cast<double> (normalisedValues[index]),
                          static_cast<double> (other.normalisedValues[index]));
            fail (what, __FILE__, __LINE__);
        }
    }
}

void applyBaseline (KestraneAudioProcessor& processor)
{
    // An empty tree of the same type replaces the old one first; done later, it would discard the
    // values and preset name set below.
    juce::ValueTree fresh (processor.apvts.state.getType());
    processor.apvts.replaceState (fresh);

    for (const auto& [id, param] : Params::AllParameters)
    {
        // Float parameters at distinct points inside their range, switches on,
        // "Opto" selected: none of these is a default.
        const auto isSwitchOrChoice = param.isBool || param.isChoice;
        // ID 0 gives 0.1 and ID 5 gives 0.45. The points stay below 1 up to ID 12 (0.94); ID 13
        // would give 1.01, outside the normalised range.
        const auto normalised = isSwitchOrChoice ? 1.0f : 0.1f + 0.07f * static_cast<float> (id);
        parameterFor (processor, id).setValueNotifyingHost (normalised);
    }

    processor.apvts.state.setProperty ("presetName", "Baseline", nullptr);
    processor.editorWidth = 1234;
    processor.editorHeight = 683;
}

void checkParametersInRange (KestraneAudioProcessor& processor)
{
    for (const auto& [id, param] : Params::AllParameters)
    {
        const auto& parameter = parameterFor (processor, id);
        const auto plain = processor.apvts.getRawParameterValue (param.id.getParamID())->load();
        const auto& range = parameter.getNormalisableRange();

        KESTRANE_FUZZ_CHECK (std::isfinite (parameter.getValue()), "every normalised parameter value is finite");
        KESTRANE_FUZZ_CHECK (std::isfinite (plain), "every plain parameter value is finite");
        // Both ends count as inside, so a value clamped to a limit passes.
        KESTRANE_FUZZ_CHECK (plain >= range.start && plain <= range.end, "every parameter value lies inside its range");
    }
}
// The before snapshot must be taken ahead of the restore, since the current state is read here.
void checkParametersFollow (const juce::ValueTree& tree, const ProcessorSnapshot& before,
                            KestraneAudioProcessor& processor)
{
    const auto after = ProcessorSnapshot::of (processor);

    for (const auto& [id, param] : Params::AllParameters)
    {
        const auto index = static_cast<size_t> (id);
        auto& parameter = parameterFor (processor, id);

        // Starts invalid and stays so if no direct child matches. The loop runs on after a match
        // so that a later duplicate wins: with values 0.2 then 0.7, 0.7 is expected.
        juce::ValueTree lastNaming;
        for (const auto& child : tree)
            if (child.getProperty ("id").toString() == param.id.getParamID())
                lastNaming = child;

        if (! lastNaming.isValid())
        {
            // Exact equality, because an untouched value never goes through text and has no
            // rounding to excuse.
            KESTRANE_FUZZ_CHECK (after.normalisedValues[index] == before.normalisedValues[index],
                                 "a parameter the input does not name keeps its value");
            continue;
        }

        const auto number =
            lastNaming.hasProperty ("value") ? numberIn (lastNaming.getProperty ("value").toString()) : std::nullopt;
        // The number is a plain value, so it is converted to the normalised scale, the one both
        // the default and the snapshot use.
        const auto expected =
            number.has_value() ? parameter.convertTo0to1 (static_cast<float> (*number)) : parameter.getDefaultValue();

        if (std::abs (after.normalisedValues[index] - expected) > 1.0e-5f)
        {
            std::fprintf (stderr, "%s: expected %.9g, got %.9g\n", param.id.getParamID().toRawUTF8(),
                          static_cast<double> (expected), static_cast<double> (after.normalisedValues[index]));
            fail ("a parameter the input names takes its value, clamped, or its default", __FILE__, __LINE__);
        }
    }
}
} // namespace KestraneFuzz
