/*
 * Restores hand-written states into a processor and checks how hostile or unusual values end up in
 * its parameters and its state tree. blobOf wraps XML text in the binary form that
 * setStateInformation takes, and the fixture's restore passes it on. The last test needs no
 * processor: it calls StateRestore::readStoredSize directly with the texts and values a stored
 * editor size may have.
 */
#include "engine/PluginProcessor.h"
#include "engine/state/StateRestore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A blob in the framework's wrapper around the given XML text.
juce::MemoryBlock blobOf (const juce::String& xml)
{
    juce::MemoryOutputStream out;
    // writeInt stores the low byte first, so this number lies in the blob as the characters VC2!.
    out.writeInt (0x21324356);
    // The length counts UTF-8 bytes, not characters, and leaves out the closing zero byte written
    // below.
    out.writeInt (static_cast<int> (xml.getNumBytesAsUTF8()));
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

class StateRestoreTest : public ::testing::Test
{
protected:
    void restore (const juce::MemoryBlock& blob)
    {
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    }

    // Gives the value in the parameter's own unit, such as decibels, where getValue gives it
    // scaled to 0 to 1.
    float plain (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

    KestraneAudioProcessor processor;
};

TEST_F (StateRestoreTest, AValueThatIsNotANumberGivesTheDefault)
{
    // A restore that merely skipped the unusable values would leave these settings in place
    // instead of the defaults.
    for (const auto* id : { "knee", "ratio", "delta" })
        processor.apvts.getParameter (id)->setValueNotifyingHost (0.75f);

    // The ratio has the form of a number, but its exponent is above twelve billion, so it too has
    // to end at the default.
    restore (
        blobOf (R"(<Parameters><PARAM id="knee" value="nan"/><PARAM id="delta" value="NaN"/>)"
                R"(<PARAM id="ratio" value="2e00000012345678901"/><PARAM id="threshold" value="-1e2"/></Parameters>)"));

    for (auto* parameter : processor.getParameters())
        EXPECT_FALSE (std::isnan (parameter->getValue())) << parameter->getName (32);
    for (const auto* id : { "knee", "ratio", "delta" })
    {
        // Both getValue and getDefaultValue are on the scale from 0 to 1, so they compare
        // directly.
        const auto* parameter = processor.apvts.getParameter (id);
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id;
    }
    EXPECT_FLOAT_EQ (plain ("threshold"), -60.0f); // -100 dB clamped to the range
}

// Thousands of root attributes and children: a restore reads them in one pass
// (checking the attribute names pair by pair once took minutes here).
TEST_F (StateRestoreTest, AStateWithThousandsOfAttributesAndChildrenRestores)
{
    juce::MemoryOutputStream text;
    text << "<Parameters presetName=\"Big\"";
    for (int i = 0; i < 4000; ++i)
        text << " extra" << i << "=\"" << i << "\"";
    text << ">";
    for (int i = 0; i < 4000; ++i)
        text << "<PARAM id=\"unknown" << i << "\" value=\"1\"/>";
    text << "<PARAM id=\"threshold\" value=\"-42.0\"/></Parameters>";

    restore (blobOf (text.toString()));

    // The threshold is the last child, behind 4000 unknown ones, so its value shows that the
    // restore read to the end.
    EXPECT_FLOAT_EQ (plain ("threshold"), -42.0f);
    EXPECT_EQ (processor.apvts.state.getProperty ("presetName").toString(), "Big");
    EXPECT_EQ (processor.apvts.state.getProperty ("extra3999").toString(), "3999");
    // The 4001 children of the blob, and one for each parameter it does not name.
    EXPECT_EQ (processor.apvts.state.getNumChildren(), 4001 + 10);
}

TEST (StateRestore, StoredSizeReadsLeadingDigitsAndClampsLongNumbers)
{
    const struct
    {
        const char* text;
        // A leading minus is taken as a sign but a plus is not, so "+550" has no leading digits
        // and gives 0.
        int size;
    } cases[] = { { "994", 994 },
                  { "  994px", 994 },
                  { "-12", -12 },
                  { "+550", 0 },
                  { "px", 0 },
                  { "", 0 },
                  { "-2147483648", std::numeric_limits<int>::min() },
                  { "99999999999", std::numeric_limits<int>::max() },
                  { "-99999999999", std::numeric_limits<int>::min() } };

    for (const auto& c : cases)
        EXPECT_EQ (StateRestore::readStoredSize (juce::var (c.text)), c.size) << '"' << c.text << '"';

    // An empty var is what a missing property reads as, and it gives the same 0 as text without
    // digits.
    EXPECT_EQ (StateRestore::readStoredSize (juce::var()), 0);
    EXPECT_EQ (StateRestore::readStoredSize (juce::var (550)), 550);
}
} // namespace
