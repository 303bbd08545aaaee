// Writes the seed corpora of the fuzz targets into the folder given on the
// command line (tests/fuzz/corpus): valid state blobs and preset files from the
// plug-in's own writers, the bad and odd blobs and files the restore and load
// rules name, and processor scenarios in ProcessorFuzzer's input format. Run it again after changing a
// format; files of the same name are overwritten, regression cases are left
// alone.
//
//   KestraneFuzzCorpusGenerator tests/fuzz/corpus

#include "FuzzSupport.h"
#include "ProcessorSnapshot.h"
#include "engine/state/PresetManager.h"

#include <BinaryData.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace KestraneFuzz;

namespace
{
// Set once in main before a corpus writer runs. Both write overloads resolve their target folder
// (state, preset or processor) against it.
juce::File corpusRoot;

// Each file goes into a folder named after its target, created on demand. A folder that could not
// be created shows up as the failed write below, which ends the program with exit code 1, so a run
// that returns 0 has written its whole list.
void write (const char* target, const juce::String& name, const void* data, size_t size)
{
    auto folder = corpusRoot.getChildFile (target);
    folder.createDirectory();
    const auto file = folder.getChildFile (name);

    // replaceWithData deletes the file for no data, so an empty input is created instead.
    const bool written = size == 0 ? (file.deleteFile() && file.create().wasOk()) : file.replaceWithData (data, size);
    if (! written)
    {
        std::fprintf (stderr, "cannot write %s/%s\n", target, name.toRawUTF8());
        std::exit (1);
    }
}

void write (const char* target, const juce::String& name, const juce::MemoryBlock& block)
{
    write (target, name, block.getData(), block.getSize());
}

//==============================================================================
// State blobs.

juce::MemoryBlock saveState (KestraneAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// A blob in the framework's wrapper around any text, with a chosen length field.
juce::MemoryBlock wrap (const juce::String& text, juce::int64 lengthField, bool terminatingZero = true)
{
    juce::MemoryOutputStream out;
    // JUCE writes these integers in little-endian order, so the header is two four-byte fields,
    // marker then length, followed directly by the text.
    out.writeInt (0x21324356);
    // The field holds 32 bits. A length of -5 is stored as 0xfffffffb, and 0x7fffffff is the
    // largest value that stays positive when it is read back as a signed int.
    out.writeInt (static_cast<int> (lengthField));
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (terminatingZero)
        out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock wrap (const juce::String& text)
{
    // The honest length counts the UTF-8 bytes of the text and leaves out the zero that follows
    // them.
    return wrap (text, static_cast<juce::int64> (text.getNumBytesAsUTF8()));
}

// Takes raw bytes because the broken UTF-8 cases must reach the file unchanged, without passing
// through a juce::String. No terminating zero is added, so the blob ends exactly at the last byte
// given.
juce::MemoryBlock wrapBytes (const std::vector<char>& bytes)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (bytes.size()));
    out.write (bytes.data(), bytes.size());
    return out.getMemoryBlock();
}

// The XML text of a processor's saved state, to edit into odd variants.
juce::String stateText (KestraneAudioProcessor& processor)
{
    const auto blob = saveState (processor);
    // Skips the 8 header bytes and drops the terminating zero as well, hence 9 in total: a blob of
    // 1009 bytes yields 1000 bytes of text. This relies on the saved state having the layout that
    // wrap() builds.
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8,
                                   static_cast<int> (blob.getSize()) - 9);
}

// Replaces every occurrence, and an empty replacement deletes the match. The assertion makes a
// debug build stop when the writers' output no longer contains the text to edit; without a match
// the result would be the unedited document under the name of an odd one. Run a debug build after
// changing a format.
juce::String replaced (juce::String text, const juce::String& from, const juce::String& to)
{
    jassert (text.contains (from));
    return text.replace (from, to);
}

// The document with thousands of further root attributes (followed by the
// given one) and thousands of further children. Reading the attributes by
// index, as the restore and the preset load once did, took minutes for these.
juce::String withThousandsOfAttributesAndChildren (const juce::String& document, const juce::String& lastAttribute)
{
    constexpr int count = 3000;
    juce::String attributes, children;
    for (int i = 0; i < count; ++i)
    {
        // Gives e0="0", e1="1" and so on up to e2999="2999", all with different names, so on their
        // own they keep the document well formed.
        attributes << " e" << i << "=\"" << i << "\"";
        children << "<e/>";
    }

    // The given attribute lands after e2999. With e0="again" it repeats the very first added name,
    // so a check for duplicates has to look back across all 3000 to find it. The search text ends
    // in a space, so the root must already have an attribute.
    return replaced (replaced (document, "<Parameters ", "<Parameters" + attributes + lastAttribute + " "),
                     "</Parameters>", children + "</Parameters>");
}

void writeStateCorpus()
{
    KestraneAudioProcessor fresh;
    write ("state", "valid-new-instance.blob", saveState (fresh));

    KestraneAudioProcessor edited;
    // The size and name set here are matched literally further down: the size variants search for
    // widthState="994" and heightState="550", so changing these numbers means changing those
    // strings too.
    applyBaseline (edited);
    edited.editorWidth = 994;
    edited.editorHeight = 550;
    edited.apvts.state.setProperty ("presetName", "American Bus", nullptr);
    write ("state", "valid-edited-994x550.blob", saveState (edited));

    // Normalised 0 and 1 are the two ends of a parameter's range. A new processor for each pass
    // keeps the blobs independent of each other and of the edited instance.
    for (const auto& [label, normalised] : { std::pair{ "min", 0.0f }, std::pair{ "max", 1.0f } })
    {
        KestraneAudioProcessor extreme;
        for (const auto& entry : Params::AllParameters)
            parameterFor (extreme, entry.first).setValueNotifyingHost (normalised);
        write ("state", juce::String ("valid-all-") + label + ".blob", saveState (extreme));
    }

    // The variants below start from this one text and change a single thing, so a blob that
    // behaves differently points to its cause. The knee element is cut out whole, from its opening
    // bracket through "/>", which requires the id to be the element's first attribute.
    const auto text = stateText (edited);
    const auto knee =
        text.fromFirstOccurrenceOf ("<PARAM id=\"knee\"", true, false).upToFirstOccurrenceOf ("/>", true, false);

    // The header and its length field.
    const auto valid = saveState (edited);
    write ("state", "bad-empty.blob", nullptr, 0);
    // Eight bytes are exactly the marker and the length field, with no text behind them.
    write ("state", "bad-short-8-bytes.blob", valid.getData(), 8);
    {
        auto wrongMagic = wrap (text);
        // In memory the marker is 0x56, 0x43, 0x32, 0x21. Index 2 holds 0x32, the character '2',
        // so this changes one byte and leaves the length and the text valid.
        static_cast<char*> (wrongMagic.getData())[2] = '3';
        write ("state", "bad-wrong-magic.blob", wrongMagic);
    }
    write ("state", "bad-length-zero.blob", wrap (text, 0));
    write ("state", "bad-length-negative.blob", wrap (text, -5));
    // From here the length field and the data disagree: first 1000 bytes too many with the
    // terminating zero present, then the largest int with no zero at all, so only the size of the
    // blob marks the end. The half length that follows cuts the document although all of its text
    // is there.
    write ("state", "length-beyond-data.blob", wrap (text, text.getNumBytesAsUTF8() + 1000));
    write ("state", "length-beyond-data-no-zero.blob", wrap (text, 0x7fffffff, false));
    write ("state", "bad-length-cuts-xml.blob", wrap (text, text.getNumBytesAsUTF8() / 2));
    write ("state", "text-ends-at-zero.blob",
           wrap (text + juce::String::charToString (0) + "trailing", text.getNumBytesAsUTF8() + 9));

    // The XML text.
    write ("state", "bad-not-xml.blob", wrap ("this is not XML"));
    // The opening and closing tags need separate replacements, since "</Parameters>" does not
    // contain "<Parameters". Changing both keeps the XML well formed, leaving the root's name as
    // the only difference.
    write ("state", "bad-root-gui.blob",
           wrap (replaced (replaced (text, "<Parameters", "<GUI"), "</Parameters>", "</GUI>")));
    write ("state", "root-lower-case.blob",
           wrap (replaced (replaced (text, "<Parameters", "<parameters"), "</Parameters>", "</parameters>")));
    write ("state", "root-upper-case.blob",
           wrap (replaced (replaced (text, "<Parameters", "<PARAMETERS"), "</Parameters>", "</PARAMETERS>")));
    write ("state", "missing-knee.blob", wrap (replaced (text, knee, {})));
    write ("state", "knee-without-value.blob", wrap (replaced (text, knee, "<PARAM id=\"knee\"/>")));
    write ("state", "knee-on-other-tag.blob", wrap (replaced (text, knee, "<OTHER id=\"knee\" value=\"12.0\"/>")));
    // The original element comes first and the one with 1.0 second, so the result shows which of
    // two entries for the same id counts.
    write ("state", "knee-twice.blob", wrap (replaced (text, knee, knee + "<PARAM id=\"knee\" value=\"1.0\"/>")));
    write ("state", "unknown-parameter.blob",
           wrap (replaced (text, knee, knee + "<PARAM id=\"volume\" value=\"1.0\"/>")));
    write ("state", "text-inside-root.blob", wrap (replaced (text, knee, knee + "some text")));
    write ("state", "no-parameters.blob",
           wrap ("<Parameters presetName=\"Empty\" widthState=\"900\" heightState=\"500\"/>"));

    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so it becomes infinite only
    // when narrowed. The pairs decay their literals to pointers, which lets texts of different
    // lengths share one list.
    for (const auto& [label, value] :
         { std::pair{ "nan", "nan" }, std::pair{ "inf", "inf" }, std::pair{ "minus-inf", "-inf" },
           std::pair{ "huge", "1e39" }, std::pair{ "text", "abc" }, std::pair{ "empty", "" } })
        write ("state", juce::String ("knee-value-") + label + ".blob",
               wrap (replaced (text, knee, juce::String ("<PARAM id=\"knee\" value=\"") + value + "\"/>")));

    write ("state", "size-missing.blob",
           wrap (replaced (replaced (text, "widthState=\"994\"", {}), "heightState=\"550\"", {})));
    // The width is the smallest 32-bit int. The height, 99999999999, is beyond the largest,
    // 2147483647, so it does not fit an int at all.
    write ("state", "size-int-limits.blob",
           wrap (replaced (replaced (text, "widthState=\"994\"", "widthState=\"-2147483648\""), "heightState=\"550\"",
                           "heightState=\"99999999999\"")));
    write ("state", "size-odd-text.blob",
           wrap (replaced (replaced (text, "widthState=\"994\"", "widthState=\"  994px\""), "heightState=\"550\"",
                           "heightState=\"+550\"")));

    // Text the framework's own parser cannot take safely.
    const auto head = text.upToFirstOccurrenceOf ("<PARAM", false, false);
    std::vector<char> truncated (head.toRawUTF8(), head.toRawUTF8() + head.getNumBytesAsUTF8());
    // 0xec is 11101100 in binary, the lead byte of a three-byte UTF-8 character. The two bytes it
    // announces are absent, and wrapBytes puts nothing after it.
    truncated.push_back (static_cast<char> (0xec));
    write ("state", "bad-ends-inside-utf8-character.blob", wrapBytes (truncated));
    // 0xbc and 0xb1 both start with the bits 10, which marks continuation bytes, and no lead byte
    // precedes them.
    write ("state", "bad-invalid-utf8.blob",
           wrapBytes ({ '<', 'P', '>', static_cast<char> (0xbc), static_cast<char> (0xb1), '<', '/', 'P', '>' }));
    // The 10000 opening tags sit inside the entity's value, so the document itself looks flat and
    // the nesting appears only once &e; is expanded.
    write ("state", "bad-doctype-entity.blob",
           wrap ("<!DOCTYPE Parameters [<!ENTITY e \"" + juce::String::repeatedString ("<a>", 10000)
                 + "\">]><Parameters>&e;</Parameters>"));
    write ("state", "bad-deep-nesting.blob", wrap ("<Parameters>" + juce::String::repeatedString ("<a>", 10000)));
    // 63 nested elements inside the root make a depth of 64, and unlike in the blob before, each
    // one is closed.
    write ("state", "nesting-at-limit.blob",
           wrap ("<Parameters>" + juce::String::repeatedString ("<a>", 63) + juce::String::repeatedString ("</a>", 63)
                 + "</Parameters>"));

    // Binary values in the framework's text form: one as it writes them, one
    // declaring a gigabyte it does not hold, one of negative size.
    const auto binary = " base64:x=\"" + juce::MemoryBlock ("abcde", 5).toBase64Encoding() + "\" ";
    write ("state", "binary-attribute.blob", wrap (replaced (text, "<Parameters ", "<Parameters" + binary)));
    // The number before the dot is the declared size in bytes. Four characters of six bits carry
    // 24 bits, three bytes, against the 1000000000 declared.
    write ("state", "bad-binary-size-beyond-its-text.blob",
           wrap (replaced (text, "<Parameters ", "<Parameters base64:x=\"1000000000.AAAA\" ")));
    write ("state", "bad-binary-size-negative.blob",
           wrap (replaced (text, "<Parameters ", "<Parameters base64:x=\"-1.\" ")));

    write ("state", "many-attributes-and-children.blob", wrap (withThousandsOfAttributesAndChildren (text, {})));
    write ("state", "bad-repeated-attribute-after-thousands.blob",
           wrap (withThousandsOfAttributesAndChildren (text, " e0=\"again\"")));
}

//==============================================================================
// Preset files.

void writeText (const juce::String& name, const juce::String& text)
{
    // Writes the UTF-8 bytes without a terminating zero. An empty string has no bytes and so takes
    // the path in write() that creates an empty file.
    write ("preset", name, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void writePresetCorpus()
{
    // These are resource names in BinaryData, not file names, and must match the embedded
    // resources exactly.
    const char* factory[] = { "Default_preset", "Opto_preset", "Mastering_Headroom_preset" };
    for (const auto* resource : factory)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (resource, size);
        write ("preset", juce::String ("factory-") + resource + ".preset", data, static_cast<size_t> (size));
    }

    // A preset saved by the plug-in after a host restored an edited state.
    KestraneAudioProcessor processor;
    applyBaseline (processor);
    // The manager is handed only the parameter tree, so the size is set as properties of the state
    // here, where the state corpus sets the processor's editor fields.
    processor.apvts.state.setProperty ("widthState", 994, nullptr);
    processor.apvts.state.setProperty ("heightState", 550, nullptr);
    PresetManager manager (processor.apvts);
    // Saves into the default preset folder, which initialise() has moved into the sandbox, so no
    // preset of the user is touched. The file is then read back as the source text for the
    // variants.
    manager.savePreset ("Saved");
    const auto saved = PresetManager::defaultDirectory().getChildFile ("Saved.preset").loadFileAsString();
    writeText ("saved-by-the-plug-in.preset", saved);

    const auto knee =
        saved.fromFirstOccurrenceOf ("<PARAM id=\"knee\"", true, false).upToFirstOccurrenceOf ("/>", true, false);
    // A space takes the place of each CRLF so that anything separated only by a line end stays
    // apart.
    const auto oneLine = saved.replace ("\r\n", " ");

    writeText ("bad-empty.preset", {});
    writeText ("bad-not-xml.preset", "this is not XML");
    writeText ("bad-unterminated.preset", saved.substring (0, saved.length() / 2));
    writeText ("root-gui.preset", replaced (replaced (saved, "<Parameters", "<GUI"), "</Parameters>", "</GUI>"));
    writeText ("root-lower-case.preset",
               replaced (replaced (saved, "<Parameters", "<parameters"), "</Parameters>", "</parameters>"));
    writeText ("single-line-lf.preset", oneLine);
    writeText ("name-differs-from-file.preset",
               replaced (saved, "presetName=\"Saved\"", "presetName=\"Something else\""));
    writeText ("missing-knee.preset", replaced (saved, knee, {}));
    writeText ("knee-value-nan.preset", replaced (saved, knee, "<PARAM id=\"knee\" value=\"nan\"/>"));
    // The exponent itself does not fit a 32-bit int, which tests how the digits after the "e" are
    // gathered, not just a value that is too large.
    writeText ("knee-value-long-exponent.preset",
               replaced (saved, knee, "<PARAM id=\"knee\" value=\"1e99999999999\"/>"));
    writeText ("no-size.preset", replaced (replaced (saved, " widthState=\"994\"", {}), " heightState=\"550\"", {}));
    writeText ("no-parameters.preset", "<Parameters presetName=\"Empty\"/>");
    writeText ("bad-repeated-attribute.preset",
               replaced (saved, knee, "<PARAM id=\"knee\" value=\"1.0\" value=\"2.0\"/>"));
    // Everything up to and including the "?>" of the XML declaration is dropped, so the document
    // type stands first and the root follows it.
    writeText ("bad-doctype-system.preset",
               "<!DOCTYPE Parameters SYSTEM \"Default.preset\">" + saved.fromFirstOccurrenceOf ("?>", false, false));
    writeText ("bad-instruction-inside.preset", replaced (saved, knee, knee + "x<?pi?>y"));

    // The three bytes decode to the single character 0xfeff, and writeText encodes it back to the
    // same three bytes at the start of the file.
    const juce::String bom = juce::String::fromUTF8 ("\xef\xbb\xbf");
    writeText ("utf8-byte-order-mark.preset", bom + saved);

    juce::MemoryOutputStream utf16;
    // writeShort is little-endian, so the mark is stored as 0xff, 0xfe and '<' as 0x3c, 0x00. One
    // unit for each character holds for characters up to 0xffff; keep the saved text within that.
    utf16.writeShort (static_cast<short> (0xfeff));
    for (auto p = saved.getCharPointer(); ! p.isEmpty(); ++p)
        utf16.writeShort (static_cast<short> (*p));
    write ("preset", "utf16-little-endian.preset", utf16.getData(), utf16.getDataSize());

    // The closing tag takes 13 bytes, so cutting 20 leaves the root open before the incomplete
    // character is added.
    std::vector<char> truncated (saved.toRawUTF8(), saved.toRawUTF8() + saved.getNumBytesAsUTF8() - 20);
    truncated.push_back (static_cast<char> (0xec));
    write ("preset", "bad-ends-inside-utf8-character.preset", truncated.data(), truncated.size());

    const auto binary = " base64:x=\"" + juce::MemoryBlock ("abcde", 5).toBase64Encoding() + "\" ";
    writeText ("binary-attribute.preset", replaced (saved, "<Parameters ", "<Parameters" + binary));
    writeText ("bad-binary-size-negative.preset", replaced (saved, "<Parameters ", "<Parameters base64:x=\"-1.\" "));

    writeText ("many-attributes-and-children.preset", withThousandsOfAttributesAndChildren (saved, {}));
    writeText ("bad-repeated-attribute-after-thousands.preset",
               withThousandsOfAttributesAndChildren (saved, " e0=\"again\""));
}

//==============================================================================
// Processor scenarios, in the order ProcessorFuzzer reads them.

class Scenario
{
public:
    // The enumerators here and below are written into the input as they are, so renumbering one
    // changes what the existing scenarios mean.
    enum MainSet : std::uint8_t
    {
        stereo = 0,
        mono = 1,
        lcr = 2,
        quad = 3,
        surround51 = 4,
        surround71 = 5
    };
    enum SideSet : std::uint8_t
    {
        sideStereo = 0,
        sideMono = 1,
        sideDisabled = 2,
        sideLcr = 3
    };
    enum Rate : std::uint8_t
    {
        rate44k = 0,
        rate48k = 1,
        rate96k = 3,
        rate192k = 4,
        rate8k = 6
    };
    enum Recipe : std::uint8_t
    {
        silence = 0,
        constant = 1,
        sine = 2,
        noise = 4,
        raw = 5,
        denormals = 6,
        sineWithDrops = 7
    };
    enum Special : std::uint8_t
    {
        one = 2,
        denormal = 6,
        largest = 10,
        infinity = 14,
        nan = 16
    };

    // channelsInBuffer must be the main and sidechain channels together, for example 6 + 3 = 9 for
    // 5.1 with an LCR sidechain. Each block holds one recipe for each channel, so a wrong count
    // shifts all bytes after the first block.
    Scenario (MainSet mainBus, SideSet side, Rate rate, std::uint16_t maxBlock, int channelsInBuffer)
        : channels (channelsInBuffer)
    {
        bytes = { mainBus, 1, side }; // the output follows the main input
        prepareBytes (rate, maxBlock);
    }

    // Appends two fixed bytes, the length as a word and then the same recipe for each channel. A
    // sine on four channels takes 6 + 4 * 4 = 22 bytes.
    Scenario& block (std::uint16_t n, Recipe recipe, std::uint8_t amplitudeOrSpecial = one)
    {
        bytes.push_back (0);
        bytes.push_back (1);
        word (n);
        for (int c = 0; c < channels; ++c)
            channel (recipe, amplitudeOrSpecial);
        return *this;
    }

    Scenario& hostBypassedBlock (std::uint16_t n)
    {
        bytes.push_back (5);
        bytes.push_back (1);
        word (n);
        for (int c = 0; c < channels; ++c)
            channel (sine, one);
        return *this;
    }

    Scenario& parameter (Params::ID id, float normalised)
    {
        bytes.push_back (4);
        bytes.push_back (static_cast<std::uint8_t> (id));
        bytes.push_back (3);
        std::uint32_t w;
        // Copies the bit pattern, the reverse of InputReader::rawFloat, so values outside 0 to 1
        // arrive exactly. 1.0f is 0x3f800000 and is stored as 00 00 80 3f.
        std::memcpy (&w, &normalised, sizeof (w));
        word (w);
        return *this;
    }

    Scenario& playHead (float ppq, float bpm, std::int8_t numerator)
    {
        bytes.push_back (6);
        bytes.push_back (1 | 2 | 4 | 8 | 16);
        float values[] = { ppq, bpm };
        for (auto v : values)
        {
            std::uint32_t w;
            std::memcpy (&w, &v, sizeof (w));
            word (w);
        }
        // A negative value keeps its two's complement pattern: -4 is stored as 0xfc.
        bytes.push_back (static_cast<std::uint8_t> (numerator));
        bytes.push_back (4);
        return *this;
    }

    Scenario& prepare (Rate rate, std::uint16_t maxBlock)
    {
        bytes.push_back (7);
        prepareBytes (rate, maxBlock);
        return *this;
    }

    // Prepared for blocks of no samples: the last entry of the block size table.
    Scenario& prepareForEmptyBlocks (Rate rate)
    {
        // The explicit form in prepareBytes stores the block size less one and so cannot express
        // zero. Here a 1 replaces its 0, and a single table index follows in place of the word.
        bytes.insert (bytes.end(), { 7, rate, 1, 15 });
        return *this;
    }

    void writeAs (const juce::String& name) const { write ("processor", name, bytes.data(), bytes.size()); }

private:
    void prepareBytes (Rate rate, std::uint16_t maxBlock)
    {
        bytes.push_back (rate);
        bytes.push_back (0);
        // maxBlock must be at least 1, since the unsigned subtraction wraps for 0. 512 is stored
        // as 511, the bytes ff 01 00 00.
        word (maxBlock - 1u);
    }

    void channel (Recipe recipe, std::uint8_t special)
    {
        bytes.push_back (recipe);
        // The operands differ in length by recipe, and nothing in the bytes marks where one ends.
        // A change here has to go together with the fuzzer's reading, or the rest of the scenario
        // is read out of step.
        switch (recipe)
        {
            case constant:
                bytes.insert (bytes.end(), { 1, special });
                break;
            case sine:
                bytes.insert (bytes.end(), { 1, special, 40 });
                break;
            case noise:
                word (0x12345678);
                bytes.push_back (special);
                break;
            case raw:
                bytes.push_back (2); // three values
                // As floats these are 0.5, -1.0 and the smallest positive denormal.
                for (std::uint32_t w : { 0x3f000000u, 0xbf800000u, 0x00000001u })
                    word (w);
                break;
            case sineWithDrops:
                bytes.push_back (3);
                // Each entry is a sample position and the value for it, five bytes. The positions
                // lie inside the 512-sample block that uses this recipe.
                for (std::uint32_t position : { 0u, 17u, 100u })
                {
                    word (position);
                    bytes.push_back (special);
                }
                break;
            default:
                break;
        }
    }

    void word (std::uint32_t w)
    {
        // Lowest byte first, the order in which InputReader::word puts them together again.
        for (int i = 0; i < 4; ++i)
            bytes.push_back (static_cast<std::uint8_t> (w >> (8 * i)));
    }

    std::vector<std::uint8_t> bytes;
    int channels;
};

void writeProcessorCorpus()
{
    using S = Scenario;
    using ID = Params::ID;

    // The methods return the scenario itself, so a chain works on one temporary that lives until
    // writeAs ends the statement. The order of the calls is the order of events: a parameter set
    // between two blocks applies from the second on.
    S (S::stereo, S::sideStereo, S::rate48k, 512, 4)
        .parameter (ID::threshold, 0.2f)
        .block (512, S::sine)
        .block (512, S::noise)
        .block (300, S::sine)
        .parameter (ID::makeupGain, 1.0f)
        .block (512, S::sine)
        .writeAs ("stereo-48k-compressing.bin");

    S (S::mono, S::sideStereo, S::rate44k, 441, 3)
        .parameter (ID::sidechain, 1.0f)
        .block (441, S::sine)
        .block (441, S::noise)
        .writeAs ("mono-external-sidechain.bin");

    S (S::stereo, S::sideMono, S::rate48k, 256, 3)
        .parameter (ID::sidechain, 1.0f)
        .block (256, S::sine)
        .writeAs ("stereo-mono-sidechain.bin");

    // Turns the sidechain parameter on although the bus is disabled, so the buffer has just the
    // two main channels.
    S (S::stereo, S::sideDisabled, S::rate96k, 1024, 2)
        .parameter (ID::sidechain, 1.0f)
        .parameter (ID::digitalOpto, 1.0f)
        .block (1024, S::noise)
        .block (7, S::sine)
        .writeAs ("stereo-no-sidechain-opto.bin");

    S (S::surround51, S::sideLcr, S::rate48k, 128, 9)
        .block (128, S::sine)
        .block (64, S::noise)
        .writeAs ("surround-5.1.bin");

    // Ordinary sine blocks surround the NaN and infinity blocks, so the input also covers what the
    // processor does once good samples return.
    S (S::stereo, S::sideStereo, S::rate48k, 512, 4)
        .block (512, S::sine)
        .block (512, S::sineWithDrops, S::nan)
        .block (512, S::constant, S::infinity)
        .block (512, S::sine)
        .block (512, S::sine)
        .writeAs ("nan-and-infinity-bursts.bin");

    S (S::stereo, S::sideStereo, S::rate44k, 512, 4)
        .block (512, S::denormals)
        .block (512, S::constant, S::denormal)
        .block (512, S::raw)
        .writeAs ("denormals.bin");

    S (S::stereo, S::sideStereo, S::rate48k, 512, 4)
        .block (512, S::constant, S::largest)
        .block (512, S::sine, S::largest)
        .writeAs ("huge-values.bin");

    S (S::stereo, S::sideStereo, S::rate48k, 512, 4)
        .parameter (ID::delta, 1.0f)
        .block (512, S::sine)
        .parameter (ID::internalBypass, 1.0f)
        .block (512, S::sine)
        .parameter (ID::internalBypass, 0.0f)
        .hostBypassedBlock (512)
        .block (512, S::sine)
        .writeAs ("delta-and-bypass.bin");

    // Covers blocks from none to the full prepared 4096 samples, then prepares again for a lower
    // rate and only 64, so whatever was sized for the first setup meets a much smaller one.
    S (S::stereo, S::sideStereo, S::rate192k, 4096, 4)
        .block (0, S::sine)
        .block (1, S::sine)
        .block (3, S::sine)
        .block (4096, S::sine)
        .prepare (S::rate8k, 64)
        .block (64, S::sine)
        .block (0, S::sine)
        .writeAs ("odd-block-sizes-and-reprepare.bin");

    S (S::stereo, S::sideStereo, S::rate44k, 512, 4)
        .prepareForEmptyBlocks (S::rate44k)
        .block (0, S::sine)
        .block (0, S::noise)
        .prepare (S::rate48k, 256)
        .block (256, S::sine)
        .writeAs ("prepared-for-empty-blocks.bin");

    S (S::stereo, S::sideStereo, S::rate48k, 512, 4)
        .playHead (0.0f, 120.0f, 4)
        .block (512, S::sine)
        .playHead (15.99f, 0.0f, 0)
        .block (512, S::sine)
        .playHead (-3.0f, -60.0f, -4)
        .block (512, S::sine)
        .writeAs ("transport-positions.bin");

    // Kept as a named value, not one chain, because the loop goes on appending to it. Its last two
    // settings, -7 and 1e30, lie outside the normalised range of 0 to 1.
    auto extremes = S (S::stereo, S::sideStereo, S::rate48k, 256, 4);
    for (float normalised : { 0.0f, 1.0f, -7.0f, 1.0e30f })
    {
        for (const auto& entry : Params::AllParameters)
            if (entry.first != ID::internalBypass)
                extremes.parameter (entry.first, normalised);
        extremes.block (256, S::sine).block (256, S::noise);
    }
    extremes.writeAs ("parameter-extremes.bin");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }

    // Has to come before the first processor or preset manager is created, since both may look up
    // the folders it redirects.
    initialise();
    // A relative argument is resolved against the working directory; an absolute one is taken as
    // it is.
    corpusRoot = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    writeStateCorpus();
    writePresetCorpus();
    writeProcessorCorpus();
    return 0;
}
