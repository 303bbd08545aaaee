/*
 * Checks the saved state of the processor from both sides: the exact bytes that saving writes, and
 * what restoring a blob changes or leaves alone. Blobs come either from saveState or from
 * blobFromXml, which wraps any text in the same header. Most tests first move the processor off
 * its defaults with makeDistinct, so that a value kept, a value restored and a default can be told
 * apart. Snapshot then compares editor size, preset name and parameter values, before and after or
 * between two processors.
 */
#include "engine/PluginProcessor.h"
#include "support/ParameterValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace
{
juce::MemoryBlock saveState (KestraneAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::String xmlTextOf (const juce::MemoryBlock& blob)
{
    // The text starts behind 8 header bytes, four of magic and four of length, and a zero byte
    // closes the blob, which makes the 9 taken off. The blob must therefore have at least 9 bytes.
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8,
                                   static_cast<int> (blob.getSize()) - 9);
}

// A blob in the framework's wrapper around the given bytes of text, which
// need not be valid UTF-8.
juce::MemoryBlock blobFromXml (const std::string& xml)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The size is in bytes and the text never passes through a juce::String, so broken UTF-8
    // reaches the processor unchanged.
    out.writeInt (static_cast<int> (xml.size()));
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

float plainValue (KestraneAudioProcessor& processor, const char* id)
{
    // The id must name an existing parameter, as the pointer is dereferenced without a check.
    return processor.apvts.getRawParameterValue (id)->load();
}

/** Everything a restore may change, to compare before and after. */
struct Snapshot
{
    // Copies all it needs, so a snapshot stays as it was when the processor changes later.
    explicit Snapshot (KestraneAudioProcessor& p)
        : editorWidth (p.editorWidth)
        , editorHeight (p.editorHeight)
        , presetName (p.apvts.state.getProperty ("presetName").toString())
    {
        // The values have no ids and are matched by position, which works between processors
        // because each of them lists its parameters in the same order.
        for (auto* param : p.getParameters())
            values.push_back (param->getValue());
    }

    // Compares member by member and the floats exactly, so a restore has to give back the same
    // float, not just a near one. A NaN in either snapshot makes them unequal.
    bool operator== (const Snapshot&) const = default;

    int editorWidth, editorHeight;
    juce::String presetName;
    std::vector<float> values;
};

// Moves the processor's state away from the defaults everywhere a restore could touch.
void makeDistinct (KestraneAudioProcessor& processor)
{
    // A fresh instance has threshold -20, knee about 6 and digital_opto 0, so each of these three
    // values differs from its default.
    setPlainValue (processor.apvts, "threshold", -33.0f);
    setPlainValue (processor.apvts, "knee", 12.0f);
    setPlainValue (processor.apvts, "digital_opto", 1.0f);
    processor.apvts.state.setProperty ("presetName", "Mine", nullptr);
    // Any size but zero would do here, since zero is what a fresh instance holds.
    processor.editorWidth = 1200;
    processor.editorHeight = 664;
}

class StateFixture : public ::testing::Test
{
protected:
    // Runs before each test body, so a test in this fixture starts from the distinct values, not
    // the defaults.
    void SetUp() override { makeDistinct (processor); }

    KestraneAudioProcessor processor;
};

//==============================================================================
TEST (State, FreshInstanceBlobLayout)
{
    KestraneAudioProcessor processor;
    const auto blob = saveState (processor);
    const auto* bytes = static_cast<const uint8_t*> (blob.getData());

    // Ends the test on a blob that is too short: the size is unsigned, and taking 9 from less
    // would wrap round to a huge number.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length is read byte by byte, low byte first, so the result is the same on any machine.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (length, blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = xmlTextOf (blob);
    // A zero byte within the text would end the string early and make this count smaller than the
    // stored length.
    EXPECT_EQ (static_cast<size_t> (text.getNumBytesAsUTF8()), length);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    // The whole text is compared, so a change in the order of the children, the spacing or the
    // digits fails here. The children are sorted by id. The values are floats printed with the
    // digits of a double: 0.01499999966472387 is the float nearest to 0.015, and the knee is one
    // float step below 6.
    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters widthState=\"0\" heightState=\"0\">"
        "<PARAM id=\"attack\" value=\"0.01499999966472387\"/><PARAM id=\"delta\" value=\"0.0\"/>"
        "<PARAM id=\"digital_opto\" value=\"0.0\"/><PARAM id=\"internal_bypass\" value=\"0.0\"/>"
        "<PARAM id=\"knee\" value=\"5.999999523162842\"/><PARAM id=\"makeup-gain\" value=\"3.0\"/>"
        "<PARAM id=\"ratio\" value=\"3.0\"/><PARAM id=\"release\" value=\"0.2000000029802322\"/>"
        "<PARAM id=\"sidechain\" value=\"0.0\"/><PARAM id=\"sidechain_hp\" value=\"20.0\"/>"
        "<PARAM id=\"threshold\" value=\"-20.0\"/></Parameters>";
    EXPECT_EQ (text, expected);
}

TEST_F (StateFixture, RoundTripIntoFreshInstance)
{
    const auto blob = saveState (processor);
    // Saving writes the editor size into the saved copy only.
    EXPECT_FALSE (processor.apvts.state.hasProperty ("widthState"));

    KestraneAudioProcessor restored;
    restored.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_EQ (Snapshot (restored), Snapshot (processor));
    // The literal values guard against a save that changes the source as well, where both
    // snapshots would agree on wrong values.
    EXPECT_FLOAT_EQ (plainValue (restored, "threshold"), -33.0f);
    EXPECT_EQ (restored.apvts.state.getProperty ("presetName").toString(), "Mine");
}

TEST_F (StateFixture, BadBlobsChangeNothing)
{
    const auto valid = saveState (processor);
    // Gives a copy of the valid blob with only its first 8 bytes replaced, so a refusal can be due
    // to nothing but the magic or the length.
    auto withHeader = [&] (const char* magic, int length)
    {
        juce::MemoryBlock b (valid);
        std::memcpy (b.getData(), magic, 4);
        auto* len = static_cast<uint8_t*> (b.getData()) + 4;
        for (int i = 0; i < 4; ++i)
            len[i] = static_cast<uint8_t> ((static_cast<uint32_t> (length) >> (8 * i)) & 0xff);
        return b;
    };

    // The width of 900 is bait, here and in the rows below: the processor holds 1200, so a restore
    // that took over the root before refusing the rest would show.
    std::string deep = "<Parameters widthState=\"900\">";
    for (int i = 0; i < 10000; ++i)
        deep += "<a>";

    const struct
    {
        const char* name;
        juce::MemoryBlock blob;
    } cases[] = {
        { "empty", juce::MemoryBlock() },
        { "8 bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic", withHeader ("VC3!", static_cast<int> (valid.getSize()) - 9) },
        { "length 0", withHeader ("VC2!", 0) },
        { "negative length", withHeader ("VC2!", -5) },
        { "not XML", blobFromXml ("this is not xml") },
        { "unterminated", blobFromXml ("<Parameters><PARAM id=\"threshold\" value=\"-5\"/>") },
        { "root GUI",
          blobFromXml ("<GUI widthState=\"10\" heightState=\"10\"><PARAM id=\"threshold\" value=\"-5\"/></GUI>") },
        { "root of another name", blobFromXml ("<Parametersx widthState=\"10\"/>") },
        // Text the framework's parser cannot take safely.
        { "ends inside a UTF-8 character", blobFromXml ("<Parameters widthState=\"900\">\xec") },
        { "entities",
          blobFromXml ("<!DOCTYPE Parameters [<!ENTITY e \"<a/>\">]><Parameters widthState=\"900\">&e;</Parameters>") },
        { "nested ten thousand deep", blobFromXml (deep) },
        // Binary values the framework would allocate gigabytes for, or throw on.
        { "binary value declaring a gigabyte",
          blobFromXml ("<Parameters widthState=\"900\" base64:x=\"1000000000.\"/>") },
        { "binary value of negative size", blobFromXml ("<Parameters widthState=\"900\" base64:x=\"-1.\"/>") },
    };

    // Taken once and not renewed between cases, so a blob that does change something also fails
    // the cases after it.
    const Snapshot before (processor);
    // The tree's own text covers what Snapshot leaves out, such as unknown children and other root
    // properties.
    const auto tree = processor.apvts.state.toXmlString();
    for (const auto& c : cases)
    {
        processor.setStateInformation (c.blob.getData(), static_cast<int> (c.blob.getSize()));
        EXPECT_EQ (Snapshot (processor), before) << c.name;
        EXPECT_EQ (processor.apvts.state.toXmlString(), tree) << c.name;
    }
}

TEST_F (StateFixture, RootTagCaseIsIgnored)
{
    // Only the case of the root may differ: the longer name Parametersx is refused in the test
    // above.
    const auto blob = blobFromXml ("<PARAMETERS widthState=\"994\" heightState=\"550\" presetName=\"FET\">"
                                   "<PARAM id=\"threshold\" value=\"-5.0\"/></PARAMETERS>");
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_EQ (processor.editorWidth, 994);
    EXPECT_EQ (processor.editorHeight, 550);
    EXPECT_FLOAT_EQ (plainValue (processor, "threshold"), -5.0f);
    EXPECT_EQ (processor.apvts.state.getProperty ("presetName").toString(), "FET");

    // An open editor is not resized by a restore: until it writes its size
    // again, saving writes the restored size back.
    KestraneAudioProcessor again;
    // The sizes go through a second save and restore, which shows that saving takes them from the
    // processor's members.
    const auto saved = saveState (processor);
    again.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (again.editorWidth, 994);
    EXPECT_EQ (again.editorHeight, 550);
}

TEST (State, ParametersABlobDoesNotNameKeepTheirValues)
{
    // A saved state with the knee's child taken out, and a blob that names two parameters only.
    KestraneAudioProcessor source;
    // The source differs from the defaults and from makeDistinct, so it stays clear where each
    // value came from.
    setPlainValue (source.apvts, "threshold", -40.0f);
    setPlainValue (source.apvts, "knee", 2.0f);
    auto saved = source.apvts.copyState().createXml();
    // The true has the removed child deleted as well, since the parent no longer owns it.
    saved->removeChildElement (saved->getChildByAttribute ("id", "knee"), true);

    // The values that the first case expects from the blob; the knee is missing here because its
    // child is missing there.
    std::map<juce::String, float> allButKnee;
    for (const auto& [id, param] : Params::AllParameters)
        if (param.id.getParamID() != "knee")
            allButKnee[param.id.getParamID()] = plainValue (source, param.id.getParamID().toRawUTF8());

    const struct
    {
        const char* name;
        std::string xml;
        // The parameters that the blob sets. Those not listed must keep what they had before the
        // restore.
        std::map<juce::String, float> named;
    } cases[] = {
        { "a saved state without the knee", saved->toString (juce::XmlElement::TextFormat().singleLine()).toStdString(),
          allButKnee },
        { "a blob naming threshold and ratio",
          R"(<Parameters><PARAM id="threshold" value="-30.0"/><PARAM id="ratio" value="8.0"/></Parameters>)",
          { { "threshold", -30.0f }, { "ratio", 8.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new processor for each case, so nothing from the first blob can carry over into the
        // second.
        KestraneAudioProcessor processor;
        makeDistinct (processor);
        std::map<juce::String, float> before;
        // Read after makeDistinct and before the restore. In the first case the knee has to stay
        // at this 12, not fall to its default of about 6 or take the source's 2.
        for (const auto& [id, param] : Params::AllParameters)
            before[param.id.getParamID()] = plainValue (processor, param.id.getParamID().toRawUTF8());

        const auto blob = blobFromXml (c.xml);
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

        for (const auto& [id, value] : before)
        {
            const auto named = c.named.find (id);
            EXPECT_FLOAT_EQ (plainValue (processor, id.toRawUTF8()), named != c.named.end() ? named->second : value)
                << id;
            // Every parameter has its child in the live tree again.
            EXPECT_TRUE (processor.apvts.state.getChildWithProperty ("id", id).isValid()) << id;
        }

        // No stored size in the blob: the editor opens at its default size.
        EXPECT_EQ (processor.editorWidth, 0);
        EXPECT_EQ (processor.editorHeight, 0);
    }
}

TEST_F (StateFixture, LengthBeyondTheDataIsCutToTheData)
{
    auto blob = saveState (processor);
    auto* bytes = static_cast<uint8_t*> (blob.getData());
    // With the 7f below, the length bytes ff ff ff 7f give 2147483647, the largest positive int.
    // It is far beyond the data but not negative, as a negative length is refused.
    bytes[4] = bytes[5] = bytes[6] = 0xff;
    bytes[7] = 0x7f;

    KestraneAudioProcessor restored;
    restored.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_EQ (Snapshot (restored), Snapshot (processor));
}

TEST_F (StateFixture, RestoreKeepsUnknownChildrenAndRootProperties)
{
    // The child "nothing" matches no parameter, and the ratio has its id but no value.
    const auto blob = blobFromXml ("<Parameters presetName=\"X\" extra=\"1\"><PARAM id=\"nothing\" value=\"2\"/>"
                                   "<PARAM id=\"ratio\"/></Parameters>");
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_EQ (processor.apvts.state.getProperty ("extra").toString(), "1");
    EXPECT_TRUE (processor.apvts.state.getChildWithProperty ("id", "nothing").isValid());
    // A child without "value" gives its parameter the default.
    EXPECT_FLOAT_EQ (plainValue (processor, "ratio"), 3.0f);
    // A parameter the blob does not name keeps the value from makeDistinct.
    EXPECT_FLOAT_EQ (plainValue (processor, "threshold"), -33.0f);
}
} // namespace
