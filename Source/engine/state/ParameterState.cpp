#include "ParameterState.h"

#include "StateKeys.h"

#include <cmath>
#include <limits>

namespace ParameterState
{
namespace
{
    // A value's text as a number, by the framework's conversion, or NaN when the
    // text holds none that the conversion reads safely: it adds up the
    // exponent's digits in an int and overflows (undefined behaviour) on more
    // than nine of them. No float has such an exponent.
    double readNumber (const juce::String& text)
    {
        constexpr int longestExponent = 9;

        if (const auto exponent = text.indexOfAnyOf ("eE"); exponent >= 0)
        {
            auto p = text.getCharPointer() + (exponent + 1);
            if (*p == '-' || *p == '+')
                ++p;
            while (*p == '0')
                ++p;

            for (int digits = 0; p.isDigit(); ++p)
                if (++digits > longestExponent)
                    return std::numeric_limits<double>::quiet_NaN();
        }

        return text.getDoubleValue();
    }

    // Gives every parameter that the new tree has no "PARAM" child for a copy of
    // its current child, so that replacing the state keeps that parameter's
    // value (the framework would otherwise reset it to its default).
    void keepValuesOfUnnamedParameters (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& newState)
    {
        static const juce::Identifier idProperty{ StateKeys::parameterId };

        // copyState writes every parameter's current value into its child first.
        for (const auto& child : apvts.copyState())
        {
            const auto id = child.getProperty (idProperty);
            if (apvts.getParameter (id.toString()) != nullptr
                && ! newState.getChildWithProperty (idProperty, id).isValid())
                newState.appendChild (child.createCopy(), nullptr);
        }
    }

    // Reads the "value" of every child that names a parameter as a number, so
    // the framework is handed numbers, never text from outside. A value that is
    // not a number, or whose exponent is too long to read safely, is removed,
    // so that parameter takes its default value.
    void readValues (const juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& newState)
    {
        static const juce::Identifier idProperty{ StateKeys::parameterId };
        static const juce::Identifier valueProperty{ StateKeys::parameterValue };

        for (auto child : newState)
        {
            if (! child.hasProperty (valueProperty) || apvts.getParameter (child[idProperty].toString()) == nullptr)
                continue;

            if (const auto value = readNumber (child[valueProperty].toString()); std::isnan (value))
                child.removeProperty (valueProperty, nullptr);
            else
                child.setProperty (valueProperty, value, nullptr);
        }
    }
} // namespace

void replace (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree newState)
{
    readValues (apvts, newState);
    keepValuesOfUnnamedParameters (apvts, newState);
    apvts.replaceState (newState);
}
} // namespace ParameterState
