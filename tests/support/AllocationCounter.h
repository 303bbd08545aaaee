#pragma once

#include <cstdint>

/** Counts heap allocations and releases made by the calling thread while a
    ScopedCount is alive. The program that links AllocationCounter.cpp
    replaces the global operator new and delete and, on glibc, malloc and
    friends as well, so allocations made through either path are seen. Under
    AddressSanitizer nothing is replaced: the sanitizer's allocator hooks see
    every allocation instead.
*/
namespace AllocationCounter
{
/** True when C allocations (malloc, calloc, realloc, free) are counted too. */
bool countsCAllocations() noexcept;

/** Counts on this thread for as long as it lives. */
class ScopedCount
{
public:
    ScopedCount() noexcept;
    ~ScopedCount();

    /** Allocations plus releases so far. */
    std::int64_t operations() const noexcept;

    ScopedCount (const ScopedCount&) = delete;
    ScopedCount& operator= (const ScopedCount&) = delete;

private:
    std::int64_t startOperations;
};
} // namespace AllocationCounter
