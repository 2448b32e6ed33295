# The Debian packages of the installed tree (cpack -G DEB), installed under /usr (the DEB
# generator's prefix), one per install component, as Debian's policy asks of a shared library:
# the runtime package named after the module's SONAME, a -dev package for building hosts, and
# the tools.
set(CPACK_PACKAGE_NAME photoplugin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description starts with its own synopsis line; the project-wide summary stays
# CPack's default, which CPack does not put in front of them.
set(PHOTOPLUGIN_PACKAGE_MAINTAINER "photoplugin maintainers <maintainers@photoplugin.invalid>"
    CACHE STRING "Maintainer field of the Debian packages")
set(CPACK_PACKAGE_CONTACT "${PHOTOPLUGIN_PACKAGE_MAINTAINER}")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# Installed with DESTDIR, so that the install prefix is the package's (/usr), not the staging
# folder: the pkg-config file names it.
set(CPACK_SET_DESTDIR ON)
set(CPACK_COMPONENTS_ALL runtime dev tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A component's dependencies on the others become exact-version dependencies between packages.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(_soname_package libphotoplugin${PROJECT_VERSION_MAJOR})
set(PHOTOPLUGIN_DEB_PACKAGES runtime ${_soname_package} dev libphotoplugin-dev
    tools photoplugin-tools)

# The module and the library it loads from its system directory. It is linked by programs
# outside these packages: its shlibs entry names it for their packages' dependencies, and its
# triggers run ldconfig.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${_soname_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
string(CONCAT CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "office suite module that hands pictures to the suite's applications\n"
    "The module turns a request (an application id, files, a few named values)\n"
    "into one command line for the suite's launcher and starts it. It also sets\n"
    "the clock from given times, asks time servers, finds the suite's\n"
    "installation and edition, and exports the suite's skin records.")
get_property(_development_key GLOBAL PROPERTY PHOTOPLUGIN_DEVELOPMENT_KEY)
if(_development_key)
    string(APPEND CPACK_COMPONENT_RUNTIME_DESCRIPTION
        "\n.\nThis build carries the development key of the protected configuration\n"
        "entries, not the suite's: it reads no protected entry of a real installation.")
endif()
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers)

# What a host builds with: the headers, the development link and the package files, which find
# Qt's development files for the host.
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libphotoplugin-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS qtbase5-dev)
string(CONCAT CPACK_COMPONENT_DEV_DESCRIPTION "development files for photoplugin\n"
    "The headers of the module's exported skin classes, the development link and\n"
    "the package files for CMake (find_package(photoplugin)) and pkg-config.")

# The commands and the stand-in launcher for trying the module without the suite.
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME photoplugin-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOLS_DEPENDS runtime)
string(CONCAT CPACK_COMPONENT_TOOLS_DESCRIPTION "loader and diagnostic command for photoplugin\n"
    "photoplugin-run loads the module and hands it a request, with a dry run and\n"
    "a verbose mode that tell what would start and why nothing did;\n"
    "photoplugin-tool works with the module's pieces (protected values, time\n"
    "servers, version resources, product configuration, installation root). A\n"
    "stand-in launcher lets a demo installation be tried without the suite.")

# The dependencies come from the binaries' own needs when dpkg-shlibdeps is at hand; else the
# runtime packages of the libraries the binaries link.
find_program(PHOTOPLUGIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PHOTOPLUGIN_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    set(_qt_runtime "libqt5core5a (>= 5.15), libqt5gui5 (>= 5.15), libqt5widgets5 (>= 5.15)")
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS
        "${_qt_runtime}, libqt5network5 (>= 5.15), libstdc++6, libgcc-s1, libc6")
    set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS}")
endif()

# Each package's copyright file and changelog, and the reasons for the checker's findings that
# are intended, installed only into the packages (not by a plain cmake --install).
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
    ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
set(_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${_changelog}
    COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" sh ${PROJECT_BINARY_DIR}/packaging/changelog
        ${_changelog}
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog VERBATIM)
add_custom_target(photoplugin_package_changelog ALL DEPENDS ${_changelog})
while(PHOTOPLUGIN_DEB_PACKAGES)
    list(POP_FRONT PHOTOPLUGIN_DEB_PACKAGES _component _package)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${_changelog}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package}
        COMPONENT ${_component} EXCLUDE_FROM_ALL)
    set(_overrides ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides/${_package})
    if(EXISTS ${_overrides})
        install(FILES ${_overrides} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
            COMPONENT ${_component} EXCLUDE_FROM_ALL)
    endif()
endwhile()

# The source package (cpack --config CPackSourceConfig.cmake) leaves out build folders.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git(/|$)" "/build[^/]*/" "/out/")

include(CPack)
