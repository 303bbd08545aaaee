#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's named colours, as the artwork uses them. The values are the
    editor look-and-feel's colour table; keep the two in step so the art and
    the controls drawn over it match. */
namespace Palette
{
inline const juce::Colour black{ 0xff232323 };
inline const juce::Colour gray10{ 0xffe1e1e1 };
inline const juce::Colour gray7{ 0xffa0a0a0 };
inline const juce::Colour gray8{ 0xffaeaeae };
inline const juce::Colour gray2{ 0xff3d3d3d };
inline const juce::Colour gray1{ 0xff1f1f1f };
inline const juce::Colour gray105{ 0xff696969 };
inline const juce::Colour white{ 0xffe8e8e8 };
inline const juce::Colour gray26{ 0xff1a1a1a };
inline const juce::Colour red{ 0xffff5121 };
} // namespace Palette
