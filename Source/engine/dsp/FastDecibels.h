#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

/** Decibel conversions for the per-sample gain path, in single precision.

    Both are branch-free sequences of float and 32-bit integer operations, so
    a loop over them vectorises; the standard library's log10f and powf are
    library calls that keep such a loop scalar, and they were about a third of
    the compressor's time. Neither depends on the platform's maths library.

    Accuracy: each result is within 2 units in the last place of the exact
    value rounded to a float (tested over dense sweeps of their ranges), so
    a level or gain differs from the standard library's by no more than a few
    millionths of a decibel. 0 dB is exactly a gain of 1 and back.
*/
namespace FastDecibels
{
/** 20 × log10 (gain), for a positive, normal, finite gain (at least about 1.2e-38). */
inline float gainToDecibels (float gain) noexcept
{
    // The gain is 2^e × m with m in [sqrt(1/2), sqrt(2)), and log (m) = 2 atanh (s)
    // with s = (m - 1) / (m + 1), |s| below 0.172. Written as f - s (f - R)
    // with f = m - 1 (exact), the rounding of s costs little.
    constexpr std::uint32_t sqrtHalfBits = 0x3f3504f3u;
    constexpr std::uint32_t mantissaShift = 23;

    const auto bits = std::bit_cast<std::uint32_t> (gain);
    const auto exponent = static_cast<std::int32_t> (bits - sqrtHalfBits) >> mantissaShift;
    const auto m = std::bit_cast<float> (bits - (static_cast<std::uint32_t> (exponent) << mantissaShift));

    const float f = m - 1.0f;
    const float s = f / (2.0f + f);
    const float z = s * s;

    // 2 atanh (s) = 2s + s R, R = z (2/3 + z (2/5 + z (2/7 + z 2/9))); the
    // next term is below 3e-9 of the result.
    const float r = z * (0.6666666667f + z * (0.4f + z * (0.2857142857f + z * 0.2222222222f)));
    const float logM = f - s * (f - r);

    // 20 log10 (2) split so that its leading part times the exponent is exact.
    constexpr float decibelsPerOctaveHigh = 6.0206298828125f;
    constexpr float decibelsPerOctaveLow = -2.9969532988616265e-05f;
    constexpr float decibelsPerNeper = 8.68588924407959f; // 20 log10 (e)

    const auto e = static_cast<float> (exponent);
    return e * decibelsPerOctaveHigh + (e * decibelsPerOctaveLow + logM * decibelsPerNeper);
}

/** 10^(0.05 × decibels), with the product rounded to a float first. Beyond
    ±700 dB the result is that of ±700 dB (of -700 dB for not-a-number), so
    it is always a finite, positive float.
*/
inline float decibelsToGain (float decibels) noexcept
{
    // 10^y = 2^n × 10^r with n the integer nearest y log2 (10) and |r| at
    // most about log10 (2) / 2. Written so that not-a-number takes the lower bound.
    const float y = std::min (35.0f, std::max (-35.0f, 0.05f * decibels));

    constexpr float log2Of10 = 3.321928024291992f;
    constexpr float roundingShift = 12582912.0f; // 1.5 × 2^23: adding it rounds to an integer
    const float n = (y * log2Of10 + roundingShift) - roundingShift;

    // log10 (2) split so that its leading part times n is exact.
    constexpr float log10Of2High = 0.301025390625f;
    constexpr float log10Of2Low = 4.605039066518657e-06f;
    const float r = (y - n * log10Of2High) - n * log10Of2Low;

    // 10^r as its Taylor series in r to the 7th power (the next term is
    // below 1e-8), by Horner's rule: the coefficients are (ln 10)^k / k!.
    constexpr float taylor[] = { 1.0f,
                                 2.3025851249694824f,
                                 2.650949001312256f,
                                 2.0346786975860596f,
                                 1.171255111694336f,
                                 0.5393829345703125f,
                                 0.20699584484100342f,
                                 0.06808936595916748f };
    float p = taylor[7];
    for (int k = 6; k >= 0; --k)
        p = taylor[k] + r * p;

    const auto scale = static_cast<std::uint32_t> (static_cast<std::int32_t> (n)) << 23;
    return std::bit_cast<float> (std::bit_cast<std::uint32_t> (p) + scale);
}
} // namespace FastDecibels
