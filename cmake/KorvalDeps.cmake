# SPDX-License-Identifier: GPL-3.0-or-later
# Every external dependency is found here, once; the subdirectories only link the targets.

# Svg: the plot windows save their plot as an SVG picture.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets PrintSupport SerialPort Svg Test)

# Qwt 6.1 for Qt 5 ships no CMake config: look for its headers and library by hand, under the
# usual prefixes (Debian, MSYS2) and QWT_ROOT when it is installed elsewhere.
find_path(QWT_INCLUDE_DIR qwt_plot.h HINTS ENV QWT_ROOT PATH_SUFFIXES qwt qwt-qt5 qt5/qwt include/qwt
    include/qwt-qt5 include REQUIRED)
find_library(QWT_LIBRARY NAMES qwt-qt5 qwt HINTS ENV QWT_ROOT PATH_SUFFIXES lib REQUIRED)
if(NOT TARGET Qwt::Qwt)
    add_library(Qwt::Qwt UNKNOWN IMPORTED)
    set_target_properties(Qwt::Qwt PROPERTIES
        IMPORTED_LOCATION "${QWT_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${QWT_INCLUDE_DIR}"
        INTERFACE_LINK_LIBRARIES "Qt5::Widgets;Qt5::PrintSupport")
    if(WIN32)
        # Qwt's headers import its classes from the DLL only when told so.
        set_target_properties(Qwt::Qwt PROPERTIES INTERFACE_COMPILE_DEFINITIONS QWT_DLL)
    endif()
endif()

# SDL 1.2, used only for the poll thread.
if(WIN32)
    # SDL.dll alone: SDL's SDLmain would take over WinMain and send the standard output to
    # stdout.txt, and the -mwindows that CMake's module adds for MinGW would make every test and
    # tool a windowed program.
    set(SDL_BUILDING_LIBRARY ON)
endif()
find_package(SDL REQUIRED)
if(NOT TARGET SDL::SDL1)
    set(sdl_libraries "${SDL_LIBRARY}")
    if(WIN32)
        list(FILTER sdl_libraries EXCLUDE REGEX "^(mingw32|-mwindows)$")
    endif()
    # The code includes <SDL/SDL.h>: the folder above SDL's own, which is not always a system one.
    get_filename_component(sdl_parent_dir "${SDL_INCLUDE_DIR}" DIRECTORY)
    add_library(SDL::SDL1 INTERFACE IMPORTED)
    set_target_properties(SDL::SDL1 PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${SDL_INCLUDE_DIR};${sdl_parent_dir}"
        INTERFACE_LINK_LIBRARIES "${sdl_libraries}")
endif()

# Qt's own French translations (print dialog, standard message box parts), looked for beside the
# program and in Qt's own folder first; this folder comes last. A Windows build has none: its
# programs carry no folder of the machine that built them, and find the translations beside them.
# KORVAL_QT_FRENCH_SOURCE is this machine's copy of them (Debian's qttranslations5-l10n), which a
# Windows build lays out beside its programs and the tests read.
set(KORVAL_QT_FRENCH_SOURCE "/usr/share/qt5/translations" CACHE PATH "Folder of Qt's French .qm files on this machine")
if(WIN32)
    set(KORVAL_QT_TRANSLATIONS_DIR "")
else()
    set(KORVAL_QT_TRANSLATIONS_DIR "${KORVAL_QT_FRENCH_SOURCE}" CACHE PATH "Folder of Qt's own .qm files")
endif()
