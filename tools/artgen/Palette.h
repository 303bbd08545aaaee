#pragma once

#include "editor/NamedColours.h"

#include <juce_graphics/juce_graphics.h>

/** The editor's named colours, as the artwork uses them: the values of the
    look-and-feel's own table, so the art and the controls drawn over it match.
*/
namespace Palette
{
inline const juce::Colour black{ NamedColours::argbOf ("Black") };
inline const juce::Colour gray10{ NamedColours::argbOf ("Gray10") };
inline const juce::Colour gray7{ NamedColours::argbOf ("Gray7") };
inline const juce::Colour gray8{ NamedColours::argbOf ("Gray8") };
inline const juce::Colour gray2{ NamedColours::argbOf ("Gray2") };
inline const juce::Colour gray1{ NamedColours::argbOf ("Gray1") };
inline const juce::Colour gray105{ NamedColours::argbOf ("Gray105") };
inline const juce::Colour white{ NamedColours::argbOf ("White") };
inline const juce::Colour gray26{ NamedColours::argbOf ("Gray26") };
inline const juce::Colour red{ NamedColours::argbOf ("Red") };
} // namespace Palette
