# Sanitizer builds, one mechanism for both kinds:
#  - KESTRANE_SANITIZE=address: AddressSanitizer and UndefinedBehaviorSanitizer
#    over our code, the JUCE modules compiled into the plug-in and every test
#    program (the "asan" preset). Undefined behaviour is fatal, so a report
#    cannot scroll past unnoticed.
#  - KESTRANE_SANITIZE=thread: ThreadSanitizer (the "tsan" preset).
# The runtimes' default options are compiled into the test programs
# (tests/sanitizers/SanitizerOptions.cpp).
#
# KESTRANE_FUZZ_WITH_LIBFUZZER adds libFuzzer's coverage instrumentation to an
# address build and links the fuzz targets against libFuzzer; without it (or
# where the compiler has no libFuzzer) each fuzz target is a plain program that
# replays its corpus.

set(KESTRANE_SANITIZE "" CACHE STRING "Sanitizers to build with: address (with undefined behaviour), thread, or empty for none")
set_property(CACHE KESTRANE_SANITIZE PROPERTY STRINGS "" address thread)

if(KESTRANE_SANITIZE STREQUAL "address")
    set(KESTRANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(KESTRANE_SANITIZE STREQUAL "thread")
    set(KESTRANE_SANITIZER_FLAGS -fsanitize=thread)
elseif(KESTRANE_SANITIZE)
    message(FATAL_ERROR "KESTRANE_SANITIZE is 'address', 'thread' or empty, not '${KESTRANE_SANITIZE}'")
endif()

if(KESTRANE_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang|GNU")
        message(FATAL_ERROR "KESTRANE_SANITIZE needs clang or gcc, not ${CMAKE_CXX_COMPILER_ID}")
    endif()
    add_compile_options(${KESTRANE_SANITIZER_FLAGS} -fno-omit-frame-pointer)
    # Linux (ELF) toolchain, as in CI. lld: GNU ld takes many minutes over the
    # instrumented VST3 module.
    add_link_options(${KESTRANE_SANITIZER_FLAGS} -fuse-ld=lld)
endif()

if(KESTRANE_FUZZ_WITH_LIBFUZZER)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
    check_cxx_source_compiles([[
        #include <cstddef>
        #include <cstdint>
        extern "C" int LLVMFuzzerTestOneInput (const uint8_t*, size_t) { return 0; }
    ]] KESTRANE_HAVE_LIBFUZZER)
    unset(CMAKE_REQUIRED_FLAGS)

    if(KESTRANE_HAVE_LIBFUZZER AND KESTRANE_SANITIZE STREQUAL "address")
        add_compile_options(-fsanitize=fuzzer-no-link)
    else()
        message(WARNING "No libFuzzer with AddressSanitizer here: the fuzz targets only replay their corpora")
        set(KESTRANE_FUZZ_WITH_LIBFUZZER OFF)
    endif()
endif()

# The sanitizer runtimes live in the executable that loads the plug-in module
# (a test host), so the module itself must be allowed undefined sanitizer
# symbols; JUCE links plug-in modules with --no-undefined (ELF linkers).
function(kestrane_sanitize_plugin_module target)
    if(KESTRANE_SANITIZE)
        target_link_options(${target} PRIVATE -Wl,-z,undefs)
    endif()
endfunction()
