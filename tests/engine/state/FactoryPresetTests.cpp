/*
 * Checks the preset files embedded in the binary from two sides. The first test takes the factory
 * table as the reference and compares order, file names and exact text. The second parses each
 * file and compares it with rows written out by hand and with the parameter IDs declared in
 * Params, so a wrong value shared by the table and the files still fails.
 */
#include "engine/Params.h"
#include "factory-presets/FactoryPresetTable.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
// An unknown resource name gives an empty string. Parsing that yields a null document, so a
// missing file ends in a failed assertion and not in a read through a null pointer.
juce::String embeddedText (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    return data == nullptr ? juce::String() : juce::String::fromUTF8 (data, size);
}

std::vector<std::string> parameterIdsInAlphabeticalOrder()
{
    std::vector<std::string> ids;
    for (const auto& [id, param] : Params::AllParameters)
        ids.push_back (param.id.getParamID().toStdString());
    // std::string compares byte by byte and puts a prefix first, so "sidechain" comes before
    // "sidechain_hp". The PARAM elements in the files must follow this same order.
    std::sort (ids.begin(), ids.end());
    return ids;
}
} // namespace

// The embedded preset files, in the order they are embedded: the table's
// presets in the table's order, which is the order they are installed in.
// Each is byte for byte what the framework's XML writer writes for the
// table's tree in its default layout.
TEST (FactoryPresets, EmbeddedFilesAreTheWritersOutputForTheTableInItsOrder)
{
    std::vector<std::pair<const char*, juce::String>> embedded; // resource name, original file name
    // The resource list may hold files of other kinds, so only names ending in ".preset" are
    // collected. Their relative order is kept, because the comparison with the table goes by
    // index.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (const auto fileName = juce::String::fromUTF8 (BinaryData::originalFilenames[i]);
            fileName.endsWith (".preset"))
            embedded.emplace_back (BinaryData::namedResourceList[i], fileName);

    // A fatal assertion, because the loop below uses one index for both lists and would read past
    // the end of the table if more files were embedded than it has presets.
    ASSERT_EQ (embedded.size(), FactoryPresetTable::presets.size());

    for (size_t i = 0; i < embedded.size(); ++i)
    {
        const auto& preset = FactoryPresetTable::presets[i];
        const auto& [resourceName, fileName] = embedded[i];
        SCOPED_TRACE (preset.presetName);

        // This is the check of the order: two swapped files would fail here at both positions,
        // even if their contents were right.
        EXPECT_EQ (fileName, FactoryPresetTable::fileNameOf (preset));

        const auto text = embeddedText (resourceName);
        EXPECT_EQ (text, FactoryPresetTable::createXml (preset)->toString());
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters presetName="));
        EXPECT_TRUE (text.endsWith ("\r\n</Parameters>\r\n"));
        // With every CR LF pair removed, a CR or LF that remains must have stood alone.
        // containsAnyOf looks for either character, not for the pair.
        EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n"));
    }
}

namespace
{
// The ten presets' values as their files hold them, written out here rather
// than taken from the table the files are written from, so that a slip in the
// table shows.
struct PresetRow
{
    // The name under which the binary holds the file. It differs from the preset name in that
    // spaces become underscores and the hyphen is dropped: "British Bus - Fast" is
    // "British_Bus__Fast_preset", with two underscores where the hyphen stood between spaces.
    const char* resourceName;
    const char* presetName;
    const char* widthState;
    const char* heightState;
    std::map<juce::String, juce::String> values; // all eleven parameters
};

// Takes the seven values that differ between presets, in alphabetical order of their IDs. The
// other four are the same in all ten presets: make-up gain at 3.0, and delta, internal bypass and
// sidechain at 0.0. All are kept as text and compared as text, so "2.5" and "2.50" would count as
// different and the long decimals must match digit for digit.
std::map<juce::String, juce::String> valuesOf (const char* attack, const char* digitalOpto, const char* knee,
                                               const char* ratio, const char* release, const char* sidechainHP,
                                               const char* threshold)
{
    return { { "attack", attack },
             { "delta", "0.0" },
             { "digital_opto", digitalOpto },
             { "internal_bypass", "0.0" },
             { "knee", knee },
             { "makeup-gain", "3.0" },
             { "ratio", ratio },
             { "release", release },
             { "sidechain", "0.0" },
             { "sidechain_hp", sidechainHP },
             { "threshold", threshold } };
}

// clang-format off
const PresetRow tenPresets[] = {
    { "American_Bus_preset", "American Bus", "994", "550",
      valuesOf ("0.009999998845160007", "0.0", "0.0", "2.5", "0.25", "100.0000076293945", "-19.99999809265137") },
    { "British_Bus__Fast_preset", "British Bus - Fast", "994", "550",
      valuesOf ("0.002999999094754457", "0.0", "4.000000953674316", "2.5", "0.300000011920929", "100.0000076293945", "-19.99999809265137") },
    { "British_Bus__Slow_preset", "British Bus - Slow", "994", "550",
      valuesOf ("0.02999999932944775", "0.0", "4.000000953674316", "2.5", "0.7999999523162842", "100.0000076293945", "-19.99999809265137") },
    { "VCA_preset", "VCA", "865", "479",
      valuesOf ("0.009999998845160007", "0.0", "0.0", "4.0", "0.07999999821186066", "20.0", "-19.99999809265137") },
    { "Tube_Bus_preset", "Tube Bus", "994", "550",
      valuesOf ("0.02999999932944775", "0.0", "4.000000953674316", "1.700000047683716", "0.1000000014901161", "100.0000076293945", "-19.99999809265137") },
    { "Opto_preset", "Opto", "865", "479",
      valuesOf ("0.000800000037997961", "1.0", "5.999999523162842", "3.0", "0.05000000074505806", "20.0", "-25.00000190734863") },
    { "Mastering_Gentle_preset", "Mastering Gentle", "994", "550",
      valuesOf ("0.05000000819563866", "0.0", "5.999999523162842", "1.5", "0.7999999523162842", "150.0", "-19.99999809265137") },
    { "Mastering_Headroom_preset", "Mastering Headroom", "994", "550",
      valuesOf ("0.0000199999994947575", "0.0", "0.0", "20.0", "0.1000000014901161", "100.0000076293945", "-15.0") },
    { "FET_preset", "FET", "865", "479",
      valuesOf ("0.000800000037997961", "0.0", "0.0", "4.0", "0.05000000074505806", "20.0", "-15.0") },
    { "Default_preset", "Default", "994", "550",
      valuesOf ("0.01499999966472387", "0.0", "5.999999523162842", "3.0", "0.2000000029802322", "20.0", "-19.99999809265137") },
};
// clang-format on
} // namespace

// Checks the files' tree against the rules of the format and the ten rows
// above, independently of how the table builds it.
TEST (FactoryPresets, EmbeddedTreesCarryTheTenPresetsValuesInOrder)
{
    const auto expectedIds = parameterIdsInAlphabeticalOrder();

    for (const auto& preset : tenPresets)
    {
        SCOPED_TRACE (preset.resourceName);

        const auto xml = juce::parseXML (embeddedText (preset.resourceName));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Parameters");

        // The exact count goes with the three name checks below: together they allow no additional
        // attribute and no other order.
        ASSERT_EQ (xml->getNumAttributes(), 3);
        EXPECT_EQ (xml->getAttributeName (0), "presetName");
        EXPECT_EQ (xml->getAttributeName (1), "widthState");
        EXPECT_EQ (xml->getAttributeName (2), "heightState");
        EXPECT_EQ (xml->getStringAttribute ("presetName"), preset.presetName);
        EXPECT_EQ (xml->getStringAttribute ("widthState"), preset.widthState);
        EXPECT_EQ (xml->getStringAttribute ("heightState"), preset.heightState);

        // The IDs are also collected in a vector because the map sorts its keys and merges equal
        // ones. A PARAM in the wrong place or present twice would be invisible in the map, but
        // makes the vector differ from the expected list.
        std::vector<std::string> ids;
        std::map<juce::String, juce::String> values;
        for (const auto* param : xml->getChildIterator())
        {
            EXPECT_EQ (param->getTagName(), "PARAM");
            EXPECT_EQ (param->getNumAttributes(), 2);
            ids.push_back (param->getStringAttribute ("id").toStdString());
            values[param->getStringAttribute ("id")] = param->getStringAttribute ("value");
        }
        EXPECT_EQ (ids, expectedIds);
        EXPECT_EQ (values, preset.values);
    }

    // The same ten, and "Opto" the only one with the Opto character.
    ASSERT_EQ (std::size (tenPresets), FactoryPresetTable::presets.size());
    // Compares two truth values, so it works in both directions: "Opto" must have the switch at
    // "1.0", and no other preset may have it.
    for (const auto& preset : tenPresets)
        EXPECT_EQ (preset.values.at ("digital_opto") == "1.0", juce::String (preset.presetName) == "Opto");
}
