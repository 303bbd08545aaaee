# Warning flags for our own sources only: JUCE's module sources compiled into
# the same targets keep the framework's own settings.
set(KESTRANE_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wunreachable-code -Wunused -Wno-missing-field-initializers)
if(KESTRANE_WARNINGS_AS_ERRORS)
    list(APPEND KESTRANE_WARNING_FLAGS -Werror)
endif()

function(kestrane_enable_warnings)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${PROJECT_NAME} PROPERTIES COMPILE_OPTIONS "${KESTRANE_WARNING_FLAGS}")
endfunction()
