#include "StateRestore.h"

#include "SafeXml.h"

#include <limits>

namespace StateRestore
{
namespace
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!" read as a little-endian number
    constexpr int headerSize = 8;
} // namespace

std::unique_ptr<juce::XmlElement> readBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
        return {};

    const auto available = juce::jmin (length, sizeInBytes - headerSize);
    return SafeXml::parse (static_cast<const char*> (data) + headerSize, static_cast<size_t> (available));
}

int readStoredSize (const juce::var& property)
{
    constexpr auto largest = static_cast<juce::int64> (std::numeric_limits<int>::max());
    constexpr auto smallest = static_cast<juce::int64> (std::numeric_limits<int>::min());

    // The framework's own conversion overflows on long numbers, so read the
    // digits here.
    const auto text = property.toString();
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    juce::int64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin (value * 10 + static_cast<juce::int64> (*p - '0'), largest + 1);

    return static_cast<int> (juce::jlimit (smallest, largest, negative ? -value : value));
}
} // namespace StateRestore
