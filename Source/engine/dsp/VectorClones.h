#pragma once

/** Marks a function whose loops gain from wider vector registers.

    On x86-64 ELF platforms (Linux) the compiler builds such a function twice,
    for AVX2 and for the baseline instruction set, and the loader picks the
    build the processor can run. Both builds give the same results: AVX2 adds
    wider registers and three-operand instructions but no fused multiply-add,
    so every operation rounds as in the baseline build. Elsewhere (macOS,
    arm64), or with KESTRANE_BASELINE_ONLY defined, the function is built once,
    for the target's own instruction set.
*/
// GCC and Clang (which defines __GNUC__ as well) on x86-64 ELF.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__) && ! defined(KESTRANE_BASELINE_ONLY)
#define KESTRANE_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
#define KESTRANE_VECTOR_CLONES
#endif
