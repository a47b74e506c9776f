# SPDX-License-Identifier: GPL-3.0-or-later
# The packages, made by CPack from the project's install rules: `cpack -G DEB` in a Linux build
# folder makes the Debian package korval-ir; `cpack -G NSIS` and `cpack -G ZIP` in a Windows build
# folder make the installer and the portable zip of the deployable folder (cmake/WindowsDeploy.cmake).
# scripts/package builds the folders and runs CPack with the generators asked for.

set(KORVAL_PACKAGE_CONTACT "KORVAL IR developers <maintainers@korval-ir.example>"
    CACHE STRING "Maintainer of the packages: name and address")

set(CPACK_PACKAGE_NAME korval-ir)
set(CPACK_PACKAGE_VENDOR "KORVAL")
set(CPACK_PACKAGE_CONTACT "${KORVAL_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teaching-lab infrared spectrometer bench software")
# Debian's long description: lines of at most 79 characters, paragraphs parted by " ." lines
# (CPack puts the space in front of each line).
set(CPACK_PACKAGE_DESCRIPTION [=[
KORVAL IR is the bench software of a teaching-lab infrared spectrometer,
for students and lab staff.
.
KORVAL_IR, the acquisition program, receives the JCAMP-DX spectra that
the instrument sends over the serial line, files them under ten fixed
names, converts them to two-column text and shows them in a table of values
and in a plot on a logarithmic wavenumber axis: difference spectra (each
solution minus the solvent), peak finding in eight characteristic band
windows, zoom, printing, plot pictures and a CSV file of all values.
.
calibration reads the absorbance of the solvent, two references and an
unknown solution at 3018 cm-1, fits a least-squares line and reports the
unknown concentration with a plot. jdx2txt converts JCAMP-DX files to text
from the command line.
.
The programs speak French.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/COPYING)
set(CPACK_STRIP_FILES ON)
# Folders of the packages as Debian has them (rwxr-xr-x), whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Debian: the libraries' packages found by dpkg-shlibdeps from the programs, plus what the
# programs load at run time without linking it: Qt's French texts and the plastique style.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qttranslations5-l10n, qt5-style-plugins")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# Windows: korval-ir-VERSION-win64.exe, the installer (cmake/nsis/NSIS.template.in, CPack's
# template for this project), and korval-ir-VERSION-win64.zip, the same folder to unpack anywhere.
if(WIN32)
    set(CPACK_GENERATOR NSIS ZIP)
    set(CPACK_PACKAGE_FILE_NAME korval-ir-${PROJECT_VERSION}-win64)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY "KORVAL IR")
    list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/nsis)
    set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/icons/korval-ir.ico)
    set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/icons/korval-ir.ico)
    # zlib rather than LZMA: 13 MB instead of 10, made in a third of the time (the tests make it).
    set(CPACK_NSIS_COMPRESSOR zlib)
elseif(UNIX)
    set(CPACK_GENERATOR DEB)
endif()
# The source archive (make package_source): the repository without builds, packages nor history.
set(CPACK_SOURCE_IGNORE_FILES "^${PROJECT_SOURCE_DIR}/(\\\\.git|build[^/]*|packages|work)(/|$)")

include(CPack)
