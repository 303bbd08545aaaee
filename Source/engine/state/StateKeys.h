#pragma once

/** The names a saved state is written with: the parameter state tree's type
    and its root properties, which state blobs and preset files carry, and
    the framework's names for each parameter's child.

    Free of dependencies, so that the tool that writes the factory presets,
    which does not link the plug-in's code, writes the same names.
*/
namespace StateKeys
{
/** The parameter state tree's type: the root of a state blob and of a preset file. */
inline constexpr const char* parameters = "Parameters";

/** The root property that holds the current preset's name. */
inline constexpr const char* presetName = "presetName";

/** The root properties that hold the stored editor size. */
inline constexpr const char* widthState = "widthState";
inline constexpr const char* heightState = "heightState";

/** The framework's names for a parameter's child of the tree and its two properties. */
inline constexpr const char* parameter = "PARAM";
inline constexpr const char* parameterId = "id";
inline constexpr const char* parameterValue = "value";
} // namespace StateKeys
