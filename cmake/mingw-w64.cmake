# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-building for 64-bit Windows with Debian's mingw-w64; the tests then run under wine.
# The Qt-free part (the reader, jdx2txt and their tests) needs nothing else:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DKORVAL_BUILD_GUI=OFF
# The two Qt programs need the Windows SDK (Qt, Qwt and SDL built for mingw-w64), unpacked in a
# folder given as KORVAL_WINDOWS_SDK (its qt5/, qwt/ and sdl/ folders):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DKORVAL_WINDOWS_SDK=DIR
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# The POSIX threads flavour: the reader's tests use std::thread, and the SDK is built with it.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(KORVAL_WINDOWS_SDK)
    foreach(part qt5 qwt sdl)
        if(NOT IS_DIRECTORY "${KORVAL_WINDOWS_SDK}/${part}")
            message(FATAL_ERROR "KORVAL_WINDOWS_SDK=${KORVAL_WINDOWS_SDK} has no ${part}/ folder")
        endif()
        list(APPEND CMAKE_FIND_ROOT_PATH "${KORVAL_WINDOWS_SDK}/${part}")
    endforeach()
    list(APPEND CMAKE_PREFIX_PATH "${KORVAL_WINDOWS_SDK}/qt5")
    # Checks that build a small project (find_package(Threads)...) read this file again.
    list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVAL_WINDOWS_SDK)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The GCC runtime linked in, so that jdx2txt runs on a machine without mingw's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The tests run under wine: cmake/WindowsBuild.cmake says how.
