/*
 * Counts heap operations per thread by getting in the way of the allocator, in one of two manners
 * chosen at compile time. Under the address sanitizer, installed hooks report to noteWithStack();
 * otherwise replaced allocation functions call note() and pass the request on. Both add to the
 * same thread-local counter, and only while a ScopedCount has switched counting on for that
 * thread. ScopedCount then reads its result as the difference from the counter's value at its
 * start.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the sanitizer through __has_feature, GCC through the __SANITIZE_ADDRESS__ macro
// tested below. With neither, the name stays undefined and counts as 0 in the #if lines.
#define KESTRANE_COUNT_THROUGH_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KESTRANE_COUNT_THROUGH_SANITIZER 1
#endif

#if KESTRANE_COUNT_THROUGH_SANITIZER
#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace
{
// Plain thread-local data with constant initialisation: reading it never allocates.
thread_local bool counting = false;
// Only ever grows; a new count remembers where it began instead of resetting it.
thread_local std::int64_t operationCount = 0;
thread_local std::int64_t countedBefore = 0; // operationCount when the current count began
} // namespace

#if KESTRANE_COUNT_THROUGH_SANITIZER
//==============================================================================
// Sanitizer build: the address sanitizer owns malloc and operator new, and its
// allocator calls these hooks on every allocation and release of any kind, so
// nothing is replaced and its checks for mismatched new and delete stay.
namespace
{
// The first allocation or release counted in a row shows where it came from.
void noteWithStack() noexcept
{
    // The increment runs only while counting. If the count began at 5, the first operation
    // compares 5 with 5 and prints its stack; the next compares 6 with 5 and stays silent.
    if (counting && operationCount++ == countedBefore)
        __sanitizer_print_stack_trace();
}

void onAllocation (const volatile void*, size_t) { noteWithStack(); }
void onRelease (const volatile void*) { noteWithStack(); }

// Installed during static initialisation, so earlier allocations go unseen. The hooks return
// non-zero on success, and countsCAllocations() passes that on.
const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease) != 0;
} // namespace

bool AllocationCounter::countsCAllocations() noexcept { return hooksInstalled; }
#else
//==============================================================================
// Platform spot: glibc exports its allocator under second names, so malloc
// and friends can be replaced and still reach it. Elsewhere only the C++
// operators are counted.
namespace
{
// Runs inside malloc and operator new, so it must not allocate itself: that would lead straight
// back here.
void note() noexcept
{
    if (counting)
        ++operationCount;
}
} // namespace

#if defined(__GLIBC__)
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)
    {
        note();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        note();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        note();
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer)
    {
        // Releasing null does nothing and is not counted; operator delete keeps the same rule.
        if (pointer != nullptr)
            note();
        __libc_free (pointer);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        note();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        note();
        // The alignment must be a multiple of the pointer size and a power of two. With 8-byte
        // pointers, 24 passes the first test, but 24 & 23 is 16, so it is refused and *result
        // stays untouched.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }
}

namespace
{
// These bypass the malloc and free replaced above; going through them would count each C++
// allocation or release twice.
void* allocate (size_t size) noexcept { return __libc_malloc (size); }
void* allocateAligned (size_t size, size_t alignment) noexcept { return __libc_memalign (alignment, size); }
void release (void* pointer) noexcept { __libc_free (pointer); }
} // namespace

bool AllocationCounter::countsCAllocations() noexcept { return true; }
#else
namespace
{
void* allocate (size_t size) noexcept { return std::malloc (size); }

void* allocateAligned (size_t size, size_t alignment) noexcept
{
    void* result = nullptr;
    // posix_memalign refuses alignments below the pointer size, so smaller ones are raised: 4
    // becomes 8 where pointers have 8 bytes.
    return posix_memalign (&result, std::max (alignment, sizeof (void*)), size) == 0 ? result : nullptr;
}

void release (void* pointer) noexcept { std::free (pointer); }
} // namespace

bool AllocationCounter::countsCAllocations() noexcept { return false; }
#endif

//==============================================================================
void* operator new (size_t size)
{
    note();
    // operator new must not return null, yet malloc may do so for size 0, which would look like a
    // failure here. Asking for one byte avoids that.
    if (auto* p = allocate (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Array forms forward to the single-object forms and leave the counting to them, so an operation
// is noted once.
void* operator new[] (size_t size) { return operator new (size); }

void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    note();
    return allocate (size == 0 ? 1 : size);
}

void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }

void* operator new (size_t size, std::align_val_t alignment)
{
    note();
    if (auto* p = allocateAligned (size == 0 ? 1 : size, static_cast<size_t> (alignment)))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size, std::align_val_t alignment) { return operator new (size, alignment); }

void operator delete (void* pointer) noexcept
{
    if (pointer != nullptr)
        note();
    release (pointer);
}

void operator delete[] (void* pointer) noexcept { operator delete (pointer); }
void operator delete (void* pointer, size_t) noexcept { operator delete (pointer); }
void operator delete[] (void* pointer, size_t) noexcept { operator delete (pointer); }
// Aligned blocks need no release of their own: free accepts what memalign and posix_memalign
// return.
void operator delete (void* pointer, std::align_val_t) noexcept { operator delete (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { operator delete (pointer); }
void operator delete (void* pointer, size_t, std::align_val_t) noexcept { operator delete (pointer); }
void operator delete[] (void* pointer, size_t, std::align_val_t) noexcept { operator delete (pointer); }

#endif

//==============================================================================
namespace AllocationCounter
{
ScopedCount::ScopedCount() noexcept
    : startOperations (operationCount)
{
    // Both start marks are taken before counting begins. Use one count at a time on a thread: the
    // flag is shared, so the end of an inner count would stop an outer one.
    countedBefore = operationCount;
    counting = true;
}

ScopedCount::~ScopedCount() { counting = false; }

// Call it on the thread that made the object, as the counter is thread-local. Started at 12, three
// allocations and two releases bring the counter to 17 and the result to 5.
std::int64_t ScopedCount::operations() const noexcept { return operationCount - startOperations; }
} // namespace AllocationCounter
