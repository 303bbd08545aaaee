# The engine's three jobs, one folder each: the signal path (dsp/), the saved
# state and presets (state/) and the audio thread's half of the display
# hand-over (handover/); the processor and the parameter table sit above them.
set(KESTRANE_ENGINE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Params.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dsp/BlockRouting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dsp/Compressor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dsp/HpLpProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/handover/DisplayHandover.cpp
    ${CMAKE_CURRENT_LIST_DIR}/handover/DisplayResampler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/state/ParameterState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/state/PresetManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/state/SafeXml.cpp
    ${CMAKE_CURRENT_LIST_DIR}/state/StateRestore.cpp)
