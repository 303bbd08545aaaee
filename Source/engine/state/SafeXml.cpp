#include "SafeXml.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>

namespace SafeXml
{
namespace
{
    // Strict UTF-8: every multi-byte character complete, made of continuation
    // bytes, in its shortest form, not a surrogate and not beyond U+10FFFF.
    bool isValidUtf8 (std::string_view text)
    {
        for (size_t i = 0; i < text.size();)
        {
            const auto lead = static_cast<unsigned char> (text[i]);
            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            // Lead byte patterns of two-, three- and four-byte characters.
            struct Form
            {
                unsigned char mask, pattern;
                size_t extra;
                char32_t smallest;
            };
            static constexpr Form forms[] = { { 0xe0, 0xc0, 1, 0x80 },
                                              { 0xf0, 0xe0, 2, 0x800 },
                                              { 0xf8, 0xf0, 3, 0x10000 } };

            const auto* form = std::find_if (std::begin (forms), std::end (forms),
                                             [lead] (const Form& f) { return (lead & f.mask) == f.pattern; });
            if (form == std::end (forms))
                return false;

            const auto extra = form->extra;
            auto codePoint = static_cast<char32_t> (lead & ~form->mask & 0xffu);

            if (text.size() - i <= extra)
                return false;

            for (size_t k = 1; k <= extra; ++k)
            {
                const auto next = static_cast<unsigned char> (text[i + k]);
                if ((next & 0xc0) != 0x80)
                    return false;
                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            if (codePoint < form->smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            i += extra + 1;
        }

        return true;
    }

    bool startsWith (std::string_view text, std::string_view prefix)
    {
        return text.substr (0, prefix.size()) == prefix;
    }

    bool isNameCharacter (char c, bool first)
    {
        using juce::CharacterFunctions;
        if (CharacterFunctions::isLetter (c) || c == '_' || c == ':' || static_cast<unsigned char> (c) >= 0x80)
            return true;
        return ! first && (CharacterFunctions::isDigit (c) || c == '.' || c == '-');
    }

    // True when text starts with a complete reference: "&name;", "&#digits;"
    // or "&#xhexdigits;". The parser reads an unknown name as text and, when
    // that text starts with '<', parses it again as markup, from a copy of its
    // own without the zero bytes after it that keep a truncated construct from
    // reading beyond the end.
    bool startsWithReference (std::string_view text)
    {
        const auto isHex = startsWith (text, "&#x") || startsWith (text, "&#X");
        const auto isDecimal = ! isHex && startsWith (text, "&#");
        const size_t bodyStart = isHex ? 3 : isDecimal ? 2 : 1;

        auto end = bodyStart;
        while (end < text.size()
               && (isHex       ? juce::CharacterFunctions::getHexDigitValue (text[end]) >= 0
                   : isDecimal ? juce::CharacterFunctions::isDigit (text[end])
                               : isNameCharacter (text[end], end == bodyStart)))
            ++end;

        return end > bodyStart && end < text.size() && text[end] == ';';
    }

    // Every '&' of the part starts a complete reference within it.
    bool hasOnlyCompleteReferences (std::string_view part)
    {
        for (auto at = part.find ('&'); at != std::string_view::npos; at = part.find ('&', at + 1))
            if (! startsWithReference (part.substr (at)))
                return false;

        return true;
    }

    // Whether every '&' that the parser reads as a reference starts a complete
    // one. The walk follows the parser through text, tags and quoted values,
    // and steps over comments, CDATA sections, processing instructions and end
    // tags as the parser does, without looking inside. Where it loses the
    // parser's way (a tag out of shape, a construct without its end), every
    // '&' of the whole text must start a complete reference.
    class ReferenceCheck
    {
    public:
        explicit ReferenceCheck (std::string_view textToCheck)
            : text (textToCheck)
        {
        }

        bool passes()
        {
            switch (walk())
            {
                case Outcome::followed:
                    return true;
                case Outcome::refused:
                    return false;
                case Outcome::lost:
                    return hasOnlyCompleteReferences (text);
            }

            return false;
        }

    private:
        enum class Outcome
        {
            followed,
            refused,
            lost
        };

        Outcome walk()
        {
            while (position < text.size())
            {
                const auto rest = text.substr (position);

                if (rest[0] == '&')
                {
                    if (! startsWithReference (rest))
                        return Outcome::refused;
                    ++position;
                }
                else if (rest[0] != '<')
                {
                    ++position;
                }
                else if (const auto outcome = markup (rest); outcome != Outcome::followed)
                {
                    return outcome;
                }
            }

            return Outcome::followed;
        }

        // What starts with '<' where text may stand.
        Outcome markup (std::string_view rest)
        {
            if (startsWith (rest, "<!--"))
                return skipPast ("-->", 4);
            if (startsWith (rest, "<![CDATA["))
                return skipPast ("]]>", 9);
            if (startsWith (rest, "<?"))
                return skipPast ("?>", 2);
            if (startsWith (rest, "</"))
                return skipPast (">", 2);

            return startTag();
        }

        // A start tag as the parser reads it: a name, then attributes of the
        // form name = "value" (or 'value'), with white space, comments and
        // processing instructions between the parts, up to '>' or "/>".
        Outcome startTag()
        {
            ++position;
            if (! skipGap() || ! skipName())
                return Outcome::lost;

            for (;;)
            {
                if (! skipGap())
                    return Outcome::lost;

                const auto rest = text.substr (position);
                if (startsWith (rest, "/>") || startsWith (rest, ">"))
                {
                    position += rest[0] == '/' ? 2 : 1;
                    return Outcome::followed;
                }

                if (! skipName() || ! skipGap() || ! skipCharacter ('=') || ! skipGap() || position >= text.size())
                    return Outcome::lost;

                const auto quote = text[position];
                const auto end =
                    quote == '"' || quote == '\'' ? text.find (quote, position + 1) : std::string_view::npos;
                if (end == std::string_view::npos)
                    return Outcome::lost;

                if (! hasOnlyCompleteReferences (text.substr (position + 1, end - position - 1)))
                    return Outcome::refused;
                position = end + 1;
            }
        }

        // Steps over a construct of that opening length up to its terminator.
        Outcome skipPast (std::string_view terminator, size_t openingLength)
        {
            const auto end = text.find (terminator, position + openingLength);
            if (end == std::string_view::npos)
                return Outcome::lost;

            position = end + terminator.size();
            return Outcome::followed;
        }

        // White space, comments and processing instructions, which the parser
        // passes over between the parts of a tag. False on one without its end.
        bool skipGap()
        {
            for (;;)
            {
                while (position < text.size() && juce::CharacterFunctions::isWhitespace (text[position]))
                    ++position;

                const auto rest = text.substr (position);
                const auto opening = startsWith (rest, "<!--") ? 4 : startsWith (rest, "<?") ? 2 : 0;
                if (opening == 0)
                    return true;

                if (skipPast (opening == 4 ? "-->" : "?>", static_cast<size_t> (opening)) != Outcome::followed)
                    return false;
            }
        }

        // A tag or attribute name: the ASCII letters and digits and "_-:.",
        // as the parser reads them. Whether it reads other characters as name
        // characters or as white space depends on the locale, so a name that
        // runs into one is not followed.
        bool skipName()
        {
            const auto isNamePart = [] (char c)
            { return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.'; };

            const auto start = position;
            while (position < text.size() && isNamePart (text[position]))
                ++position;

            return position > start && (position == text.size() || static_cast<unsigned char> (text[position]) < 0x80);
        }

        bool skipCharacter (char c)
        {
            if (position >= text.size() || text[position] != c)
                return false;

            ++position;
            return true;
        }

        std::string_view text;
        size_t position = 0;
    };

    // Looks at every character, wherever it stands (inside a quoted value, a
    // comment or text alike), since the parser may read markup there once it
    // has lost its way.
    bool isMarkupSafe (std::string_view text)
    {
        int startTagEnds = 0;
        bool elementsBegun = false;

        for (size_t position = 0; position < text.size(); ++position)
        {
            const auto rest = text.substr (position);

            if (rest[0] == '>')
            {
                // Every nesting level needs a start tag that ends in a '>' of its
                // own, never one right after '/' (an empty element) or '?'.
                const auto previous = position > 0 ? text[position - 1] : '\0';
                if (previous != '/' && previous != '?' && ++startTagEnds > maximumNesting)
                    return false;
            }
            else if (startsWith (rest, "<?"))
            {
                if (elementsBegun)
                    return false;
            }
            else if (startsWith (rest, "<!") && ! startsWith (rest, "<!--") && ! startsWith (rest, "<![CDATA["))
            {
                return false;
            }
            else if (rest[0] == '<')
            {
                elementsBegun = true;
            }
        }

        return ReferenceCheck (text).passes();
    }

    // True when the value of an attribute named "base64:...", read as the
    // framework reads binary data ("<size>.<characters>"), declares a size
    // beyond what its characters hold (six bits each), or a negative one. A
    // tree built from the element (ValueTree::fromXml) allocates the declared
    // size before it decodes anything, and throws for a negative size.
    bool declaresMoreBytesThanItHolds (const juce::String& value)
    {
        const auto dot = value.indexOfChar ('.');
        if (dot < 0)
            return false; // read as text, not as binary data

        const auto characters = static_cast<juce::uint64> (value.length() - dot - 1);
        const auto capacity = characters * 6 / 8;

        const auto size = readLeadingInteger (value, capacity);
        return size.magnitude > capacity || (size.negative && size.magnitude > 0);
    }

    // Takes the attributes off the element, front to back, and tells whether
    // every name was new and every binary value holds the size it declares.
    // The attributes are a linked list, which getAttributeName (i) walks from
    // its start on every call, so reading them by index costs the square of
    // their number; read and removed from the front, each costs one step.
    bool takeSafeAttributes (juce::XmlElement& element)
    {
        const auto count = element.getNumAttributes();
        std::unordered_set<juce::String> names;
        names.reserve (static_cast<size_t> (count));

        for (int i = 0; i < count; ++i)
        {
            const auto name = element.getAttributeName (0);
            if (! names.insert (name).second)
                return false;

            if (name.startsWith ("base64:") && declaresMoreBytesThanItHolds (element.getAttributeValue (0)))
                return false;

            element.removeAttribute (name);
        }

        return true;
    }

    // Checks the parsed elements, taking their attributes off them (so it is
    // given a copy): no attribute twice on one element, no binary value that
    // declares more than it holds, and at most maximumNesting / 2 elements
    // that hold elements. The parser takes a text that ends in "</" as closing
    // every open element, so a text can hold more such elements than it has
    // closing tags; saving them writes a start and an end tag for each, which
    // stays within maximumNesting.
    bool isTreeSafe (juce::XmlElement& element, int& elementsWithChildren)
    {
        if (! takeSafeAttributes (element))
            return false;

        bool hasChildElements = false;
        for (auto* child : element.getChildIterator())
        {
            if (child->isTextElement())
                continue;
            hasChildElements = true;
            if (! isTreeSafe (*child, elementsWithChildren))
                return false;
        }

        return ! hasChildElements || ++elementsWithChildren <= maximumNesting / 2;
    }
} // namespace

std::unique_ptr<juce::XmlElement> parse (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr)
        return {};

    const std::string_view text (utf8, static_cast<size_t> (std::find (utf8, utf8 + numBytes, '\0') - utf8));

    if (text.empty() || ! isValidUtf8 (text) || ! isMarkupSafe (text))
        return {};

    // Some truncated constructs (an unterminated character reference at the end,
    // for one) make the parser step past the text's terminating zero. The text
    // it parses is followed by a run of further zero bytes, so such a step
    // lands on a zero, which every part of the parser takes as the end.
    constexpr size_t padding = 16;
    std::string padded (text);
    padded.append (padding, '\0');
    const juce::String document (juce::CharPointer_UTF8 (padded.data()),
                                 juce::CharPointer_UTF8 (padded.data() + padded.size()));

    auto root = juce::parseXML (document);
    if (root == nullptr)
        return {};

    // The check takes the attributes off the elements it reads, so it reads a copy.
    juce::XmlElement checked (*root);
    int elementsWithChildren = 0;
    if (! isTreeSafe (checked, elementsWithChildren))
        return {};

    return root;
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return {};

    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    const auto size = bytes.getSize();

    if (size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
    {
        // The framework decodes UTF-16 into valid UTF-8.
        const auto text = juce::String::createStringFromData (data, static_cast<int> (size));
        return parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    const bool hasByteOrderMark = size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf;
    const auto skip = hasByteOrderMark ? size_t (3) : size_t (0);
    return parse (static_cast<const char*> (bytes.getData()) + skip, size - skip);
}

LeadingInteger readLeadingInteger (const juce::String& text, juce::uint64 ceiling) noexcept
{
    LeadingInteger number;
    auto p = text.getCharPointer().findEndOfWhitespace();
    number.negative = *p == '-';
    if (number.negative)
        ++p;

    for (; *p >= '0' && *p <= '9' && number.magnitude <= ceiling; ++p)
        number.magnitude = number.magnitude * 10 + static_cast<juce::uint64> (*p - '0');

    number.magnitude = std::min (number.magnitude, ceiling + 1);
    return number;
}
} // namespace SafeXml
