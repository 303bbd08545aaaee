/*
 * Unwraps the XML text of a host's state blob for SafeXml, and turns stored size properties into
 * ints without overflow. Nothing is kept between calls, and unusable input gives null or 0.
 */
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
    // The size test comes before the magic number is read, which keeps that read inside the blob.
    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    // Lengths from 2^31 up turn negative in this cast and are refused below.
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

    // The framework's own conversion overflows on long numbers.
    const auto number = SafeXml::readLeadingInteger (property.toString(), static_cast<juce::uint64> (largest));
    const auto magnitude = static_cast<juce::int64> (number.magnitude);

    // The magnitude stops at 2147483648, so a long negative number lands exactly on the smallest
    // int.
    return static_cast<int> (juce::jlimit (smallest, largest, number.negative ? -magnitude : magnitude));
}
} // namespace StateRestore
