#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <vector>

/** The plug-in's parameter table: ids, names, ranges, defaults and value texts.

    Everything here is built during static initialisation and never changes,
    so any thread may read it.
*/
namespace Params
{
/** The eleven parameters, in the order the processor creates them. */
enum class ID : int
{
    sidechainHP = 0,
    threshold,
    ratio,
    knee,
    attack,
    release,
    makeupGain,
    digitalOpto,
    internalBypass,
    delta,
    sidechain
};

constexpr int numParameters = 11;

using StringFromValue = std::function<juce::String (float, int)>;

/** One parameter's record. Float parameters carry a range and a text
    function, the choice parameter a choice list, bool parameters neither.
*/
struct Param
{
    /** A float parameter with the given range, unit label and text function. */
    Param (const char* id, const char* name, float defaultValue, const juce::NormalisableRange<float>& range,
           const juce::String& label, StringFromValue stringFromValue);

    static Param makeBool (const char* id, const char* name, bool defaultBool);
    static Param makeChoice (const char* id, const char* name, const juce::StringArray& choices, int defaultIndex);

    juce::ParameterID id;
    juce::String name;
    bool isBool = false;
    bool isChoice = false;
    juce::String label;
    StringFromValue stringFromValue;
    float defaultValue = 0.0f; ///< float default, or the default choice index
    bool defaultBool = false;
    const juce::NormalisableRange<float>* range = nullptr;
    const juce::StringArray* choices = nullptr;

private:
    Param (const char* id, const char* name);
};

namespace Ranges
{
    /** Attack times: five equal segments of control travel over a six-point table. */
    juce::NormalisableRange<float> createTimingLUTRange();
    /** Release times: the same piecewise-linear mapping over the release table. */
    juce::NormalisableRange<float> createTimingLUTRangeRelease();

    extern const juce::NormalisableRange<float> makeupGain;
    extern const juce::NormalisableRange<float> threshold;
    extern const juce::NormalisableRange<float> ratio;
    extern const juce::NormalisableRange<float> attack;
    extern const juce::NormalisableRange<float> release;
    extern const juce::NormalisableRange<float> knee;
    extern const juce::NormalisableRange<float> sidechainHP;
} // namespace Ranges

namespace ValueMappings
{
    juce::String freqToString (float value, int maximumLength);
    juce::String dbToString (float value, int maximumLength);
    juce::String ratioToString (float value, int maximumLength);
    juce::String timeToStringMicro (float value, int maximumLength);
} // namespace ValueMappings

/** Properties of the processor's unsaved "GUI" tree. */
extern const juce::Identifier thresholdHoverId;
extern const juce::Identifier beatsOnWaveformId;
extern const juce::Identifier barsOnWaveformId;

extern const juce::StringArray digitalOptoChoices;

extern const std::map<ID, Param> AllParameters;

/** Whether a plain value of "digital_opto" selects "Opto": its whole part is 1. */
constexpr bool selectsOpto (float digitalOptoValue) noexcept { return static_cast<int> (digitalOptoValue) == 1; }

/** The id text of a parameter, for attachments and look-ups. */
inline juce::String idOf (ID id) { return AllParameters.at (id).id.getParamID(); }

} // namespace Params
