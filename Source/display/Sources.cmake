set(KESTRANE_DISPLAY_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DisplayRegion.h
    ${CMAKE_CURRENT_LIST_DIR}/CompressionVisualiser.h
    ${CMAKE_CURRENT_LIST_DIR}/CompressionVisualiser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveformComponent.h
    ${CMAKE_CURRENT_LIST_DIR}/WaveformComponent.cpp)
