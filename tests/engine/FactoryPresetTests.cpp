/*
 * Compares the preset files embedded in BinaryData with FactoryPresetTable in two passes, both of
 * which look each file up through embeddedText. The first pass works on raw text and catches
 * differences in layout, line endings or encoding; the second parses the text and checks
 * attributes, parameter order and values. The expected parameter ids come from
 * Params::AllParameters, so adding or renaming a parameter there fails the second pass until the
 * embedded files follow.
 */
#include "engine/Params.h"
#include "factory-presets/FactoryPresetTable.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
// An unknown resource name gives an empty string, not a failure, so the callers must check for it:
// one asserts the text is not empty, the other that parsing gave a tree.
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
    // The table is keyed by Params::ID, so its own order is not alphabetical. The sort compares
    // bytes, and a prefix comes first: "sidechain" lands before "sidechain_hp".
    std::sort (ids.begin(), ids.end());
    return ids;
}
} // namespace

// Each embedded file is found by its resource name, came from the file of that
// preset's name, and is byte for byte what the framework's XML writer writes
// for the table's tree in its default layout.
TEST (FactoryPresets, EmbeddedFilesAreTheWritersOutputForTheTable)
{
    for (const auto& preset : FactoryPresetTable::presets)
    {
        SCOPED_TRACE (preset.resourceName);

        const auto text = embeddedText (preset.resourceName);
        // An ASSERT returns from the whole test, so presets after a missing one go unchecked in
        // that run.
        ASSERT_TRUE (text.isNotEmpty());
        EXPECT_EQ (juce::String (BinaryData::getNamedResourceOriginalFilename (preset.resourceName)),
                   FactoryPresetTable::fileNameOf (preset));

        EXPECT_EQ (text, FactoryPresetTable::createXml (preset)->toString());
        // These literals pin the layout itself. Comparing with the writer alone would still pass
        // if the writer's layout changed and the files were regenerated with it.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters presetName="));
        EXPECT_TRUE (text.endsWith ("\r\n</Parameters>\r\n"));
        // With every CR LF pair removed, a remaining CR or LF must have stood alone.
        EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n"));
    }
}

// Checks the files' tree against the rules of the format, independently of
// how the table builds it.
TEST (FactoryPresets, EmbeddedTreesCarryTheTableValuesInOrder)
{
    const auto expectedIds = parameterIdsInAlphabeticalOrder();

    for (const auto& preset : FactoryPresetTable::presets)
    {
        SCOPED_TRACE (preset.resourceName);

        const auto xml = juce::parseXML (embeddedText (preset.resourceName));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Parameters");

        ASSERT_EQ (xml->getNumAttributes(), 3);
        EXPECT_EQ (xml->getAttributeName (0), "presetName");
        EXPECT_EQ (xml->getAttributeName (1), "widthState");
        EXPECT_EQ (xml->getAttributeName (2), "heightState");
        EXPECT_EQ (xml->getStringAttribute ("presetName"), preset.presetName);
        EXPECT_EQ (xml->getStringAttribute ("widthState"), preset.widthState);
        EXPECT_EQ (xml->getStringAttribute ("heightState"), preset.heightState);

        // The vector keeps order and duplicates, which the map loses: a repeated id would just
        // overwrite its value there, but makes ids differ from expectedIds.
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

        // Values are compared as text, so "3" would not match "3.0". Indexing the map with an
        // absent id yields an empty string, which fails the comparison.
        EXPECT_EQ (values["attack"], preset.attack);
        EXPECT_EQ (values["digital_opto"], preset.digitalOpto);
        EXPECT_EQ (values["knee"], preset.knee);
        EXPECT_EQ (values["ratio"], preset.ratio);
        EXPECT_EQ (values["release"], preset.release);
        EXPECT_EQ (values["sidechain_hp"], preset.sidechainHP);
        EXPECT_EQ (values["threshold"], preset.threshold);
        EXPECT_EQ (values["delta"], "0.0");
        EXPECT_EQ (values["internal_bypass"], "0.0");
        EXPECT_EQ (values["sidechain"], "0.0");
        EXPECT_EQ (values["makeup-gain"], "3.0");
        // Holds in both directions: the Opto preset must store "1.0", and a preset of another name
        // must not.
        EXPECT_EQ (values["digital_opto"] == "1.0", juce::String (preset.presetName) == "Opto");
    }
}
