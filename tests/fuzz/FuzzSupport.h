#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Shared pieces of the fuzz targets. Each target defines libFuzzer's two entry
// points, LLVMFuzzerInitialize and LLVMFuzzerTestOneInput; linked against
// libFuzzer it fuzzes, linked against ReplayMain.cpp it replays a corpus.

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace KestraneFuzz
{
/** Call first in LLVMFuzzerInitialize: points HOME and the XDG folders at a
    private temporary folder, then starts JUCE with the calling thread as the
    message thread, as a host does. Later calls do nothing.
*/
void initialise();

/** Reports a broken invariant and aborts, so libFuzzer keeps the input as a crash case. */
[[noreturn]] void fail (const char* what, const char* file, int line);

/** Reads typed values from the front of a fuzz input. Reads past the end give
    zeros, so every input, however short, describes a complete scenario.
*/
class InputReader
{
public:
    InputReader (const std::uint8_t* dataToRead, std::size_t sizeInBytes) noexcept
        : data (dataToRead)
        , size (sizeInBytes)
    {
    }

    bool isExhausted() const noexcept { return position >= size; }
    std::size_t remaining() const noexcept { return isExhausted() ? 0 : size - position; }

    std::uint8_t byte() noexcept { return isExhausted() ? 0 : data[position++]; }

    std::uint32_t word() noexcept
    {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= static_cast<std::uint32_t> (byte()) << (8 * i);
        return w;
    }

    /** Any 32-bit pattern as a float: NaNs, infinities and denormals included. */
    float rawFloat() noexcept
    {
        const auto w = word();
        float f;
        std::memcpy (&f, &w, sizeof (f));
        return f;
    }

    /** A whole number from 0 to maximum, both included. */
    int upTo (int maximum) noexcept
    {
        return maximum <= 0 ? 0 : static_cast<int> (word() % (std::uint32_t) (maximum + 1));
    }

    /** One element of an array, chosen by one byte. */
    template <typename T, std::size_t N>
    const T& pick (const T (&items)[N]) noexcept
    {
        return items[byte() % N];
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};
} // namespace KestraneFuzz

#define KESTRANE_FUZZ_CHECK(condition, what)                                                                           \
    do                                                                                                                 \
    {                                                                                                                  \
        if (! (condition))                                                                                             \
            KestraneFuzz::fail (what, __FILE__, __LINE__);                                                             \
    } while (false)
