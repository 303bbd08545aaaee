#pragma once

namespace KestraneFuzz
{
/** Counts the heap allocations and releases made on the calling thread while
    it exists. Wrap exactly the audio-thread call under test in one.

    Under AddressSanitizer it sees every allocation of the thread, malloc,
    realloc and free included, through the sanitizer's allocator hooks.
    Elsewhere it sees C++ allocations through the program's replacement of the
    global operator new and delete.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    /** Allocations and releases since construction. */
    long count() const noexcept;
};
} // namespace KestraneFuzz
