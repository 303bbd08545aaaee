/*
 * Builds a constant table of parameter records during static initialisation, and the processor
 * creates its host parameters from it. Float and choice records point to ranges and lists defined
 * here, so those objects have to live as long as the table. Attack and release map the control
 * through six-point tables with a pair of inverse functions; the other ranges use a skew exponent.
 */
#include "Params.h"

#include <cmath>

namespace Params
{
//==============================================================================
Param::Param (const char* idText, const char* displayName)
    : id (idText, 1)
    , name (displayName)
{
}

Param::Param (const char* idText, const char* displayName, float defaultFloat,
              const juce::NormalisableRange<float>& valueRange, const juce::String& unitLabel,
              StringFromValue textFunction)
    : Param (idText, displayName)
{
    label = unitLabel;
    stringFromValue = std::move (textFunction);
    defaultValue = defaultFloat;
    // Only the address is kept, so a temporary range would leave a dangling pointer.
    range = &valueRange;
}

Param Param::makeBool (const char* idText, const char* displayName, bool defaultOn)
{
    Param p (idText, displayName);
    p.isBool = true;
    p.defaultBool = defaultOn;
    return p;
}

Param Param::makeChoice (const char* idText, const char* displayName, const juce::StringArray& choiceList,
                         int defaultIndex)
{
    Param p (idText, displayName);
    p.isChoice = true;
    // The index shares the float default's field and is cast back to int when the layout is
    // created.
    p.defaultValue = static_cast<float> (defaultIndex);
    p.choices = &choiceList;
    return p;
}

//==============================================================================
namespace
{
    // Each of the five segments between the six table points takes a fifth of
    // the control's travel; values are linear inside a segment.
    constexpr int numSegments = 5;

    float timingFrom0To1 (const std::vector<float>& lut, float proportion) noexcept
    {
        // NaN fails both comparisons' tests, so without isnan it would reach the cast to size_t,
        // which is undefined for it.
        if (std::isnan (proportion) || proportion <= 0.0f)
            return lut.front();
        if (proportion >= 1.0f)
            return lut.back();

        const float pos = proportion * static_cast<float> (numSegments);
        const auto i = static_cast<size_t> (pos);
        if (i >= lut.size() - 1)
            return lut.back();

        // For the attack table and proportion 0.5, pos is 2.5 and i is 2: 0.015 + (0.03 - 0.015) *
        // 0.5 = 0.0225 s.
        return lut[i] + (lut[i + 1] - lut[i]) * (pos - static_cast<float> (i));
    }

    float timingTo0To1 (const std::vector<float>& lut, float value) noexcept
    {
        if (std::isnan (value) || value <= lut.front())
            return 0.0f;
        if (value >= lut.back())
            return 1.0f;

        size_t i = 0;
        // Stops at the first segment whose upper point reaches the value; value is below
        // lut.back() here, so i + 1 stays in the table. Release time 0.2 s gives i = 2 and (2 +
        // 0.1 / 0.4) / 5 = 0.45.
        while (lut[i + 1] < value)
            ++i;

        return (static_cast<float> (i) + (value - lut[i]) / (lut[i + 1] - lut[i])) / static_cast<float> (numSegments);
    }

    juce::NormalisableRange<float> makeTimingRange (const std::vector<float>& lut)
    {
        // The lambdas refer to the table without copying it, so lut has to outlive the range and
        // its copies.
        return { lut.front(), lut.back(),
                 [&lut] (float, float, float proportion) { return timingFrom0To1 (lut, proportion); },
                 [&lut] (float, float, float value) { return timingTo0To1 (lut, value); } };
    }

    juce::String twoDecimals (float value) { return juce::String (value, 2); }
} // namespace

namespace Ranges
{
    juce::NormalisableRange<float> createTimingLUTRange()
    {
        // Built on the first call, so it is ready even during static initialisation, and it
        // outlives that call for the lambdas.
        static const std::vector<float> timingLUT{ 0.00002f, 0.001f, 0.015f, 0.03f, 0.1f, 0.25f };
        return makeTimingRange (timingLUT);
    }

    juce::NormalisableRange<float> createTimingLUTRangeRelease()
    {
        static const std::vector<float> timingLUT{ 0.025f, 0.05f, 0.1f, 0.5f, 1.0f, 5.0f };
        return makeTimingRange (timingLUT);
    }
} // namespace Ranges

namespace ValueMappings
{
    juce::String freqToString (float value, int)
    {
        if (value >= 1000.0f)
            return twoDecimals (value / 1000.0f) + " kHz";
        return juce::String (static_cast<int> (value)) + " Hz";
    }

    juce::String dbToString (float value, int)
    {
        if (value < -90.0f)
            return "-inf";
        return twoDecimals (value) + " dB";
    }

    juce::String ratioToString (float value, int) { return twoDecimals (value) + " : 1"; }

    juce::String timeToStringMicro (float value, int)
    {
        // Values are in seconds: 0.00002 reads 0.02 ms and 0.015 reads 15 ms.
        const float ms = value * 1000.0f;
        if (value < 0.001f)
            return twoDecimals (ms) + " ms";
        // Nearest integer with ties to even (the default rounding mode).
        return juce::String (static_cast<long long> (std::nearbyint (ms))) + " ms";
    }
} // namespace ValueMappings

//==============================================================================
// Definition order is initialisation order: identifiers, ranges, choices, table.
const juce::Identifier thresholdHoverId{ "ThresholdHover" };
const juce::Identifier beatsOnWaveformId{ "ShowBeats" };
const juce::Identifier barsOnWaveformId{ "ShowBars" };

namespace Ranges
{
    // The arguments are start, end, interval (0 means no snapping) and skew. Proportion p gives
    // start + (end - start) * p^(1 / skew), so half travel is about -24 dB for threshold, 6 for
    // ratio, 6 dB for knee and 200 Hz for sidechainHP.
    const juce::NormalisableRange<float> makeupGain{ 0.0f, 24.0f, 0.0f, 1.0f };
    const juce::NormalisableRange<float> threshold{ -60.0f, 0.0f, 0.0f, 1.3569156f };
    const juce::NormalisableRange<float> ratio{ 1.0f, 24.0f, 0.0f, 0.45420814f };
    const juce::NormalisableRange<float> attack = createTimingLUTRange();
    const juce::NormalisableRange<float> release = createTimingLUTRangeRelease();
    const juce::NormalisableRange<float> knee{ 0.0f, 18.0f, 0.0f, 0.63092977f };
    const juce::NormalisableRange<float> sidechainHP{ 20.0f, 1000.0f, 0.0f, 0.40903395f };
} // namespace Ranges

// The order carries meaning: the parameter's value is the index, and selectsOpto takes 1 for Opto.
const juce::StringArray digitalOptoChoices{ "Digital", "Opto" };

namespace
{
    std::map<ID, Param> makeAllParameters()
    {
        using namespace ValueMappings;
        std::map<ID, Param> table;
        // The map sorts by ID, so iteration follows the enum whatever the order of these calls. A
        // repeated key would keep its first record.
        auto add = [&table] (ID key, Param p) { table.emplace (key, std::move (p)); };

        add (ID::sidechainHP, { "sidechain_hp", "High Pass", 20.0f, Ranges::sidechainHP, {}, freqToString });
        add (ID::threshold, { "threshold", "Threshold", -20.0f, Ranges::threshold, " dB", dbToString });
        add (ID::ratio, { "ratio", "Ratio", 3.0f, Ranges::ratio, {}, ratioToString });
        add (ID::knee, { "knee", "Knee", 6.0f, Ranges::knee, " dB", dbToString });
        add (ID::attack, { "attack", "Attack", 0.015f, Ranges::attack, {}, timeToStringMicro });
        add (ID::release, { "release", "Release", 0.2f, Ranges::release, {}, timeToStringMicro });
        add (ID::makeupGain, { "makeup-gain", "Makeup", 3.0f, Ranges::makeupGain, " dB", dbToString });
        add (ID::digitalOpto, Param::makeChoice ("digital_opto", "Digital/Opto", digitalOptoChoices, 0));
        add (ID::internalBypass, Param::makeBool ("internal_bypass", "Bypass", false));
        add (ID::delta, Param::makeBool ("delta", "Delta", false));
        add (ID::sidechain, Param::makeBool ("sidechain", "Sidechain", false));
        return table;
    }
} // namespace

const std::map<ID, Param> AllParameters = makeAllParameters();

} // namespace Params
