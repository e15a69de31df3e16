# The application: shell, threads and dialogs.
target_sources(korvanel_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/reception/soundthread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell/commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell/display.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell/later.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell/mainwindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell/menus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell/newpicture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell/options.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell/runinput.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell/saveas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell/services.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell/session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell/startup.cpp
)
target_link_libraries(korvanel_app PUBLIC korvanel_paths)
include(${CMAKE_CURRENT_LIST_DIR}/reception/capture.cmake OPTIONAL)
