#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Reading XML that comes from outside the plug-in: state blobs from the host
    and preset files from disk.

    The framework's XML parser trusts its input in ways that such data must not
    be trusted, and after an error it carries on parsing from wherever it
    stopped, so text is checked, most of it as plain characters whatever
    markup they may seem to form, and refused when it holds:
    - bytes that are not strictly valid UTF-8: the framework reads a broken
      multi-byte character one way when decoding and another when stepping
      over it, and steps past the end of the text (its own validity check
      lets such characters through);
    - more than maximumNesting characters '>' that could end a start tag (any
      '>' not right after '/' or '?'): the parser recurses once per nesting
      level and runs out of stack on deep nesting, and every level needs such
      a '>';
    - a declaration other than a comment or a CDATA section ("<!DOCTYPE",
      "<!ENTITY"): entities expand without bound, can nest elements without
      bound, and can name other files to read;
    - a processing instruction ("<?") after the first element has begun: the
      parser loops forever on one inside an element when text follows it;
    - an element with the same attribute twice, which XML forbids: the parser
      keeps both, and a tree built from them reads one and writes the other;
    - an attribute named "base64:..." whose value, in the framework's text
      form of binary data ("<size>.<characters>"), declares more bytes than
      its characters hold, or a negative number of them: a tree built from
      the element decodes it, allocating the declared size first (gigabytes
      for a few characters), and throws for a negative size;
    - more than maximumNesting / 2 elements that hold elements, so that saving
      whatever was read (a start and an end tag for each) gives a text this
      reader accepts again;
    - an '&' that starts no complete reference ("&name;", "&#digits;" or
      "&#xdigits;") where the parser reads references: in text and in
      attribute values, not in comments, CDATA sections or processing
      instructions, which it passes over unread. It reads an unknown name up
      to the next ';' and, when that starts with '<', parses it again as
      markup, from a copy without the padding described below. The text is
      walked as the parser reads it; where a tag is out of shape, or a
      construct has no end, the parser reads on from a place the walk does
      not follow, and every '&' in the text must then start a reference.
    The parser also steps a character past the end of some truncated
    constructs; the text it reads is followed by zero bytes, where it stops.

    Nothing the plug-in writes is refused: its states and presets are valid
    UTF-8, two levels deep, with no declarations and no processing instruction
    besides the XML declaration at the start.
*/
namespace SafeXml
{
/** Most characters '>' that could end a start tag a document may hold; the
    plug-in's own documents hold two.
*/
constexpr int maximumNesting = 128;

/** Parses numBytes of UTF-8 text (a zero byte ends it early) as a complete XML
    document. Returns the root element, or null when the text is refused or is
    not a well-formed document.
*/
std::unique_ptr<juce::XmlElement> parse (const char* utf8, size_t numBytes);

/** Reads a whole file and parses it as parse() does. A byte-order mark at the
    start is skipped; text in UTF-16 (with its byte-order mark) is converted to
    UTF-8 first. Returns null when the file cannot be read, is refused or is
    not a well-formed document.
*/
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

/** The whole number at the start of a text, read as the framework reads
    numbers in attribute values (white space, an optional minus sign,
    digits), without the framework's overflow: its magnitude stops at
    ceiling + 1. The ceiling must be below 2^60.
*/
struct LeadingInteger
{
    bool negative = false;
    juce::uint64 magnitude = 0;
};

LeadingInteger readLeadingInteger (const juce::String& text, juce::uint64 ceiling) noexcept;
} // namespace SafeXml
