set(KESTRANE_ENGINE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Params.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HpLpProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Compressor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DisplayHandover.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetManager.cpp)
