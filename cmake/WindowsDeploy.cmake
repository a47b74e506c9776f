# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installation: one folder that runs on a PC without Qt, made by cmake --install of a
# Windows build. The three programs at its top with the DLLs they load (Qt's, Qwt's, SDL's and
# mingw-w64's runtime), the Qt plugins they use beside them (platforms/, styles/, printsupport/,
# imageformats/, iconengines/), Qt's French translations in translations/, the demo bench in
# exemple/, the practical's guide in guide/, and the licences (COPYING.txt, THIRD-PARTY.md). The packages (an installer, a zip) are made from
# these same rules.
if(NOT WIN32)
    return()
endif()

# The programs go to the folder's top, as Windows users find them.
set(CMAKE_INSTALL_BINDIR .)

# The build folder is laid out as the installed one where the programs look: its programs are all
# at its top (cmake/WindowsBuild.cmake), with Qt's French translations in translations/ beside them.
set(KORVAL_QT_FRENCH_FILES "${KORVAL_QT_FRENCH_SOURCE}/qt_fr.qm" "${KORVAL_QT_FRENCH_SOURCE}/qtbase_fr.qm")
foreach(file IN LISTS KORVAL_QT_FRENCH_FILES)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "Qt's French translation ${file} is missing (Debian's qttranslations5-l10n has it)")
    endif()
endforeach()
file(COPY ${KORVAL_QT_FRENCH_FILES} DESTINATION ${CMAKE_BINARY_DIR}/translations)

# The DLLs are taken where the build found them (the SDK's, or MSYS2's), the plugins from Qt's
# own CMake targets.
get_filename_component(qwt_dll_dir "${QWT_LIBRARY}" DIRECTORY)
get_filename_component(sdl_prefix "${SDL_INCLUDE_DIR}/../.." REALPATH)
if(NOT DEFINED KORVAL_MINGW_RUNTIME_DLLS)
    # A build on Windows itself: mingw-w64's runtime lies beside its compiler.
    get_filename_component(compiler_dir "${CMAKE_CXX_COMPILER}" DIRECTORY)
    set(KORVAL_MINGW_RUNTIME_DLLS ${compiler_dir}/libstdc++-6.dll ${compiler_dir}/libgcc_s_seh-1.dll
        ${compiler_dir}/libwinpthread-1.dll)
endif()
foreach(module Core Gui Widgets PrintSupport SerialPort Svg)
    install(FILES $<TARGET_FILE:Qt5::${module}> DESTINATION .)
endforeach()
# Qwt's DLL beside its import library (the SDK's) or in the prefix's bin/ (MSYS2's).
find_file(KORVAL_QWT_DLL NAMES qwt.dll qwt-qt5.dll HINTS ${qwt_dll_dir} ${qwt_dll_dir}/../bin NO_DEFAULT_PATH)
find_file(KORVAL_SDL_DLL NAMES SDL.dll HINTS ${sdl_prefix}/bin NO_DEFAULT_PATH)
if(NOT KORVAL_QWT_DLL OR NOT KORVAL_SDL_DLL)
    message(FATAL_ERROR "Qwt's or SDL's DLL is not where their libraries are: ${qwt_dll_dir}, ${sdl_prefix}/bin")
endif()
install(FILES ${KORVAL_QWT_DLL} ${KORVAL_SDL_DLL} ${KORVAL_MINGW_RUNTIME_DLLS} DESTINATION .)
# mingw-w64's runtime DLLs come with their debugging information (libstdc++'s is 23 MB with it,
# 2 MB without): an installation that strips the programs (cmake --install --strip, the packages)
# strips them too.
if(CMAKE_STRIP)
    foreach(dll IN LISTS KORVAL_MINGW_RUNTIME_DLLS)
        get_filename_component(name "${dll}" NAME)
        install(CODE "if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${name}\"
                RESULT_VARIABLE failed)
            if(failed)
                message(FATAL_ERROR \"${CMAKE_STRIP} cannot strip ${name}\")
            endif()
        endif()")
    endforeach()
endif()
# The plugins: the platform, the native style, the print dialog and printers, and the image
# formats and SVG icons the pictures and forms use.
foreach(plugin platforms:QWindowsIntegrationPlugin styles:QWindowsVistaStylePlugin
        printsupport:QWindowsPrinterSupportPlugin imageformats:QSvgPlugin imageformats:QJpegPlugin
        imageformats:QGifPlugin imageformats:QICOPlugin iconengines:QSvgIconPlugin)
    string(REPLACE ":" ";" plugin "${plugin}")
    list(GET plugin 0 plugin_dir)
    list(GET plugin 1 plugin_target)
    install(FILES $<TARGET_FILE:Qt5::${plugin_target}> DESTINATION ${plugin_dir})
endforeach()
install(FILES ${KORVAL_QT_FRENCH_FILES} DESTINATION translations)

# The demo bench, ready to be copied to a working folder, and the practical's guide.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/bench/data DESTINATION exemple)
install(FILES ${PROJECT_SOURCE_DIR}/docs/guide-tp.md DESTINATION guide)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION guide)
# The licence as a text file that a double click opens, and the libraries' licences.
install(FILES ${PROJECT_SOURCE_DIR}/COPYING DESTINATION . RENAME COPYING.txt)
install(FILES ${PROJECT_SOURCE_DIR}/THIRD-PARTY.md DESTINATION .)
