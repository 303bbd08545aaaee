#include "StateRestore.h"

#include "Params.h"
#include "SafeXml.h"

#include <cmath>
#include <limits>

namespace StateRestore
{
namespace
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!" read as a little-endian number
    constexpr int headerSize = 8;

    const juce::Identifier idProperty{ "id" };
    const juce::Identifier valueProperty{ "value" };

    // A parameter value's text as a number, by the framework's conversion, or
    // NaN when the text holds none that the conversion reads safely: it adds up
    // the exponent's digits in an int and overflows (undefined behaviour) on
    // more than nine of them. No float has such an exponent.
    double readNumber (const juce::String& text)
    {
        constexpr int longestExponent = 9;

        const auto exponent = text.indexOfAnyOf ("eE");
        if (exponent >= 0)
        {
            auto p = text.getCharPointer() + (exponent + 1);
            if (*p == '-' || *p == '+')
                ++p;
            while (*p == '0')
                ++p;

            int digits = 0;
            for (; p.isDigit(); ++p)
                if (++digits > longestExponent)
                    return std::numeric_limits<double>::quiet_NaN();
        }

        return text.getDoubleValue();
    }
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

void prepareParameters (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    // Each value is read here, so the framework gets numbers, never text.
    for (auto child : tree)
    {
        if (!child.hasProperty (valueProperty) || state.getParameter (child[idProperty].toString()) == nullptr)
            continue;

        const auto value = readNumber (child[valueProperty].toString());
        if (std::isnan (value))
            child.removeProperty (valueProperty, nullptr);
        else
            child.setProperty (valueProperty, value, nullptr);
    }

    for (const auto& [id, param] : Params::AllParameters)
    {
        const auto paramId = param.id.getParamID();
        if (!tree.getChildWithProperty (idProperty, paramId).isValid())
        {
            const auto current = state.getRawParameterValue (paramId)->load();
            tree.appendChild (juce::ValueTree ("PARAM", { { idProperty, paramId }, { valueProperty, current } }),
                              nullptr);
        }
    }
}
} // namespace StateRestore
