// Default options of the sanitizer runtimes, compiled into every test program
// and fuzz target of the sanitizer builds, so a program run by hand reports
// exactly as it does under ctest. Settings in ASAN_OPTIONS, UBSAN_OPTIONS,
// LSAN_OPTIONS or TSAN_OPTIONS still take precedence. Each runtime looks up
// only its own function.
//
// The runtimes look these functions up by name; they must have C linkage.

#ifndef KESTRANE_SANITIZER_SUPPRESSIONS_DIR
#error "KESTRANE_SANITIZER_SUPPRESSIONS_DIR must name the folder of the suppression files"
#endif

#define KESTRANE_SANITIZER_OPTIONS_EXPORT extern "C" __attribute__ ((visibility ("default"), used))

KESTRANE_SANITIZER_OPTIONS_EXPORT const char* __asan_default_options()
{
    return "abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1"
           ":check_initialization_order=1:strict_string_checks=1";
}

KESTRANE_SANITIZER_OPTIONS_EXPORT const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:suppressions=" KESTRANE_SANITIZER_SUPPRESSIONS_DIR "/ubsan.supp";
}

KESTRANE_SANITIZER_OPTIONS_EXPORT const char* __lsan_default_options()
{
    return "suppressions=" KESTRANE_SANITIZER_SUPPRESSIONS_DIR "/lsan.supp";
}

KESTRANE_SANITIZER_OPTIONS_EXPORT const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1";
}
