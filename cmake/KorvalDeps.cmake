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
find_package(SDL REQUIRED)
if(NOT TARGET SDL::SDL1)
    add_library(SDL::SDL1 INTERFACE IMPORTED)
    set_target_properties(SDL::SDL1 PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${SDL_INCLUDE_DIR}"
        INTERFACE_LINK_LIBRARIES "${SDL_LIBRARY}")
endif()

# Qt's own French translations (print dialog, standard message box parts), looked for beside the
# program and in Qt's own folder first; this folder comes last.
set(KORVAL_QT_TRANSLATIONS_DIR "/usr/share/qt5/translations" CACHE PATH "Folder of Qt's own .qm files")
