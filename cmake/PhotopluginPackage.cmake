# The Debian package of the installed tree (cpack -G DEB), installed under /usr (the DEB
# generator's prefix). One package holds the module, the tools and what a host needs to build
# against the module.
set(CPACK_PACKAGE_NAME photoplugin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Hands pictures over to the office suite's picture and document applications")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "The module turns a request (an application id, files, a few named values) into one command "
    "line for the suite's launcher and starts it. It comes with its loader photoplugin-run, the "
    "diagnostic command photoplugin-tool, a stand-in launcher for trying it without the suite, "
    "and the headers and package files to build a host against it.")
get_property(_development_key GLOBAL PROPERTY PHOTOPLUGIN_DEVELOPMENT_KEY)
if(_development_key)
    string(APPEND CPACK_PACKAGE_DESCRIPTION
        " This build carries the development key of the protected configuration entries, not "
        "the suite's: it reads no protected entry of a real installation.")
endif()
set(PHOTOPLUGIN_PACKAGE_MAINTAINER "photoplugin maintainers <maintainers@photoplugin.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${PHOTOPLUGIN_PACKAGE_MAINTAINER}")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# The module is linked by programs outside this package: its shlibs entry names it for their
# packages' dependencies. (CPack adds the ldconfig calls for a library in /usr/lib itself.)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# A host's build finds Qt's development files through the package configuration.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS qtbase5-dev)
# The dependencies come from the binaries' own needs when dpkg-shlibdeps is at hand; else the
# runtime packages of the libraries the binaries link.
find_program(PHOTOPLUGIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PHOTOPLUGIN_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libqt5core5a (>= 5.15), libqt5gui5 (>= 5.15), libqt5widgets5 (>= 5.15), libqt5network5 (>= 5.15), libstdc++6, libgcc-s1, libc6")
endif()

# The source package (cpack --config CPackSourceConfig.cmake) leaves out build folders.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git(/|$)" "/build[^/]*/" "/out/")

include(CPack)
