#pragma once

#include <array>
#include <cstdint>
#include <string_view>

/** The editor's named colours as ARGB values: the one table behind
    BaseLookAndFeel::colourScheme and the artwork's palette.

    Free of dependencies, so that the art generator, which cannot link the
    plug-in's code, draws with the very colours the controls use.
*/
namespace NamedColours
{
struct Entry
{
    std::string_view key;
    std::uint32_t argb;
};

inline constexpr std::array<Entry, 12> table{ {
    { "Black", 0xff232323 },
    { "Gray10", 0xffe1e1e1 },
    { "Gray7", 0xffa0a0a0 },
    { "Gray8", 0xffaeaeae },
    { "Gray2", 0xff3d3d3d },
    { "Gray1", 0xff1f1f1f },
    { "Gray105", 0xff696969 },
    { "PresetDropdownBg", 0xffe8e8e8 },
    { "PresetDropdownText", 0xff696969 },
    { "White", 0xffe8e8e8 },
    { "Gray26", 0xff1a1a1a },
    { "Red", 0xffff5121 },
} };

/** The value of a key of the table, at compile time: a key that is not in
    the table does not compile.
*/
consteval std::uint32_t argbOf (std::string_view key)
{
    for (const auto& entry : table)
        if (entry.key == key)
            return entry.argb;

    throw "not a named colour";
}
} // namespace NamedColours
