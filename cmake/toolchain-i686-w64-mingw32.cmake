# 32-bit Windows with mingw-w64's posix thread model; libgcc, libstdc++ and winpthread are linked
# statically, so the programs and the module need no runtime DLL beside them (Qt's DLLs are built
# the same way). The tests run under wine (cmake/wine-run.sh) in a prefix of the build tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh
    ${CMAKE_BINARY_DIR}/wineprefix)

# Qt for Windows from scripts/build-qt-windows.sh: its libraries are found through its prefix,
# its moc and rcc are the prefix's own host programs.
if(NOT PHOTOPLUGIN_QT_WINDOWS_PREFIX)
    if(DEFINED ENV{PHOTOPLUGIN_QT_WINDOWS_PREFIX})
        set(PHOTOPLUGIN_QT_WINDOWS_PREFIX $ENV{PHOTOPLUGIN_QT_WINDOWS_PREFIX})
    else()
        set(PHOTOPLUGIN_QT_WINDOWS_PREFIX /opt/photoplugin/qt-5.15.8-i686-w64-mingw32)
    endif()
endif()
set(PHOTOPLUGIN_QT_WINDOWS_PREFIX ${PHOTOPLUGIN_QT_WINDOWS_PREFIX} CACHE PATH
    "Prefix of Qt for 32-bit Windows")
list(APPEND CMAKE_FIND_ROOT_PATH ${PHOTOPLUGIN_QT_WINDOWS_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${PHOTOPLUGIN_QT_WINDOWS_PREFIX})
