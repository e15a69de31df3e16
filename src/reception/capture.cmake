# Audio capture glue (the Part's functions over the ALSA layer): part of korvanel_platform.
target_sources(korvanel_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/capture.cpp)
