#include "engine/state/SafeXml.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A count of zero or less gives an empty string.
std::string repeat (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Elements nested depth deep: 2 * depth characters '>' that end a tag.
std::string nested (int depth) { return repeat ("<a>", depth) + repeat ("</a>", depth); }

TEST (SafeXml, AcceptsWhatTheParserReadsSafelyAndRefusesTheRest)
{
    const auto binary = juce::MemoryBlock ("abcde", 5).toBase64Encoding();

    const struct
    {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] = {
        { "StateLine",
          R"(<?xml version="1.0" encoding="UTF-8"?> <Parameters presetName="Opto"><PARAM id="knee" value="6.0"/></Parameters>)",
          true },
        { "PresetFile",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters presetName=\"FET\">\r\n  <PARAM id=\"knee\" value=\"0.0\"/>\r\n</Parameters>\r\n",
          true },
        { "NonAsciiName", "<Parameters presetName=\"Br\xc3\xbc\x63ke \xe2\x82\xac \xf0\x9f\x8e\xb8\"/>", true },
        { "MarkupInsideQuotesCommentsAndCdata", "<a b=\"c>\" d='e'><!-- <f><f> --><![CDATA[<g><g>]]></a>", true },
        { "InstructionsBeforeTheRoot", "<?xml version=\"1.0\"?><?style x?><a/>", true },
        { "InstructionAfterTheRoot", "<a/><?after?>", false },
        { "NestedToTheLimit", "<r>" + nested (SafeXml::maximumNesting / 2 - 1) + "</r>", true },
        { "ManyEmptyElements", "<r>" + repeat ("<e a=\"1\"/>", 1000) + "</r>", true },
        { "ZeroByteEndsTheText", std::string ("<a/>\0<b>", 8), true },
        { "TruncatedWithManyOpenElements", "<r>" + repeat ("<a>", SafeXml::maximumNesting / 2 + 1) + "</", false },
        { "NestedBeyondTheLimit", "<r>" + nested (SafeXml::maximumNesting / 2 - 1) + "<a></a></r>", false },
        { "NestedTenThousandDeep", nested (10000), false },
        { "EndsInsideAMultiByteCharacter", "<a>\xec", false },
        { "StrayContinuationByte", "<a>\xbc</a>", false },
        { "LeadByteWithoutContinuation", "<a>\xdc\xdc</a>", false },
        { "OverlongSlash", "<a>\xc0\xaf</a>", false },
        { "Surrogate", "<a>\xed\xa0\x80</a>", false },
        { "BeyondUnicode", "<a>\xf4\x90\x80\x80</a>", false },
        { "DocumentTypeWithEntities", "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a>&e;</a>", false },
        { "InstructionInsideAnElement", "<a>x<?pi?>y</a>", false },
        { "InstructionAfterABrokenTag", "<a><b=\"1\" c=\"x<?pi?>y\"/></a>", false },
        { "LowerCaseDocumentType", "<!doctype a><a/>", false },
        { "RepeatedAttribute", "<a><b value=\"1\" value=\"2\"/></a>", false },
        // Binary data in the framework's text form, "<size>.<characters>" of six bits each.
        { "BinaryValueAsTheFrameworkWritesIt", "<a base64:x=\"" + binary.toStdString() + "\"/>", true },
        { "BinaryNameBesideThePlainName", "<a x=\"1\" base64:x=\"" + binary.toStdString() + "\"/>", true },
        { "BinaryNameWithATextValue", "<a base64:x=\"no dot\"/>", true },
        { "BinaryValueFillingItsCharacters", "<a base64:x=\" 4.AAAAAA\"/>", true },
        { "BinaryValueOneByteBeyondItsCharacters", "<a base64:x=\"5.AAAAAA\"/>", false },
        { "BinaryValueDeclaringAGigabyte", "<a><b base64:x=\"1000000000.AAAA\"/></a>", false },
        { "BinaryValueOfNegativeSize", "<a base64:x=\"-1.\"/>", false },
        { "BinaryValueOfASizeBeyondAnyInteger", "<a base64:x=\"99999999999999999999999.\"/>", false },
        { "NotXml", "just text", false },
        { "Unterminated", "<Parameters><PARAM id=\"knee\"", false },
        { "EndsInsideACharacterReference", "<P>&#x", false },
        { "CharacterReferences", "<a b=\"Br&#252;cke &amp; &#x20AC;\"/>", true },
        { "ReferencesOfEveryForm", "<a>&lt;&gt;&amp;&quot;&apos;&#60;&#x3C;&unknown_1.x-y:z;</a>", true },
        // The parser reads the unknown name "<b>&#x4" as markup again, from a
        // copy of its own, and steps past that copy's end in the reference.
        { "NameHoldingMarkup", "<a>&<b>&#x4;</a>", false },
        { "AmpersandWithoutAReference", "<a>R & D</a>", false },
        { "ReferenceWithoutItsEnd", "<a b=\"&amp\"/>", false },
        { "ReferenceWithoutDigits", "<a>&#x;</a>", false },
        { "AmpersandInAnAttribute", "<a b=\"R & D\"/>", false },
        // The parser reads no reference in comments, CDATA sections and
        // processing instructions.
        { "AmpersandInAComment", "<a><!-- slow & gentle --></a>", true },
        { "AmpersandInACommentBeforeTheRoot", "<!-- R&D --><a/>", true },
        { "AmpersandInACdataSection", "<a><![CDATA[R & D]]></a>", true },
        { "AmpersandInAnInstruction", "<?xml version=\"1.0\"?><?app a & b?><a/>", true },
        { "NameHoldingMarkupAfterAComment", "<a><!-- x -->&<b>&#x4;</a>", false },
        // Where the parser reads a reference, a comment's opening is text.
        { "CommentOpeningInAValue", "<r><a b=\"<!--\"> &<c/>; <d e=\"-->\"/></a></r>", false },
        { "CommentOpeningInAnEndTag", "<r><a></a <!-- > &<c/>; --></r>", false },
        // After a value without quotes the parser reads on as text, and here
        // into the value of e, where the walk could not tell a comment from
        // text: so every '&' must then start a reference, wherever it stands.
        { "CommentAfterAValueWithoutQuotes", "<r><a b=1 \"x><d e=\"<!-- \"> &<z/>; -->\"/></r></r>", false },
        { "AmpersandInACommentWithoutItsEnd", "<a/><!-- R&D", false },
        { "Empty", "", false }
    };

    for (const auto& c : cases)
        EXPECT_EQ (SafeXml::parse (c.text.data(), c.text.size()) != nullptr, c.accepted) << c.name;
}

// A root with a few thousand attributes and a few thousand children of two
// attributes each. Comparing every pair of attribute names through
// getAttributeName (i), which walks the attribute list from its start, took
// minutes for this; read in one pass it takes milliseconds.
std::string manyAttributesAndChildren (const std::string& lastRootAttribute, const std::string& lastChildAttribute)
{
    constexpr int count = 4000;
    std::string text = "<Parameters";
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    // Both additions go in exactly as given, so a caller has to start them with a space to part
    // them from the attribute before.
    text += lastRootAttribute + ">";
    // Only the last child, with id 3999, gets the extra attribute, so a check that stops early
    // would miss it.
    for (int i = 0; i < count; ++i)
        text += "<c id=\"" + std::to_string (i) + "\" value=\"1\"" + (i == count - 1 ? lastChildAttribute : "") + "/>";
    return text + "</Parameters>";
}

TEST (SafeXml, ThousandsOfAttributesAndChildrenAreCheckedInOnePass)
{
    const auto valid = manyAttributesAndChildren ({}, {});
    const auto root = SafeXml::parse (valid.data(), valid.size());
    // Ends the test here on null, since the lines below dereference root.
    ASSERT_NE (root, nullptr);

    // The check reads a copy: what it returns keeps every attribute and child.
    EXPECT_EQ (root->getNumAttributes(), 4000);
    // The first and the last attribute stand for the whole list.
    EXPECT_EQ (root->getStringAttribute ("a0"), "0");
    EXPECT_EQ (root->getStringAttribute ("a3999"), "3999");
    EXPECT_EQ (root->getNumChildElements(), 4000);
    EXPECT_EQ (root->getChildByAttribute ("id", "3999")->getStringAttribute ("value"), "1");

    // A name repeated at the very end of either list is still found.
    for (const auto& repeated :
         { manyAttributesAndChildren (" a0=\"x\"", {}), manyAttributesAndChildren ({}, " id=\"x\"") })
        EXPECT_EQ (SafeXml::parse (repeated.data(), repeated.size()), nullptr);
}

// The size is not zero, so it is the null pointer that has to be refused, not an empty length.
TEST (SafeXml, RefusesNull) { EXPECT_EQ (SafeXml::parse (nullptr, 10), nullptr); }

TEST (SafeXml, TheFuzzFindingOfAnEntityNameHoldingMarkupStaysRefused)
{
    const juce::File blob (juce::String (KESTRANE_FUZZ_CORPUS_DIR)
                           + "/state/regression-entity-name-holding-markup.blob");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (blob.loadFileAsData (bytes));

    // The framework's state wrapper: "VC2!", a 32-bit length, then the text.
    constexpr size_t header = 8;
    ASSERT_GT (bytes.getSize(), header);
    const auto* text = static_cast<const char*> (bytes.getData()) + header;
    EXPECT_EQ (SafeXml::parse (text, bytes.getSize() - header), nullptr);
}

TEST (SafeXml, ReadsFilesInUtf8WithOrWithoutByteOrderMarkAndInUtf16)
{
    // The 'c' is written as \x63 because a hex escape takes in all hex digits that follow it:
    // "\xbcc" would be read as one escape too large for a char.
    const std::string presetName = "Br\xc3\xbc\x63ke"; // not plain ASCII
    const std::string document =
        "<Parameters presetName=\"" + presetName + "\"><PARAM id=\"knee\" value=\"2.0\"/></Parameters>";
    const auto text = juce::String::fromUTF8 (document.data(), static_cast<int> (document.size()));

    juce::MemoryOutputStream utf16;
    // writeShort puts the low byte first, so the mark 0xfeff becomes the bytes ff fe, the sign of
    // little-endian UTF-16.
    utf16.writeShort (static_cast<short> (0xfeff));
    // One short for each character is enough only because the document has none above 0xffff,
    // which would need a surrogate pair. The u umlaut, 0xfc, becomes fc 00.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        utf16.writeShort (static_cast<short> (*p));

    const struct
    {
        const char* name;
        // Each block holds its own copy of the bytes, so the temporary string with the three-byte
        // mark may go at once. The truncated row loses its last 20 bytes, the 13 of </Parameters>
        // and the 7 of "2.0"/>, and so ends right after value=.
        juce::MemoryBlock bytes;
        bool accepted;
    } files[] = {
        { "Utf8", juce::MemoryBlock (document.data(), document.size()), true },
        { "Utf8WithByteOrderMark", juce::MemoryBlock (("\xef\xbb\xbf" + document).data(), document.size() + 3), true },
        { "Utf16LittleEndian", utf16.getMemoryBlock(), true },
        { "Truncated", juce::MemoryBlock (document.data(), document.size() - 20), false },
    };

    // One file serves all cases, overwritten in each round and deleted when this object goes out
    // of scope.
    const juce::TemporaryFile temporary (".preset");
    for (const auto& f : files)
    {
        // A failed write has to end the test, as parseFile would otherwise read what the previous
        // case left behind.
        ASSERT_TRUE (temporary.getFile().replaceWithData (f.bytes.getData(), f.bytes.getSize())) << f.name;
        const auto root = SafeXml::parseFile (temporary.getFile());
        EXPECT_EQ (root != nullptr, f.accepted) << f.name;
        if (root != nullptr)
        {
            // Comparing the decoded name shows that the encoding was recognised; a root alone
            // would not prove that.
            EXPECT_EQ (root->getStringAttribute ("presetName"), juce::String::fromUTF8 (presetName.data())) << f.name;
        }
    }

    EXPECT_EQ (SafeXml::parseFile (temporary.getFile().getSiblingFile ("missing.preset")), nullptr);
}
} // namespace
