# SPDX-License-Identifier: GPL-3.0-or-later
# A Windows build made on Linux with cmake/mingw-w64.cmake: its programs and tests run under wine
# through wine-run, written into the build folder, which puts the DLLs they need on their path.
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
    return()
endif()

# The mingw-w64 runtime DLLs the SDK's DLLs were linked with (Debian's -posix flavour).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
    OUTPUT_VARIABLE stdcxx_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
    OUTPUT_VARIABLE winpthread_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(stdcxx_dir "${stdcxx_dll}" DIRECTORY)
get_filename_component(winpthread_dir "${winpthread_dll}" DIRECTORY)
get_filename_component(winpthread_dir "${winpthread_dir}" REALPATH)
set(KORVAL_MINGW_RUNTIME_DLLS "${stdcxx_dir}/libstdc++-6.dll" "${stdcxx_dir}/libgcc_s_seh-1.dll"
    "${winpthread_dir}/libwinpthread-1.dll")
foreach(dll IN LISTS KORVAL_MINGW_RUNTIME_DLLS)
    if(NOT EXISTS "${dll}")
        message(FATAL_ERROR "mingw-w64's runtime DLL ${dll} is missing")
    endif()
endforeach()

set(dll_dirs "${stdcxx_dir}" "${winpthread_dir}")
if(KORVAL_BUILD_GUI)
    if(NOT KORVAL_WINDOWS_SDK)
        message(FATAL_ERROR "The Qt programs' Windows build needs KORVAL_WINDOWS_SDK (see cmake/mingw-w64.cmake)")
    endif()
    list(PREPEND dll_dirs "${KORVAL_WINDOWS_SDK}/qt5/bin" "${KORVAL_WINDOWS_SDK}/qwt/lib"
        "${KORVAL_WINDOWS_SDK}/sdl/bin")
endif()
set(KORVAL_WINE_DLL_PATH "${dll_dirs}") # as WINEPATH writes it: folders separated by ";"
set(KORVAL_WINEPREFIX "${CMAKE_BINARY_DIR}/wine")
set(KORVAL_WINE_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH
    "Fonts of Qt's offscreen platform in the Windows programs run under wine")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_BINARY_DIR}/wine-run)
# Every program at the build folder's top, as in the installed folder (cmake/WindowsDeploy.cmake).
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# QtTest programs are run by wine-qttest, which prints their report.
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-qttest.in ${CMAKE_BINARY_DIR}/wine-qttest @ONLY)
set(KORVAL_QTEST_LAUNCHER sh ${CMAKE_BINARY_DIR}/wine-qttest)
