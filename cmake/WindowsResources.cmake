# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows programs' own resources, compiled into each .exe: the program's icon, first in the
# file so that Explorer, the Start menu, the task bar and Qt's windows show it, and the version
# that the Details tab of the file's properties and the deployment tools read.
if(WIN32)
    enable_language(RC)
endif()

# korval_windows_resources(TARGET DESCRIPTION ICON): DESCRIPTION is the file's description, ICON
# a file of resources/icons/. Nothing outside Windows.
function(korval_windows_resources target description icon)
    if(NOT WIN32)
        return()
    endif()
    set(KORVAL_RC_ICON "${PROJECT_SOURCE_DIR}/resources/icons/${icon}")
    set(KORVAL_RC_DESCRIPTION "${description}")
    set(KORVAL_RC_NAME "${target}")
    set(KORVAL_RC_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
    set(KORVAL_RC_VERSION_MINOR ${PROJECT_VERSION_MINOR})
    set(KORVAL_RC_VERSION_PATCH 0)
    if(PROJECT_VERSION_PATCH)
        set(KORVAL_RC_VERSION_PATCH ${PROJECT_VERSION_PATCH})
    endif()
    configure_file("${PROJECT_SOURCE_DIR}/cmake/windows-resources.rc.in"
        "${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.rc" @ONLY)
    target_sources(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.rc")
    # The icon is read when the resources are compiled.
    set_property(SOURCE "${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.rc" APPEND PROPERTY
        OBJECT_DEPENDS "${KORVAL_RC_ICON}")
endfunction()
