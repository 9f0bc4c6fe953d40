# SPDX-License-Identifier: GPL-3.0-or-later
# CPack settings: `cpack -G DEB` (or the `package` target) in a build folder makes the Debian
# package of what cmake/Install.cmake installs.
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "Quorvane developers")
# The project's address, named in the README.
set(CPACK_PACKAGE_CONTACT "Quorvane developers <quorvane@users.noreply.github.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/quorvane/quorvane")
# Packages count three places; the fourth number of the version record is the build.
set(CPACK_PACKAGE_VERSION
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvane shows a picture of a graph (BMP, ICO, JPEG, GIF, PNG, TIFF, WebP,
SVG, PDF or a Windows metafile, WMF or EMF). Once the ends of both axes are
marked on it and given their values, linear or logarithmic, the status bar
shows the graph's X and Y values under the pointer. Clicked points are
collected into a list that is saved as a comma-separated text file. The user
interface is Japanese.")
set(CPACK_STRIP_FILES ON)
# Then, as Debian's own packaging does, drop the compiler's .comment and .note sections from
# the staged program, which strip alone keeps.
if(CMAKE_STRIP)
    set(quorvane_strip_script "${PROJECT_BINARY_DIR}/cpack-strip-sections.cmake")
    file(CONFIGURE OUTPUT "${quorvane_strip_script}" @ONLY CONTENT [[
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*/bin/quorvane"
     "${CPACK_TEMPORARY_DIRECTORY}/*/bin/quorvane-render")
foreach(program IN LISTS programs)
    execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note
                            "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
]])
    set(CPACK_PRE_BUILD_SCRIPTS "${quorvane_strip_script}")
endif()

if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_PACKAGE_NAME quorvane)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The first Debian revision of the upstream version: the changelog is changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CPACK_PACKAGE_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the Qt and C++ libraries the program links; the platform plugins and
# the BMP, ICO, JPEG and GIF readers come with libqt6gui6, the TIFF and WebP readers are
# plugins of their own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Every caption is Japanese: without a Japanese face they would show as empty boxes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic | fonts-noto-cjk, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/\\\\.cache/")

include(CPack)
