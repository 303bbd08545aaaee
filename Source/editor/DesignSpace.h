#pragma once

/** The fixed design space the editor lays its components out in, in design
    units; the editor scales it to the window's width.

    Free of dependencies, so that programs which cannot link the plug-in's
    code (the art generator, the screenshot tool, the host tests) use the
    same size.
*/
namespace DesignSpace
{
inline constexpr int width = 1731;
inline constexpr int height = 958;
} // namespace DesignSpace
