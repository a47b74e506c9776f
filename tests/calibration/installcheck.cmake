# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build tree into a fresh prefix and checks that every program and its menu entry
# are there: each .desktop file valid, its program in bin/, its windows matched to it and its icon
# in the hicolor theme.
# Arguments: BINARY_DIR, PREFIX, PROGRAMS (a ;-list of program names expected in bin/) and
# VALIDATOR (desktop-file-validate).
if(NOT VALIDATOR)
    message(FATAL_ERROR "desktop-file-validate is not installed (package desktop-file-utils)")
endif()
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BINARY_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()

foreach(program IN LISTS PROGRAMS)
    if(NOT EXISTS "${PREFIX}/bin/${program}" OR IS_DIRECTORY "${PREFIX}/bin/${program}")
        message(FATAL_ERROR "bin/${program} is not installed")
    endif()
endforeach()

file(GLOB entries "${PREFIX}/share/applications/*.desktop")
list(LENGTH entries entryCount)
if(NOT entryCount EQUAL 2)
    message(FATAL_ERROR "expected two desktop entries, found: ${entries}")
endif()
foreach(entry IN LISTS entries)
    # The validator fails on errors only; its warnings are caught in its report (hints pass).
    execute_process(COMMAND "${VALIDATOR}" "${entry}" RESULT_VARIABLE result OUTPUT_VARIABLE report
        ERROR_VARIABLE report)
    if(NOT result EQUAL 0 OR report MATCHES "(error|warning):")
        message(FATAL_ERROR "${entry} is not a valid desktop entry: ${report}")
    endif()
    file(STRINGS "${entry}" windowClass REGEX "^StartupWMClass=")
    file(STRINGS "${entry}" tryExec REGEX "^TryExec=")
    file(STRINGS "${entry}" icon REGEX "^Icon=")
    file(READ "${entry}" text)
    string(FIND "${text}" "\nCategories=Education;Science;Chemistry;\n" categories)
    string(REPLACE "TryExec=" "" tryExec "${tryExec}")
    string(REPLACE "Icon=" "" icon "${icon}")
    string(REPLACE "StartupWMClass=" "" windowClass "${windowClass}")
    if(NOT EXISTS "${PREFIX}/bin/${tryExec}")
        message(FATAL_ERROR "${entry}: its program '${tryExec}' is not installed")
    endif()
    if(NOT windowClass STREQUAL tryExec)
        message(FATAL_ERROR "${entry}: window class '${windowClass}' is not the program's name")
    endif()
    if(NOT EXISTS "${PREFIX}/share/icons/hicolor/48x48/apps/${icon}.png")
        message(FATAL_ERROR "${entry}: its icon '${icon}' is not installed")
    endif()
    if(categories LESS 0)
        message(FATAL_ERROR "${entry}: not in the Education, Science and Chemistry categories")
    endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
