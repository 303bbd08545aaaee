#pragma once

#include <bit>
#include <cstdint>

/** Keeps not-a-number and infinite samples out of the signal path.

    One such sample would otherwise stay in recursive state (filter memories,
    running sums, smoothed gains) for good. The test looks at the exponent
    bits, so it holds whatever floating-point optimisations the compiler uses.
*/
namespace FiniteSamples
{
/** True when the value is neither infinite nor not-a-number. */
inline bool isFinite (float value) noexcept
{
    constexpr std::uint32_t exponentBits = 0x7f800000u;
    return (std::bit_cast<std::uint32_t> (value) & exponentBits) != exponentBits;
}

/** Replaces every infinite or not-a-number sample by 0; finite samples stay bit for bit. */
inline void replaceNonFinite (float* samples, int numSamples) noexcept
{
    // Written as a select over every sample so that the loop vectorises.
    for (int i = 0; i < numSamples; ++i)
        samples[i] = isFinite (samples[i]) ? samples[i] : 0.0f;
}
} // namespace FiniteSamples
