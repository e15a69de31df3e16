# The layer over Qt and ALSA.
target_sources(korvanel_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/desktop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window.h
    ${CMAKE_CURRENT_LIST_DIR}/menu.h
)
include(${CMAKE_CURRENT_LIST_DIR}/audio/alsa.cmake OPTIONAL)
