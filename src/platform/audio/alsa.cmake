# ALSA capture, playback and the capability probe: part of korvanel_platform.
target_sources(korvanel_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/alsa.cpp
    ${CMAKE_CURRENT_LIST_DIR}/device.cpp
    ${CMAKE_CURRENT_LIST_DIR}/playback.cpp
)
