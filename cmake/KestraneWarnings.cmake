# Warning flags for our own code, as one interface target that every target we
# own links through kestrane_use_warnings (JUCE's juce_recommended_warning_flags
# is the model). The framework's module sources, which JUCE compiles into the
# same targets, are not ours: they build without warnings.

add_library(kestrane_warnings INTERFACE)
target_compile_options(kestrane_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wcast-align -Wunreachable-code -Wunused
    -Wno-missing-field-initializers
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Woverloaded-virtual>
    $<$<BOOL:${KESTRANE_WARNINGS_AS_ERRORS}>:-Werror>)

# The framework's translation units: every module's own .cpp and .c files.
file(GLOB KESTRANE_FRAMEWORK_UNITS
    "${KESTRANE_JUCE_DIR}/modules/*/*.cpp"
    "${KESTRANE_JUCE_DIR}/modules/*/*.c"
    "${KESTRANE_JUCE_DIR}/modules/*/*.mm")

function(kestrane_use_warnings target)
    target_link_libraries(${target} PRIVATE kestrane_warnings)
    set_source_files_properties(${KESTRANE_FRAMEWORK_UNITS} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS -w)
endfunction()
