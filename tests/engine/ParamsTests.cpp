/*
 * Pins the contents of Params to literal expectations: range mappings, display texts, table
 * entries and the rule that selects Opto. Range points run as a parameterised suite, in which each
 * RangeCase becomes a separately named test; the other tests loop over local arrays and stream the
 * failing input into the message. The expectations are written out by hand, so a deliberate change
 * to a range, default or text needs the matching row changed here.
 */
#include "engine/Params.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace
{
// One point on a range, used in both directions. The range is held by reference, so copies of a
// case made by the test framework still refer to the same object, which must outlive the tests.
struct RangeCase
{
    const char* name;
    const juce::NormalisableRange<float>& range;
    float proportion;
    float value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RangeCase; otherwise failures would show the case as raw bytes.
void PrintTo (const RangeCase& c, std::ostream* os) { *os << c.name << ": " << c.proportion << " <-> " << c.value; }

// The case's name as a test name: letters and digits, the rest as underscores.
std::string testNameOf (const ::testing::TestParamInfo<RangeCase>& info)
{
    std::string name (info.param.name);
    // GoogleTest rejects other characters and duplicate names, so two cases must not differ in
    // punctuation alone. "attack 0.2" becomes "attack_0_2". The cast is needed because
    // std::isalnum is undefined for negative char values.
    for (auto& c : name)
        if (! std::isalnum (static_cast<unsigned char> (c)))
            c = '_';
    return name;
}

class RangeMapping : public ::testing::TestWithParam<RangeCase>
{
};

// Proportion and value of one point on a range must map onto each other.
TEST_P (RangeMapping, ProportionAndValueMatch)
{
    const auto& c = GetParam();
    // The tolerance grows with the value, and the fixed part keeps it above zero when the expected
    // value is 0. For -24 it is 0.00024 + 0.000001 = 0.000241; for "threshold end" it is just
    // 0.000001.
    EXPECT_NEAR (c.range.convertFrom0to1 (c.proportion), c.value, std::abs (c.value) * 1.0e-5f + 1.0e-6f) << c.name;
    // Proportions stay within 0 to 1, so a fixed tolerance is enough in this direction.
    EXPECT_NEAR (c.range.convertTo0to1 (c.value), c.proportion, 1.0e-5f) << c.name;
}

using namespace Params::Ranges;

INSTANTIATE_TEST_SUITE_P (
    Params, RangeMapping,
    ::testing::Values (
        // Skewed ranges at half travel.
        RangeCase{ "threshold", threshold, 0.5f, -24.0f }, RangeCase{ "ratio", ratio, 0.5f, 6.0f },
        RangeCase{ "knee", knee, 0.5f, 6.0f }, RangeCase{ "sidechainHP", sidechainHP, 0.5f, 200.0f },
        RangeCase{ "makeupGain", makeupGain, 0.5f, 12.0f }, RangeCase{ "threshold end", threshold, 1.0f, 0.0f },
        // Timing tables: each knot at k / 5, linear inside a segment.
        RangeCase{ "attack 0", attack, 0.0f, 0.00002f }, RangeCase{ "attack 0.2", attack, 0.2f, 0.001f },
        RangeCase{ "attack 0.4 default", attack, 0.4f, 0.015f }, RangeCase{ "attack 0.5", attack, 0.5f, 0.0225f },
        RangeCase{ "attack 0.6", attack, 0.6f, 0.03f }, RangeCase{ "attack 0.8", attack, 0.8f, 0.1f },
        RangeCase{ "attack 1", attack, 1.0f, 0.25f }, RangeCase{ "release 0", release, 0.0f, 0.025f },
        RangeCase{ "release 0.2", release, 0.2f, 0.05f }, RangeCase{ "release 0.45 default", release, 0.45f, 0.2f },
        RangeCase{ "release 0.6", release, 0.6f, 0.5f }, RangeCase{ "release 0.8", release, 0.8f, 1.0f },
        RangeCase{ "release 0.9", release, 0.9f, 3.0f }, RangeCase{ "release 1", release, 1.0f, 5.0f }),
    testNameOf);

TEST (Params, StoredSkewsAreTheSinglePrecisionCentreRule)
{
    struct
    {
        const juce::NormalisableRange<float>& range;
        float centre;
    } cases[] = { { threshold, -24.0f }, { ratio, 6.0f }, { knee, 6.0f }, { sidechainHP, 200.0f } };

    for (const auto& c : cases)
    {
        // Only the two ends are taken from the stored range. The skew is then derived afresh as
        // log (0.5) / log (p), where p is the centre's linear position in the range.
        juce::NormalisableRange<float> fromCentre (c.range.start, c.range.end);
        fromCentre.setSkewForCentre (c.centre);
        // Compared exactly, so a stored skew worked out in double precision and then rounded could
        // fail by its last bit.
        EXPECT_EQ (c.range.skew, fromCentre.skew) << c.centre;
    }
    // The loop compares two values that both follow the range's ends, so it would miss a change
    // made to ends and skew together; this literal catches it. The threshold's centre lies at 0.6
    // of its range, and log (0.5) / log (0.6) is about 1.35692.
    EXPECT_EQ (threshold.skew, 1.3569156f);
}

TEST (Params, TimingConversionsClampAndTolerateNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto* range : { &attack, &release })
    {
        EXPECT_EQ (range->convertTo0to1 (range->start - 1.0f), 0.0f);
        EXPECT_EQ (range->convertTo0to1 (range->start), 0.0f);
        EXPECT_EQ (range->convertTo0to1 (range->end), 1.0f);
        EXPECT_EQ (range->convertTo0to1 (range->end * 10.0f), 1.0f);
        // NaN compares false with everything, so clamping by comparisons alone need not catch it.
        // It must come out as the lower end in both directions.
        EXPECT_EQ (range->convertTo0to1 (nan), 0.0f);
        // The framework passes a NaN proportion through (after asserting in
        // debug builds); the table must not be indexed with it.
        EXPECT_EQ (range->convertFrom0to1 (nan), range->start);
    }
}

//==============================================================================
TEST (Params, ValueTexts)
{
    using namespace Params::ValueMappings;
    // The rows sit on the edges of each format. Hertz are cut, not rounded, so 999.99 never shows
    // as 1000 Hz. Decibels turn to "-inf" only below -90. Times under 1 ms keep two decimals; from
    // there they are whole, with 2.5 giving 2 and 3.5 giving 4, as rounding halves to even does.
    struct
    {
        juce::String (*function) (float, int);
        float value;
        const char* text;
    } cases[] = {
        { freqToString, 20.0f, "20 Hz" },          { freqToString, 999.9f, "999 Hz" },
        { freqToString, 999.99f, "999 Hz" },       { freqToString, 1000.0f, "1.00 kHz" },
        { dbToString, -90.0f, "-90.00 dB" },       { dbToString, -90.01f, "-inf" },
        { dbToString, 0.0f, "0.00 dB" },           { dbToString, -20.0f, "-20.00 dB" },
        { ratioToString, 3.0f, "3.00 : 1" },       { timeToStringMicro, 0.00002f, "0.02 ms" },
        { timeToStringMicro, 0.0009f, "0.90 ms" }, { timeToStringMicro, 0.001f, "1 ms" },
        { timeToStringMicro, 0.0025f, "2 ms" },    { timeToStringMicro, 0.0035f, "4 ms" },
        { timeToStringMicro, 0.015f, "15 ms" },    { timeToStringMicro, 0.2f, "200 ms" },
        { timeToStringMicro, 5.0f, "5000 ms" },
    };

    // The length limit must have no effect: even with 2, "-90.00 dB" comes back whole.
    for (const auto& c : cases)
        for (int maximumLength : { 0, 2, 1024 })
            EXPECT_EQ (c.function (c.value, maximumLength), juce::String (c.text)) << c.value << " " << maximumLength;
}

//==============================================================================
TEST (Params, TableEntries)
{
    // Rows stand in the table's iteration order, because they are matched by position and not
    // looked up by key.
    struct
    {
        Params::ID key;
        const char* id;
        const char* name;
        int kind; // 0 float, 1 choice, 2 bool
        float defaultValue;
        const char* label;
    } expected[] = {
        { Params::ID::sidechainHP, "sidechain_hp", "High Pass", 0, 20.0f, "" },
        { Params::ID::threshold, "threshold", "Threshold", 0, -20.0f, " dB" },
        { Params::ID::ratio, "ratio", "Ratio", 0, 3.0f, "" },
        { Params::ID::knee, "knee", "Knee", 0, 6.0f, " dB" },
        { Params::ID::attack, "attack", "Attack", 0, 0.015f, "" },
        { Params::ID::release, "release", "Release", 0, 0.2f, "" },
        { Params::ID::makeupGain, "makeup-gain", "Makeup", 0, 3.0f, " dB" },
        { Params::ID::digitalOpto, "digital_opto", "Digital/Opto", 1, 0.0f, "" },
        { Params::ID::internalBypass, "internal_bypass", "Bypass", 2, 0.0f, "" },
        { Params::ID::delta, "delta", "Delta", 2, 0.0f, "" },
        { Params::ID::sidechain, "sidechain", "Sidechain", 2, 0.0f, "" },
    };

    // Must stop the test on a mismatch, since the loop advances the iterator once per row without
    // checking for the end.
    ASSERT_EQ (Params::AllParameters.size(), std::size (expected));
    auto it = Params::AllParameters.begin();
    for (const auto& e : expected)
    {
        const auto& [key, p] = *it++;
        SCOPED_TRACE (e.id);
        EXPECT_EQ (key, e.key);
        EXPECT_EQ (p.id.getParamID(), e.id);
        EXPECT_EQ (p.id.getVersionHint(), 1);
        EXPECT_EQ (p.name, e.name);
        EXPECT_EQ (p.label, e.label);
        EXPECT_EQ (p.isChoice, e.kind == 1);
        EXPECT_EQ (p.isBool, e.kind == 2);
        EXPECT_EQ (p.range != nullptr, e.kind == 0);
        EXPECT_EQ (p.stringFromValue != nullptr, e.kind == 0);
        // A bool keeps its default in a field of its own. A choice uses defaultValue as the index,
        // so 0 means "Digital".
        if (e.kind == 2)
            EXPECT_FALSE (p.defaultBool);
        else
            EXPECT_EQ (p.defaultValue, e.defaultValue);
    }

    EXPECT_EQ (Params::digitalOptoChoices, juce::StringArray ({ "Digital", "Opto" }));
    // Compares addresses: the entry must point at the shared list itself, and an equal copy would
    // fail.
    EXPECT_EQ (Params::AllParameters.at (Params::ID::digitalOpto).choices, &Params::digitalOptoChoices);
    EXPECT_EQ (Params::thresholdHoverId.toString(), "ThresholdHover");
    EXPECT_EQ (Params::beatsOnWaveformId.toString(), "ShowBeats");
    EXPECT_EQ (Params::barsOnWaveformId.toString(), "ShowBars");
}

// The one rule by which the audio path and the editor read "digital_opto":
// the choice index of "Opto" selects it, and so does any value whose whole
// part is 1; a value that merely lies above one half does not.
TEST (Params, OptoIsSelectedByAValueWhoseWholePartIsOne)
{
    // Looking the index up ties the rule to the list. A missing "Opto" would give -1, which does
    // not select it.
    EXPECT_TRUE (Params::selectsOpto (static_cast<float> (Params::digitalOptoChoices.indexOf ("Opto"))));
    EXPECT_FALSE (Params::selectsOpto (static_cast<float> (Params::digitalOptoChoices.indexOf ("Digital"))));

    for (const auto value : { 1.0f, 1.5f, 1.999f })
        EXPECT_TRUE (Params::selectsOpto (value)) << value;
    // 0.75 and 0.999 would be accepted if the value were rounded, just as 1.5 and 1.999 above
    // would be refused.
    for (const auto value : { 0.0f, 0.75f, 0.999f, -0.5f, 2.0f })
        EXPECT_FALSE (Params::selectsOpto (value)) << value;
}
} // namespace
