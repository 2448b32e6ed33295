# The Windows tree: the module, the tools and the stand-in launcher with the Qt DLLs and platform
# plug-ins they load, in the build tree (build-windows/bin, where the tests run them under wine)
# and installed as a user and a host's developer receive it (scripts/package-windows.sh makes
# the ZIP of it): each binary with its version resource and, when a certificate is given, its
# Authenticode signature; the texts with Windows line ends; the headers, the import library and
# the CMake package.
set(PHOTOPLUGIN_QT_RUNTIME_MODULES Core Gui Widgets Network)
# windows: the plug-in of real hosts; offscreen: the one the tests run without a display.
set(PHOTOPLUGIN_QT_PLATFORM_PLUGINS QWindowsIntegrationPlugin QOffscreenIntegrationPlugin)
# The files of the tree that are this project's own, with the description of each.
set(PHOTOPLUGIN_WINDOWS_BINARIES
    photoplugin "photoplugin module: hands pictures to the suite's applications"
    photoplugin_metatypes "photoplugin meta types: kept for the life of the process"
    photoplugin-run "photoplugin loader: hands a request to the module's EntryPoint"
    photoplugin-tool "photoplugin diagnostic commands"
    vrnlaunch "photoplugin stand-in launcher (a test aid, not the suite's launcher)")
# Where the module looks for the suite's "InstallRoot" setting (the user's scope).
set(PHOTOPLUGIN_SETTING_KEY "HKEY_CURRENT_USER\\Software\\torvanel\\Office\\6.0\\Common")

set(_qt_dlls)
foreach(_module IN LISTS PHOTOPLUGIN_QT_RUNTIME_MODULES)
    list(APPEND _qt_dlls $<TARGET_FILE:Qt5::${_module}>)
endforeach()
set(_qt_plugins)
foreach(_plugin IN LISTS PHOTOPLUGIN_QT_PLATFORM_PLUGINS)
    list(APPEND _qt_plugins $<TARGET_FILE:Qt5::${_plugin}>)
endforeach()
set(_bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
add_custom_target(photoplugin_qt_runtime ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_qt_dlls} ${_bin}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_bin}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_qt_plugins} ${_bin}/platforms
    COMMENT "Qt DLLs and platform plug-ins beside the programs" COMMAND_EXPAND_LISTS VERBATIM)

# The version resource of each binary, from the project's version and its licence (the first
# line of LICENSE names the licence, the third holds the copyright).
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE _licence_lines LIMIT_COUNT 3)
list(GET _licence_lines 0 _licence_name)
list(GET _licence_lines 2 _copyright)
string(REGEX REPLACE "^Copyright \\([cC]\\) [0-9-]+ " "" PHOTOPLUGIN_COMPANY "${_copyright}")
set(PHOTOPLUGIN_LEGAL_COPYRIGHT "${_copyright}. ${_licence_name}.")
set(PHOTOPLUGIN_VERSION_DOTS
    ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE "." "," PHOTOPLUGIN_VERSION_COMMAS ${PHOTOPLUGIN_VERSION_DOTS})
set(_binaries ${PHOTOPLUGIN_WINDOWS_BINARIES})
set(_shipped)
while(_binaries)
    list(POP_FRONT _binaries _target PHOTOPLUGIN_FILE_DESCRIPTION)
    list(APPEND _shipped ${_target})
    get_target_property(_type ${_target} TYPE)
    if(_type MATCHES "^(SHARED|MODULE)_LIBRARY$")
        set(PHOTOPLUGIN_FILE_TYPE 2)
    else()
        set(PHOTOPLUGIN_FILE_TYPE 1)
    endif()
    set(PHOTOPLUGIN_INTERNAL_NAME ${_target})
    set(PHOTOPLUGIN_ORIGINAL_FILENAME "$<TARGET_FILE_NAME:${_target}>")
    set(_script ${PROJECT_BINARY_DIR}/version-resources/${_target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${_script}.in @ONLY)
    file(GENERATE OUTPUT ${_script} INPUT ${_script}.in)
    target_sources(${_target} PRIVATE ${_script})
endwhile()

# The texts a user reads: the licence, the notices of what the tree bundles (Qt's licence files
# and Debian's copyright file of qtbase, kept in Qt's prefix by scripts/build-qt-windows.sh; the
# compiler's and mingw-w64's copyright files of this machine) and the README.
set(_qt_licences ${PHOTOPLUGIN_QT_WINDOWS_PREFIX}/licenses)
set(_qt_stamp ${PHOTOPLUGIN_QT_WINDOWS_PREFIX}/photoplugin-qt.stamp)
set(_qt_source)
if(EXISTS ${_qt_stamp})
    file(STRINGS ${_qt_stamp} _qt_source REGEX "^source ")
endif()
if(NOT EXISTS ${_qt_licences}/copyright OR NOT _qt_source)
    message(FATAL_ERROR "${PHOTOPLUGIN_QT_WINDOWS_PREFIX} has no licence files of Qt: run "
                        "scripts/build-qt-windows.sh again, which adds them")
endif()
string(REGEX REPLACE "^source " "" _qt_source "${_qt_source}")
set(_gcc_copyright /usr/share/doc/g++-mingw-w64-i686-posix/copyright)
set(_mingw_copyright /usr/share/doc/mingw-w64-i686-dev/copyright)
foreach(_file ${_gcc_copyright} ${_mingw_copyright})
    if(NOT EXISTS ${_file})
        message(FATAL_ERROR "no ${_file}: run scripts/install-deps.sh (as root)")
    endif()
endforeach()
set(_texts_dir ${PROJECT_BINARY_DIR}/windows-texts)
set(_texts ${_texts_dir}/LICENSE.txt ${_texts_dir}/README.txt ${_texts_dir}/THIRD-PARTY-NOTICES.txt)
set(_templates ${PROJECT_SOURCE_DIR}/packaging/windows)
add_custom_command(OUTPUT ${_texts}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_texts_dir}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT_DIR=${_texts_dir}
        -DPHOTOPLUGIN_VERSION=${PROJECT_VERSION}
        -DPHOTOPLUGIN_SETTING_KEY=${PHOTOPLUGIN_SETTING_KEY}
        -DPHOTOPLUGIN_QT_VERSION=${Qt5_VERSION} -DPHOTOPLUGIN_QT_SOURCE=${_qt_source}
        -DQT_LICENCES=${_qt_licences} -DGCC_COPYRIGHT=${_gcc_copyright}
        -DMINGW_COPYRIGHT=${_mingw_copyright} -P ${PROJECT_SOURCE_DIR}/cmake/windows-texts.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/windows-texts.cmake ${PROJECT_SOURCE_DIR}/LICENSE
        ${PROJECT_SOURCE_DIR}/debian/control
        ${_templates}/README.txt.in ${_templates}/THIRD-PARTY-NOTICES.txt.in
        ${_qt_licences}/copyright ${_qt_licences}/LICENSE.LGPL3 ${_qt_licences}/LICENSE.GPL3
        ${_gcc_copyright} ${_mingw_copyright}
    COMMENT "Texts of the Windows tree" VERBATIM)
add_custom_target(photoplugin_windows_texts ALL DEPENDS ${_texts})

# Everything the installed tree holds; a build of this target alone is enough to install it.
add_custom_target(photoplugin_windows_tree)
add_dependencies(photoplugin_windows_tree ${_shipped} photoplugin_qt_runtime
    photoplugin_windows_texts)

# The installed tree. The stand-in launcher has a folder of its own, so that nobody takes it for
# the suite's launcher. The public headers of the module's header set are laid out as the Debian
# package lays them out: <photoplugin/skin/NAME.h>.
install(TARGETS photoplugin EXPORT photopluginTargets
    RUNTIME DESTINATION .
    ARCHIVE DESTINATION lib
    FILE_SET HEADERS DESTINATION include
    INCLUDES DESTINATION include include/photoplugin)
install(TARGETS photoplugin-run photoplugin-tool RUNTIME DESTINATION .)
install(TARGETS vrnlaunch RUNTIME DESTINATION stand-in-launcher)
# The meta-type library, which the module loads from its own folder and never unloads.
install(TARGETS photoplugin_metatypes LIBRARY DESTINATION . RUNTIME DESTINATION .)
install(FILES ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/photoplugin-metatypes.dll.a DESTINATION lib)
install(FILES ${_qt_dlls} DESTINATION .)
install(FILES $<TARGET_FILE:Qt5::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES ${_texts} DESTINATION .)

# find_package(photoplugin): the imported target photoplugin::photoplugin (the DLL and its import
# library) with its Qt modules and the meta-type library among its runtime DLLs, and the Qt-free
# photoplugin::entrypoint.
include(CMakePackageConfigHelpers)
set(_cmake_dir lib/cmake/photoplugin)
install(EXPORT photopluginTargets NAMESPACE photoplugin:: DESTINATION ${_cmake_dir})
set(PHOTOPLUGIN_CONFIG_MODULE photoplugin.dll)
set(PHOTOPLUGIN_CONFIG_IMPLIB lib/photoplugin.dll.a)
set(PHOTOPLUGIN_CONFIG_INCLUDEDIR include)
set(PHOTOPLUGIN_CONFIG_METATYPES photoplugin-metatypes.dll)
set(PHOTOPLUGIN_CONFIG_METATYPES_IMPLIB lib/photoplugin-metatypes.dll.a)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/photopluginConfig.cmake.in
    ${PROJECT_BINARY_DIR}/photopluginConfig.cmake INSTALL_DESTINATION ${_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/photopluginConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/photopluginConfig.cmake
    ${PROJECT_BINARY_DIR}/photopluginConfigVersion.cmake DESTINATION ${_cmake_dir})

include(${PROJECT_SOURCE_DIR}/cmake/PhotopluginWindowsSigning.cmake)
