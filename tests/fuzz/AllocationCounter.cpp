/*
 * Counts the allocations and releases of one thread while a ScopedAllocationCounter is alive. The
 * constructor clears the count and switches it on, count() reads it at any time in between, and
 * the destructor switches it off. Events arrive by one of two routes chosen when compiling: hooks
 * in the address sanitizer's allocator, or the replaced global new and delete at the end. Both
 * lead to noteEvent. The state belongs to the thread, not to the object, so use one counter at a
 * time on a thread.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>
#include <stdlib.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature. The two conditions are nested because a compiler without it
// could not parse them on one line.
#define KESTRANE_COUNT_THROUGH_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro instead. Should both apply, repeating the same definition is allowed.
#define KESTRANE_COUNT_THROUGH_SANITIZER 1
#endif

#if KESTRANE_COUNT_THROUGH_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

namespace
{
// Per thread, so only the thread under test is counted. Plain integers with
// constant initialisation: touching them never allocates.
thread_local bool counting = false;
// Allocations and releases add to the same number, so one new with its delete counts as 2.
thread_local long events = 0;

// Runs inside the allocator, so it must not allocate or throw.
void noteEvent() noexcept
{
    if (counting)
        ++events;
}
} // namespace

namespace KestraneFuzz
{
#if KESTRANE_COUNT_THROUGH_SANITIZER
// Sanitizer build: the allocator's own hooks see every allocation of every
// kind. The address sanitizer's operator new stays in place, with its checks
// for mismatched new and delete.
namespace
{
    void onAllocation (const volatile void*, std::size_t) { noteEvent(); }
    void onRelease (const volatile void*) { noteEvent(); }

    void installHooksOnce()
    {
        // A static local is initialised once, even with several threads. Installing again would
        // add a second pair of hooks and count each event twice.
        [[maybe_unused]] static const bool installed =
            __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease) != 0;
    }
} // namespace
#else
namespace
{
    // Lets the constructor stay the same in both builds; here the operators below do the noting.
    void installHooksOnce() {}
} // namespace
#endif

ScopedAllocationCounter::ScopedAllocationCounter() noexcept
{
    // Comes before counting starts, so that nothing the installation allocates is counted.
    installHooksOnce();
    events = 0;
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter() { counting = false; }

long ScopedAllocationCounter::count() const noexcept { return events; }
} // namespace KestraneFuzz

#if !KESTRANE_COUNT_THROUGH_SANITIZER
//==============================================================================
// Replacements of the global allocation functions that note every call made
// while a counter is active, and otherwise behave as the standard ones.
namespace
{
void* allocate (std::size_t size)
{
    noteEvent();
    // malloc may return null for size 0, which would look like a failure, while operator new has
    // to return a real pointer.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteEvent();
    const auto align = static_cast<std::size_t> (alignment);
    void* p = nullptr;
    // posix_memalign wants at least the alignment of a pointer: with 8-byte pointers, a request
    // for 4 is raised to 8.
    if (posix_memalign (&p, align < sizeof (void*) ? sizeof (void*) : align, size == 0 ? 1 : size) == 0)
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    // Deleting null frees nothing, so it is no event.
    if (p == nullptr)
        return;
    noteEvent();
    // free takes memory from malloc and from posix_memalign alike, so one release serves both
    // kinds.
    std::free (p);
}
} // namespace

// New and delete are replaced together, because release hands its pointer to free and so relies on
// these allocations.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        // The exception has to be caught here: leaving a noexcept function, it would end the
        // program.
        return allocate (size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

// Forwards without noting anything itself, so the call counts as one event.
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new (size, alignment, tag);
}

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
// The sizes and alignments given to these forms are dropped, as free needs only the pointer.
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
#endif
