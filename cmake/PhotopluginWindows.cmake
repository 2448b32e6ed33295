# The Windows tree: the module, the tools and the stand-in launcher in one folder with the Qt DLLs
# and platform plug-ins they load, in the build tree (build-windows/bin, where the tests run them
# under wine) and installed alike; and a ZIP of it (cpack -G ZIP), to be dropped beside a host.
set(PHOTOPLUGIN_QT_RUNTIME_MODULES Core Gui Widgets Network)
# windows: the plug-in of real hosts; offscreen: the one the tests run without a display.
set(PHOTOPLUGIN_QT_PLATFORM_PLUGINS QWindowsIntegrationPlugin QOffscreenIntegrationPlugin)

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

install(TARGETS photoplugin photoplugin-run photoplugin-tool vrnlaunch
    RUNTIME DESTINATION .
    ARCHIVE DESTINATION lib)
# The meta-type library, which the module loads from its own folder and never unloads.
install(TARGETS photoplugin_metatypes LIBRARY DESTINATION .)
install(FILES ${_qt_dlls} DESTINATION .)
install(FILES $<TARGET_FILE:Qt5::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES ${PROJECT_SOURCE_DIR}/photoplugin/photoplugin_export.h DESTINATION include)
list(TRANSFORM PHOTOPLUGIN_SKIN_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/photoplugin/skin/
    OUTPUT_VARIABLE _skin_headers)
install(FILES ${_skin_headers} DESTINATION include/skin)
install(FILES ${PROJECT_SOURCE_DIR}/docs/windows-build.md DESTINATION .)

set(CPACK_PACKAGE_NAME photoplugin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win32)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
