// Fuzz target: setStateInformation with arbitrary bytes, as a host hands back
// whatever its project file holds.
//
// Invariants, beyond "no crash and no sanitizer report":
// - a blob the restore rules reject changes no parameter, no preset name, no
//   stored editor size and nothing else in the parameter tree;
// - an accepted blob sets the stored editor size from its "widthState" and
//   "heightState", gives every parameter it names the value it names
//   (clamped to the range; the default for a value that is not a number),
//   leaves every parameter it does not name as it was, and leaves every
//   parameter finite and inside its range;
// - whatever was restored saves as a well-formed blob that restores to the
//   same settings.

#include "FuzzSupport.h"
#include "ProcessorSnapshot.h"
#include "engine/state/SafeXml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace KestraneFuzz;

namespace
{
constexpr std::uint8_t magic[] = { 'V', 'C', '2', '!' };
constexpr std::size_t headerSize = 8;

// The root element of a blob that the restore must accept, or null for one it
// must reject, worked out from the bytes: the header rules here, the text
// through the same checked XML reading the plug-in uses for outside data.
std::unique_ptr<juce::XmlElement> acceptedRoot (const std::uint8_t* data, std::size_t size)
{
    if (size < headerSize + 1 || ! std::equal (std::begin (magic), std::end (magic), data))
        return {};

    std::uint32_t lengthField = 0;
    for (int i = 0; i < 4; ++i)
        lengthField |= static_cast<std::uint32_t> (data[4 + i]) << (8 * i);

    const auto length = static_cast<std::int32_t> (lengthField);
    if (length <= 0)
        return {};

    const auto available = std::min (static_cast<std::size_t> (length), size - headerSize);
    auto root = SafeXml::parse (reinterpret_cast<const char*> (data + headerSize), available);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("Parameters"))
        return {};

    return root;
}

// The stored size a property's text gives: leading white space skipped, an
// optional minus sign, then the digits up to the first other character; 0 when
// there are none; numbers beyond the int range clamped to it.
int expectedSize (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    constexpr long long beyond = static_cast<long long> (std::numeric_limits<int>::max()) + 1;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min (value * 10 + (*p - '0'), beyond);

    return static_cast<int> (std::clamp (negative ? -value : value,
                                         static_cast<long long> (std::numeric_limits<int>::min()),
                                         static_cast<long long> (std::numeric_limits<int>::max())));
}

void checkAccepted (KestraneAudioProcessor& processor, const juce::XmlElement& root, const ProcessorSnapshot& before)
{
    const auto tree = juce::ValueTree::fromXml (root);

    KESTRANE_FUZZ_CHECK (processor.editorWidth == expectedSize (tree.getProperty ("widthState").toString()),
                         "the stored editor width is the blob's widthState");
    KESTRANE_FUZZ_CHECK (processor.editorHeight == expectedSize (tree.getProperty ("heightState").toString()),
                         "the stored editor height is the blob's heightState");

    KESTRANE_FUZZ_CHECK (processor.apvts.state.getProperty ("presetName").toString()
                             == tree.getProperty ("presetName").toString(),
                         "the preset name is the blob's presetName");

    checkParametersFollow (tree, before, processor);
    checkParametersInRange (processor);
}

void checkSavedBlob (const juce::MemoryBlock& blob)
{
    const auto* bytes = static_cast<const std::uint8_t*> (blob.getData());
    KESTRANE_FUZZ_CHECK (blob.getSize() >= headerSize + 1, "a saved blob holds a header and a terminating zero");
    KESTRANE_FUZZ_CHECK (std::equal (std::begin (magic), std::end (magic), bytes), "a saved blob starts with VC2!");

    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::uint32_t> (bytes[4 + i]) << (8 * i);

    KESTRANE_FUZZ_CHECK (length == blob.getSize() - headerSize - 1, "a saved blob's length field is its text length");
    KESTRANE_FUZZ_CHECK (bytes[blob.getSize() - 1] == 0, "a saved blob ends with a zero byte");
    KESTRANE_FUZZ_CHECK (std::find (bytes + headerSize, bytes + headerSize + length, '\n')
                             == bytes + headerSize + length,
                         "a saved blob's text is a single line");
}

// Saving and restoring into a fresh instance gives the same settings.
void checkRoundTrip (KestraneAudioProcessor& processor)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    checkSavedBlob (saved);
    KESTRANE_FUZZ_CHECK (acceptedRoot (static_cast<const std::uint8_t*> (saved.getData()), saved.getSize()) != nullptr,
                         "a saved blob is one the restore accepts");

    static KestraneAudioProcessor copy;
    applyBaseline (copy);
    copy.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    const auto original = ProcessorSnapshot::of (processor);
    const auto restored = ProcessorSnapshot::of (copy);
    KESTRANE_FUZZ_CHECK (restored.editorWidth == original.editorWidth && restored.editorHeight == original.editorHeight,
                         "a saved editor size restores unchanged");
    KESTRANE_FUZZ_CHECK (restored.presetName == original.presetName, "a saved preset name restores unchanged");

    original.checkSameValuesAs (restored, "a saved parameter value restores unchanged");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return -1;

    // One instance for all inputs, brought back to the same baseline each time:
    // building a processor per input would cost most of the fuzzing time.
    static KestraneAudioProcessor processor;
    applyBaseline (processor);
    const auto before = ProcessorSnapshot::of (processor);
    const auto root = acceptedRoot (data, size);

    processor.setStateInformation (data, static_cast<int> (size));

    if (root == nullptr)
    {
        KESTRANE_FUZZ_CHECK (ProcessorSnapshot::of (processor).isIdenticalTo (before),
                             "a rejected blob changes nothing");
        return 0;
    }

    checkAccepted (processor, *root, before);
    checkRoundTrip (processor);
    return 0;
}
