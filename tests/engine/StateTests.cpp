/*
 * Checks how a processor saves its state to a binary blob and restores it. The blob is four marker
 * bytes, a little-endian text length, the XML text and a closing zero byte, 9 bytes more than the
 * text. Small helpers build such blobs and take them apart, and Snapshot records what a restore
 * may change. The fixture tests begin with values away from the defaults, feed a good, odd or
 * broken blob to setStateInformation and compare the result.
 */
#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock saveState (KestraneAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Skips the 8 header bytes and leaves out the closing zero, so a blob of 109 bytes yields 100
// bytes of text. The blob must have at least 9 bytes, or the length turns negative.
juce::String xmlTextOf (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8,
                                   static_cast<int> (blob.getSize()) - 9);
}

juce::MemoryBlock blobFromXml (const juce::String& xml)
{
    juce::MemoryOutputStream out;
    // MemoryOutputStream writes the low byte first, so this number lands as 56 43 32 21, the
    // characters VC2! that the layout test expects.
    out.writeInt (0x21324356);
    const auto utf8 = xml.toUTF8();
    const auto length = static_cast<int> (std::strlen (utf8));
    out.writeInt (length);
    out.write (utf8, static_cast<size_t> (length));
    out.writeByte (0);
    return out.getMemoryBlock();
}

float plainValue (KestraneAudioProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

void setPlain (KestraneAudioProcessor& processor, const char* id, float value)
{
    auto* p = processor.apvts.getParameter (id);
    // The host-facing setter takes 0 to 1, so the plain value is mapped through the parameter's
    // range first.
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

/** Everything a restore may change, to compare before and after. */
struct Snapshot
{
    explicit Snapshot (KestraneAudioProcessor& p)
        : editorWidth (p.editorWidth)
        , editorHeight (p.editorHeight)
        , presetName (p.apvts.state.getProperty ("presetName").toString())
    {
        for (auto* param : p.getParameters())
            values.push_back (param->getValue());
    }

    // Compares all members, the floats without a tolerance, so a restore has to bring back each
    // value exactly.
    bool operator== (const Snapshot&) const = default;

    int editorWidth, editorHeight;
    juce::String presetName;
    std::vector<float> values;
};

// A processor whose state differs from the defaults everywhere a restore could touch.
class StateFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setPlain (processor, "threshold", -33.0f);
        setPlain (processor, "knee", 12.0f);
        setPlain (processor, "digital_opto", 1.0f);
        processor.apvts.state.setProperty ("presetName", "Mine", nullptr);
        // Set directly, with no editor open; 0 would look the same as a state with no stored size.
        processor.editorWidth = 1200;
        processor.editorHeight = 664;
    }

    KestraneAudioProcessor processor;
};

//==============================================================================
TEST (State, FreshInstanceBlobLayout)
{
    KestraneAudioProcessor processor;
    const auto blob = saveState (processor);
    const auto* bytes = static_cast<const uint8_t*> (blob.getData());

    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (length, blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = xmlTextOf (blob);
    EXPECT_EQ (static_cast<size_t> (text.getNumBytesAsUTF8()), length);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    // Width and height are 0 as no editor has set them, and the children run alphabetically by id.
    // The values are floats widened to double, so 0.2 prints as 0.2000000029802322 and knee stands
    // one float step below 6.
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
    // Checked against literal values too, since equal snapshots alone can't show that the saved
    // values were the ones set.
    EXPECT_FLOAT_EQ (plainValue (restored, "threshold"), -33.0f);
    EXPECT_EQ (restored.apvts.state.getProperty ("presetName").toString(), "Mine");
}

TEST_F (StateFixture, BadBlobsChangeNothing)
{
    const auto valid = saveState (processor);
    // Replaces only the 8 header bytes of a good blob, so the header alone can be the reason for a
    // refusal. The length goes in low byte first: -5 becomes FB FF FF FF.
    auto withHeader = [&] (const char* magic, int length)
    {
        juce::MemoryBlock b (valid);
        std::memcpy (b.getData(), magic, 4);
        auto* len = static_cast<uint8_t*> (b.getData()) + 4;
        for (int i = 0; i < 4; ++i)
            len[i] = static_cast<uint8_t> ((static_cast<uint32_t> (length) >> (8 * i)) & 0xff);
        return b;
    };

    // Where a case carries values, they differ from the fixture's -33 dB and 1200 by 664, so
    // taking over even part of it would show. The last root tag starts with the right name, which
    // must not be enough.
    const juce::MemoryBlock cases[] = {
        juce::MemoryBlock(),
        juce::MemoryBlock (valid.getData(), 8),
        withHeader ("VC3!", static_cast<int> (valid.getSize()) - 9),
        withHeader ("VC2!", 0),
        withHeader ("VC2!", -5),
        blobFromXml ("this is not xml"),
        blobFromXml ("<Parameters><PARAM id=\"threshold\" value=\"-5\"/>"),
        blobFromXml ("<GUI widthState=\"10\" heightState=\"10\"><PARAM id=\"threshold\" value=\"-5\"/></GUI>"),
        blobFromXml ("<Parametersx widthState=\"10\"/>"),
    };

    const Snapshot before (processor);
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        processor.setStateInformation (cases[i].getData(), static_cast<int> (cases[i].getSize()));
        EXPECT_EQ (Snapshot (processor), before) << "case " << i;
    }
}

TEST_F (StateFixture, RootTagCaseIsIgnored)
{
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
    const auto saved = saveState (processor);
    again.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (again.editorWidth, 994);
    EXPECT_EQ (again.editorHeight, 550);
}

TEST_F (StateFixture, MissingParamChildKeepsThatParameter)
{
    KestraneAudioProcessor source;
    setPlain (source, "threshold", -40.0f);
    setPlain (source, "knee", 2.0f);
    // Built from the parameter tree directly, without getStateInformation, so the XML has no
    // editor size.
    auto xml = source.apvts.copyState().createXml();
    xml->removeChildElement (xml->getChildByAttribute ("id", "knee"), true);

    const auto blob = blobFromXml (xml->toString (juce::XmlElement::TextFormat().singleLine()));
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_FLOAT_EQ (plainValue (processor, "threshold"), -40.0f);
    // Three outcomes are told apart: 12 is the fixture's own value, where 2 would come from the
    // source and about 6 from the defaults.
    EXPECT_FLOAT_EQ (plainValue (processor, "knee"), 12.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "digital_opto"), 0.0f);
    // No stored size in the blob: the editor opens at its default size.
    EXPECT_EQ (processor.editorWidth, 0);
    EXPECT_EQ (processor.editorHeight, 0);
}

TEST_F (StateFixture, LengthBeyondTheDataIsCutToTheData)
{
    auto blob = saveState (processor);
    auto* bytes = static_cast<uint8_t*> (blob.getData());
    // Gives a length of 0x7fffffff, the largest positive int, so it passes as a valid length and
    // only the real size of the data can bound the read.
    bytes[4] = bytes[5] = bytes[6] = 0xff;
    bytes[7] = 0x7f;

    KestraneAudioProcessor restored;
    restored.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_EQ (Snapshot (restored), Snapshot (processor));
}

TEST_F (StateFixture, RestoreKeepsUnknownChildrenAndRootProperties)
{
    const auto blob = blobFromXml ("<Parameters presetName=\"X\" extra=\"1\"><PARAM id=\"nothing\" value=\"2\"/>"
                                   "<PARAM id=\"ratio\"/></Parameters>");
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_EQ (processor.apvts.state.getProperty ("extra").toString(), "1");
    EXPECT_TRUE (processor.apvts.state.getChildWithProperty ("id", "nothing").isValid());
    // A child without "value" gives its parameter the default.
    EXPECT_FLOAT_EQ (plainValue (processor, "ratio"), 3.0f);
    // No child at all, unlike one without a value, leaves the current -33 in place.
    EXPECT_FLOAT_EQ (plainValue (processor, "threshold"), -33.0f);
}
} // namespace
