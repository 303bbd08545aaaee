#pragma once

#include "engine/state/StateKeys.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <utility>

/** The ten factory presets, value by value as they are written in their files,
    in the order the preset manager installs them.

    The one list of the factory presets: the tool that writes Resources/presets/
    writes each preset's file and the list of the files in this order, the
    build embeds the listed files, and the preset manager installs every
    embedded preset file. Values are the parameters' single-precision values
    as the framework prints them.
*/
namespace FactoryPresetTable
{
struct Preset
{
    const char* presetName;
    const char* widthState;
    const char* heightState;
    const char* attack;
    const char* digitalOpto;
    const char* knee;
    const char* ratio;
    const char* release;
    const char* sidechainHP;
    const char* threshold;
};

// clang-format off
inline constexpr std::array<Preset, 10> presets{ {
    //  presetName             width  height attack                   digital_opto knee                 ratio                release                sidechain_hp         threshold
    { "American Bus",        "994", "550", "0.009999998845160007",  "0.0", "0.0",               "2.5",               "0.25",                "100.0000076293945", "-19.99999809265137" },
    { "British Bus - Fast",  "994", "550", "0.002999999094754457",  "0.0", "4.000000953674316", "2.5",               "0.300000011920929",   "100.0000076293945", "-19.99999809265137" },
    { "VCA",                 "865", "479", "0.009999998845160007",  "0.0", "0.0",               "4.0",               "0.07999999821186066", "20.0",              "-19.99999809265137" },
    { "Tube Bus",            "994", "550", "0.02999999932944775",   "0.0", "4.000000953674316", "1.700000047683716", "0.1000000014901161",  "100.0000076293945", "-19.99999809265137" },
    { "Opto",                "865", "479", "0.000800000037997961",  "1.0", "5.999999523162842", "3.0",               "0.05000000074505806", "20.0",              "-25.00000190734863" },
    { "Mastering Gentle",    "994", "550", "0.05000000819563866",   "0.0", "5.999999523162842", "1.5",               "0.7999999523162842",  "150.0",             "-19.99999809265137" },
    { "Mastering Headroom",  "994", "550", "0.0000199999994947575", "0.0", "0.0",               "20.0",              "0.1000000014901161",  "100.0000076293945", "-15.0" },
    { "FET",                 "865", "479", "0.000800000037997961",  "0.0", "0.0",               "4.0",               "0.05000000074505806", "20.0",              "-15.0" },
    { "Default",             "994", "550", "0.01499999966472387",   "0.0", "5.999999523162842", "3.0",               "0.2000000029802322",  "20.0",              "-19.99999809265137" },
    { "British Bus - Slow",  "994", "550", "0.02999999932944775",   "0.0", "4.000000953674316", "2.5",               "0.7999999523162842",  "100.0000076293945", "-19.99999809265137" },
} };
// clang-format on

/** The preset's parameter values as (id, value) pairs, in alphabetical order of id. */
inline std::array<std::pair<const char*, const char*>, 11> parameterValues (const Preset& p)
{
    return { { { "attack", p.attack },
               { "delta", "0.0" },
               { "digital_opto", p.digitalOpto },
               { "internal_bypass", "0.0" },
               { "knee", p.knee },
               { "makeup-gain", "3.0" },
               { "ratio", p.ratio },
               { "release", p.release },
               { "sidechain", "0.0" },
               { "sidechain_hp", p.sidechainHP },
               { "threshold", p.threshold } } };
}

/** The preset's "Parameters" tree as an XML element, ready for the framework's writer. */
inline std::unique_ptr<juce::XmlElement> createXml (const Preset& p)
{
    auto root = std::make_unique<juce::XmlElement> (StateKeys::parameters);
    root->setAttribute (StateKeys::presetName, p.presetName);
    root->setAttribute (StateKeys::widthState, p.widthState);
    root->setAttribute (StateKeys::heightState, p.heightState);

    for (const auto& [id, value] : parameterValues (p))
    {
        auto* param = root->createNewChildElement (StateKeys::parameter);
        param->setAttribute (StateKeys::parameterId, id);
        param->setAttribute (StateKeys::parameterValue, value);
    }

    return root;
}

/** The file name a preset is stored under, which is also what the resource name is made from. */
inline juce::String fileNameOf (const Preset& p) { return juce::String (p.presetName) + ".preset"; }

/** Where the list of the factory presets' files goes, beside the files. */
inline constexpr const char* listFileName = "FactoryPresets.txt";

/** The list of the presets' files, one per line in the order of the table,
    after two lines of comment, which the build skips.
*/
inline juce::String listText()
{
    juce::String text = "# The factory presets' files, in the order the preset manager installs them.\n"
                        "# Written by tools/factory-presets with the files; the build embeds each one.\n";

    for (const auto& preset : presets)
        text << fileNameOf (preset) << "\n";

    return text;
}
} // namespace FactoryPresetTable
