#include "engine/dsp/FastDecibels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
// Distance in units in the last place, counting across zero.
std::int64_t ulpDistance (float a, float b)
{
    const auto ordered = [] (float v)
    {
        const auto bits = std::bit_cast<std::int32_t> (v);
        return static_cast<std::int64_t> (bits < 0 ? INT32_MIN - bits : bits);
    };
    return std::llabs (ordered (a) - ordered (b));
}

// Every stride-th float from first to last (both positive or both of one sign).
template <typename Check>
void sweep (float first, float last, std::uint32_t stride, Check&& check)
{
    const auto begin = std::bit_cast<std::uint32_t> (first);
    const auto end = std::bit_cast<std::uint32_t> (last);
    for (auto bits = begin; bits <= end && bits >= begin; bits += stride)
        check (std::bit_cast<float> (bits));
}
} // namespace

// Both conversions against the exact value rounded once to a float, over
// every gain and level the compressor can meet: from below its -100 dB floor
// to the largest float, and its whole range of gains in dB and beyond.
TEST (FastDecibels, WithinTwoUnitsInTheLastPlaceOfTheExactValue)
{
    std::int64_t worstLog = 0;
    sweep (1.0e-7f, 3.4e38f, 997,
           [&] (float gain)
           {
               const auto exact = static_cast<float> (20.0 * std::log10 (static_cast<double> (gain)));
               worstLog = std::max (worstLog, ulpDistance (FastDecibels::gainToDecibels (gain), exact));
           });
    EXPECT_LE (worstLog, 2);

    std::int64_t worstPow = 0;
    const auto checkPow = [&] (float db)
    {
        const auto exact = static_cast<float> (std::pow (10.0, static_cast<double> (0.05f * db)));
        worstPow = std::max (worstPow, ulpDistance (FastDecibels::decibelsToGain (db), exact));
    };
    sweep (1.0e-30f, 700.0f, 499, checkPow);
    sweep (-1.0e-30f, -700.0f, 499, checkPow);
    EXPECT_LE (worstPow, 2);
}

TEST (FastDecibels, UnityGainIsExactlyZeroDecibelsAndBack)
{
    EXPECT_EQ (FastDecibels::gainToDecibels (1.0f), 0.0f);
    EXPECT_EQ (FastDecibels::decibelsToGain (0.0f), 1.0f);
    EXPECT_EQ (FastDecibels::decibelsToGain (-0.0f), 1.0f);

    // The figures the compressor's tests rely on.
    EXPECT_NEAR (FastDecibels::gainToDecibels (std::sqrt (0.5f)), -3.0103f, 1.0e-4f);
    EXPECT_NEAR (FastDecibels::decibelsToGain (-7.5f), 0.4217f, 1.0e-4f);
    EXPECT_NEAR (FastDecibels::decibelsToGain (-100.0f), 1.0e-5f, 1.0e-11f);
}
