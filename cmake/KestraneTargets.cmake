# How our programs reach the plug-in: by linking its shared code, or by hosting
# the built VST3 through a JUCE of their own with plug-in hosting on (the two
# cannot share a program, since the shared code's JUCE is built without hosting).

# Links the plug-in's shared-code library, so the program runs exactly what ships.
function(kestrane_link_shared_code target)
    target_link_libraries(${target} PRIVATE Kestrane)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Kestrane,COMPILE_DEFINITIONS>)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Kestrane,INCLUDE_DIRECTORIES>)
endfunction()

# Builds the program with JUCE's VST3 hosting (and any further HOSTING_DEFINITIONS)
# and gives it KESTRANE_VST3_BUNDLE, the path of the bundle this build makes,
# which is built first.
function(kestrane_host_the_plugin target)
    target_compile_definitions(${target} PRIVATE
        JUCE_PLUGINHOST_VST3=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        KESTRANE_VST3_BUNDLE="$<GENEX_EVAL:$<TARGET_PROPERTY:Kestrane_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
    target_link_libraries(${target} PRIVATE
        juce::juce_audio_processors
        juce::juce_recommended_config_flags)
    # The VST3 SDK's interfaces, which host code may include, are not ours.
    target_include_directories(${target} SYSTEM PRIVATE
        "${KESTRANE_JUCE_DIR}/modules/juce_audio_processors/format_types/VST3_SDK")
    add_dependencies(${target} Kestrane_VST3)
endfunction()

# Adds tools/hostkit to a program that hosts the built plug-in: its window,
# real input events, the read-back of what the screen shows, and an audio
# thread with a playing transport.
function(kestrane_use_hostkit target)
    set(dir "${PROJECT_SOURCE_DIR}/tools/hostkit")
    set(sources
        "${dir}/AudioFeeder.cpp"
        "${dir}/EditorWindow.cpp"
        "${dir}/InputEvents.cpp"
        "${dir}/WindowCapture.cpp")
    target_sources(${target} PRIVATE ${sources})
    target_include_directories(${target} PRIVATE "${dir}")

    # Platform spot: windows are read back through Xlib and input is sent
    # through XTest on Linux.
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        find_package(X11 REQUIRED)
        target_link_libraries(${target} PRIVATE X11::X11 X11::Xtst)
    endif()
endfunction()

# Gives a program that cannot link the plug-in's code its dependency-free
# headers (the design space, the named colours, the state keys), included as
# "editor/DesignSpace.h" and so on, so that each fact keeps one home.
function(kestrane_use_shared_headers target)
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/Source")
endfunction()
