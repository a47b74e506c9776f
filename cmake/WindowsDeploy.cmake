# The Windows installation: one folder that runs on a PC without Qt, made by cmake --install of a
# Windows build. The three programs at its top with the DLLs they load (Qt's, Qwt's, SDL's and
# mingw-w64's runtime), the Qt plugins they use beside them (platforms/, styles/, printsupport/,
# imageformats/, iconengines/), Qt's French translations in translations/, the demo bench in
# exemple/ and the practical's guide in guide/. The packages (an installer, a zip) are made from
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

# The DLLs are found where the build found them: the SDK's and mingw-w64's.
set(qt_dir "${Qt5_DIR}/../../..")
get_filename_component(qt_dir "${qt_dir}" REALPATH)
get_filename_component(qwt_dll_dir "${QWT_LIBRARY}" DIRECTORY)
get_filename_component(sdl_prefix "${SDL_INCLUDE_DIR}/../.." REALPATH)
set(korval_dlls
    ${qt_dir}/bin/Qt5Core.dll ${qt_dir}/bin/Qt5Gui.dll ${qt_dir}/bin/Qt5Widgets.dll
    ${qt_dir}/bin/Qt5PrintSupport.dll ${qt_dir}/bin/Qt5SerialPort.dll ${qt_dir}/bin/Qt5Svg.dll
    ${qwt_dll_dir}/qwt.dll ${sdl_prefix}/bin/SDL.dll ${KORVAL_MINGW_RUNTIME_DLLS})
install(FILES ${korval_dlls} DESTINATION .)
foreach(plugin platforms/qwindows styles/qwindowsvistastyle printsupport/windowsprintersupport
        imageformats/qsvg imageformats/qjpeg imageformats/qgif imageformats/qico iconengines/qsvgicon)
    get_filename_component(plugin_dir ${plugin} DIRECTORY)
    install(FILES ${qt_dir}/plugins/${plugin}.dll DESTINATION ${plugin_dir})
endforeach()
install(FILES ${KORVAL_QT_FRENCH_FILES} DESTINATION translations)

# The demo bench, ready to be copied to a working folder, and the practical's guide.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/bench/data DESTINATION exemple)
install(FILES ${PROJECT_SOURCE_DIR}/docs/guide-tp.md DESTINATION guide)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION guide)
