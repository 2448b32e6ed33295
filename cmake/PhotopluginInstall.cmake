# The installed tree, laid out with the GNU install directories: the module and the libraries it
# loads from its system directory, the tools, the headers of the exported classes, the package
# files for CMake and pkg-config, the manual pages and the README. Every lookup in the tree is
# relative (the tools find the module from their own folder, the module its system directory
# from its own), so the tree works wherever it is moved. Each file belongs to one component, the
# parts a package holds: runtime (the module and the libraries it loads), dev (what a host
# builds with) and tools (the commands, the stand-in launcher, the manual pages and documents).
include(CMakePackageConfigHelpers)

foreach(_dir BINDIR LIBDIR INCLUDEDIR LIBEXECDIR MANDIR DOCDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${_dir}}")
        message(FATAL_ERROR "CMAKE_INSTALL_${_dir} must be relative to the prefix, so the "
                            "installed tree can be moved")
    endif()
endforeach()

set(PHOTOPLUGIN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/photoplugin)
set(PHOTOPLUGIN_INSTALL_SYSTEMDIR ${CMAKE_INSTALL_LIBDIR}/${PHOTOPLUGIN_SYSTEM_DIR_NAME})

# The module, with its SONAME link and the development link, and the public headers of its
# header set.
install(TARGETS photoplugin EXPORT photopluginTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} ${CMAKE_INSTALL_INCLUDEDIR}/photoplugin)

# The module's system directory, and the libraries that the module loads from there: one line
# per library target.
install(DIRECTORY DESTINATION ${PHOTOPLUGIN_INSTALL_SYSTEMDIR} COMPONENT runtime)
set(PHOTOPLUGIN_SYSTEM_DIR_LIBRARIES
    photoplugin_versionlib # the version library
    photoplugin_metatypes # the meta-type library, which the module never unloads
)
foreach(_library IN LISTS PHOTOPLUGIN_SYSTEM_DIR_LIBRARIES)
    if(TARGET ${_library})
        install(TARGETS ${_library} LIBRARY DESTINATION ${PHOTOPLUGIN_INSTALL_SYSTEMDIR}
            COMPONENT runtime)
    endif()
endforeach()

# The tools; the stand-in launcher belongs to the demo installation, not to the commands.
install(TARGETS photoplugin-run photoplugin-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT tools)
install(TARGETS vrnlaunch RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/photoplugin
    COMPONENT tools)

# find_package(photoplugin): the imported target photoplugin::photoplugin with its Qt modules, and
# the Qt-free photoplugin::entrypoint.
install(EXPORT photopluginTargets NAMESPACE photoplugin::
    DESTINATION ${PHOTOPLUGIN_INSTALL_CMAKEDIR} COMPONENT dev)
set(PHOTOPLUGIN_CONFIG_MODULE ${CMAKE_INSTALL_LIBDIR}/libphotoplugin.so.${PROJECT_VERSION})
set(PHOTOPLUGIN_CONFIG_SONAME libphotoplugin.so.${PROJECT_VERSION_MAJOR})
set(PHOTOPLUGIN_CONFIG_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
set(PHOTOPLUGIN_CONFIG_IMPLIB)
set(PHOTOPLUGIN_CONFIG_METATYPES)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/photopluginConfig.cmake.in
    ${PROJECT_BINARY_DIR}/photopluginConfig.cmake
    INSTALL_DESTINATION ${PHOTOPLUGIN_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/photopluginConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/photopluginConfig.cmake
    ${PROJECT_BINARY_DIR}/photopluginConfigVersion.cmake
    DESTINATION ${PHOTOPLUGIN_INSTALL_CMAKEDIR} COMPONENT dev)

# pkg-config: the file names the prefix the tree is installed to, which `cmake --install --prefix`
# may choose only then, so it is written when installing (in a package build, DESTDIR keeps the
# prefix the package's). A tree moved elsewhere is read with pkg-config --define-variable=prefix=NEW.
# Qt's headers ask for position-independent code, which a host's compiler may not make by default.
set(PHOTOPLUGIN_PC_PREFIX @PHOTOPLUGIN_PC_PREFIX@)
configure_file(${PROJECT_SOURCE_DIR}/cmake/photoplugin.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/photoplugin.pc.in @ONLY)
install(CODE "
    set(PHOTOPLUGIN_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${PROJECT_BINARY_DIR}/pkgconfig/photoplugin.pc.in\"
        \"${PROJECT_BINARY_DIR}/pkgconfig/photoplugin.pc\" @ONLY)" COMPONENT dev)
install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/photoplugin.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# The manual pages, their header line with the date of the sources (SOURCE_DATE_EPOCH when set,
# as in a package build) and the version, compressed as Debian keeps them.
string(TIMESTAMP PHOTOPLUGIN_MAN_DATE "%Y-%m-%d" UTC)
set(_man_pages)
foreach(_page photoplugin-run.1 photoplugin-tool.1)
    string(REGEX REPLACE "\\.1$" "" _tool ${_page})
    set(_page_file ${PROJECT_BINARY_DIR}/man/${_page})
    configure_file(${PROJECT_SOURCE_DIR}/tools/${_tool}/${_page} ${_page_file} @ONLY)
    set(_compressed ${_page_file}.gz)
    add_custom_command(OUTPUT ${_compressed}
        COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" sh ${_page_file} ${_compressed}
        DEPENDS ${_page_file} VERBATIM)
    list(APPEND _man_pages ${_compressed})
endforeach()
add_custom_target(photoplugin_man_pages ALL DEPENDS ${_man_pages})
install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT tools)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
    COMPONENT tools FILES_MATCHING PATTERN "*.md")

# Everything the installation takes from the build, so that `cmake --install` works after
# building only this (scripts/demo.sh does), without the tests.
add_custom_target(photoplugin_installable)
add_dependencies(photoplugin_installable photoplugin photoplugin-run photoplugin-tool vrnlaunch
    photoplugin_man_pages ${PHOTOPLUGIN_SYSTEM_DIR_LIBRARIES})
