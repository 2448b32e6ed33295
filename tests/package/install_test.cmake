# The installed tree, moved to another prefix, as hosts and users meet it: installs the build into
# a staging prefix and moves the tree; checks that nothing in it names the staging prefix or the
# build, but for the pkg-config file, which names the prefix it was installed to; builds the host
# project in host/ against it with find_package and runs it, and a C host of EntryPoint alone
# against its Qt-free target; compiles a program that includes
# every installed header with nothing but the flags of pkg-config (its file told the new prefix);
# and has the moved tree's photoplugin-run, started by name from PATH, hand a request to the
# stand-in launcher installed with it.
#
# Variables: BUILD_DIR, SOURCE_DIR, WORK (emptied first), HOST_SOURCE, GENERATOR, MAKE_PROGRAM,
# CXX, CONFIG, READELF, PKG_CONFIG, LIBDIR, BINDIR, LIBEXECDIR, INCLUDEDIR, MANDIR.

# Runs a command; stops the test with its output unless it exits 0, else sets OUTPUT.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE _status OUTPUT_VARIABLE _output
                    ERROR_VARIABLE _errors)
    if(NOT _status EQUAL 0)
        string(JOIN " " _command ${ARGN})
        message(FATAL_ERROR "${_command}\nexited with ${_status}:\n${_output}${_errors}")
    endif()
    set(OUTPUT "${_output}" PARENT_SCOPE)
endfunction()

function(expect_match text pattern what)
    if(NOT text MATCHES "${pattern}")
        message(FATAL_ERROR "${what}: expected to match '${pattern}', got:\n${text}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
# Programs run with settings of their own, never the user's.
set(home ${WORK}/home)
file(MAKE_DIRECTORY ${home}/config ${home}/system-config ${WORK}/moved/opt)
# Resolved, as the module resolves the paths it reports.
file(REAL_PATH ${WORK} WORK)
set(stage ${WORK}/stage)
set(prefix ${WORK}/moved/opt/photoplugin)
set(isolated ${CMAKE_COMMAND} -E env --unset=PHOTOPLUGIN_SYSTEM_DIR HOME=${home}
    XDG_CONFIG_HOME=${home}/config XDG_CONFIG_DIRS=${home}/system-config)

# Install, stripped as the package is (debugging information names the sources), then move.
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage} --config ${CONFIG} --strip)
file(RENAME ${stage} ${prefix})

# The module with its SONAME, no search path in any binary, no build path in any file.
run(${READELF} -d ${prefix}/${LIBDIR}/libphotoplugin.so)
expect_match("${OUTPUT}" "Library soname: \\[libphotoplugin\\.so\\.[0-9]+\\]" "the module")
foreach(_binary ${LIBDIR}/libphotoplugin.so ${BINDIR}/photoplugin-run ${BINDIR}/photoplugin-tool
                ${LIBEXECDIR}/photoplugin/vrnlaunch)
    run(${READELF} -d ${prefix}/${_binary})
    if(OUTPUT MATCHES "R(UN)?PATH")
        message(FATAL_ERROR "${_binary} has a search path:\n${OUTPUT}")
    endif()
endforeach()
set(_pc_file ${prefix}/${LIBDIR}/pkgconfig/photoplugin.pc)
file(STRINGS ${_pc_file} _pc_prefix REGEX "^prefix=")
if(NOT _pc_prefix STREQUAL "prefix=${stage}")
    message(FATAL_ERROR "the pkg-config file names ${_pc_prefix}, not prefix=${stage}")
endif()
file(GLOB_RECURSE _files ${prefix}/*)
list(REMOVE_ITEM _files ${_pc_file})
foreach(_file IN LISTS _files)
    file(STRINGS ${_file} _strings)
    foreach(_path ${stage} ${BUILD_DIR} ${SOURCE_DIR})
        string(FIND "${_strings}" "${_path}" _at)
        if(NOT _at EQUAL -1)
            message(FATAL_ERROR "${_file} names ${_path}")
        endif()
    endforeach()
endforeach()
foreach(_page photoplugin-run photoplugin-tool)
    if(NOT EXISTS ${prefix}/${MANDIR}/man1/${_page}.1.gz)
        message(FATAL_ERROR "no manual page for ${_page}")
    endif()
    run(${prefix}/${BINDIR}/${_page} --help)
    expect_match("${OUTPUT}" "Exit status: 0 " "${_page} --help")
endforeach()

# A host with its own CMake project, built with this build's generator and compiler.
run(${CMAKE_COMMAND} -S ${HOST_SOURCE} -B ${WORK}/host -G ${GENERATOR}
    -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
file(STRINGS ${WORK}/host/CMakeCache.txt _found REGEX "^photoplugin_DIR:")
if(NOT _found STREQUAL "photoplugin_DIR:PATH=${prefix}/${LIBDIR}/cmake/photoplugin")
    message(FATAL_ERROR "the host found another package: ${_found}")
endif()
run(${CMAKE_COMMAND} --build ${WORK}/host --config Release)
file(GLOB_RECURSE _host ${WORK}/host/photoplugin-host)
run(${isolated} ${_host})
expect_match("${OUTPUT}" "^runner KPhotoPluginRunner, run\\(\"not-a-plugin\"\\) false\n" "host")
expect_match("${OUTPUT}" "\nKStyleOptionShadowBorder version 1 type 0xF01 colour #DEDEE0\n$"
             "host")

# A C host of EntryPoint alone, through the package's photoplugin::entrypoint: it brings no Qt
# target, and the host's call reaches the module (which, without a setting, starts nothing).
file(WRITE ${WORK}/entrypoint/CMakeLists.txt
     "cmake_minimum_required(VERSION 3.16)\nproject(entrypoint_host LANGUAGES C)\n"
     "find_package(photoplugin 1.0 REQUIRED COMPONENTS entrypoint)\n"
     "if(TARGET Qt5::Core OR TARGET photoplugin::photoplugin)\n"
     "    message(FATAL_ERROR \"the entry point brought the Qt targets\")\nendif()\n"
     "add_executable(entrypoint-host main.c)\n"
     "target_link_libraries(entrypoint-host PRIVATE photoplugin::entrypoint)\n")
file(WRITE ${WORK}/entrypoint/main.c
     "#include <photoplugin/photoplugin_entrypoint.h>\n#include <stdio.h>\n"
     "int main(void)\n{\n    printf(\"EntryPoint %d\\n\", "
     "EntryPoint(NULL, NULL, u\"/photo2pdf a.jpg\", 1));\n    return 0;\n}\n")
run(${CMAKE_COMMAND} -S ${WORK}/entrypoint -B ${WORK}/entrypoint/build -G ${GENERATOR}
    -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run(${CMAKE_COMMAND} --build ${WORK}/entrypoint/build --config Release)
file(GLOB_RECURSE _entrypoint_host ${WORK}/entrypoint/build/entrypoint-host)
run(${isolated} ${_entrypoint_host})
expect_match("${OUTPUT}" "^EntryPoint 0\n$" "the host of EntryPoint alone")

# pkg-config, once the moved file's prefix line names the new prefix (as the packaging page
# says): plain paths, and flags that compile and link every installed header, each finding its
# siblings in the one include folder given.
file(READ ${_pc_file} _pc)
string(REPLACE "prefix=${stage}\n" "prefix=${prefix}\n" _pc "${_pc}")
file(WRITE ${_pc_file} "${_pc}")
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
    ${PKG_CONFIG} --cflags --libs photoplugin)
separate_arguments(_flags UNIX_COMMAND "${OUTPUT}")
set(_own_flags)
foreach(_flag IN LISTS _flags)
    if(_flag MATCHES "^-[IL]${prefix}/" OR _flag STREQUAL "-fPIC")
        list(APPEND _own_flags "${_flag}")
    endif()
endforeach()
set(_expected -fPIC -I${prefix}/${INCLUDEDIR} -L${prefix}/${LIBDIR})
if(NOT _own_flags STREQUAL _expected)
    message(FATAL_ERROR "pkg-config gave ${OUTPUT}for the tree: '${_own_flags}', not '${_expected}'")
endif()
file(GLOB _headers RELATIVE ${prefix}/${INCLUDEDIR}/photoplugin
     ${prefix}/${INCLUDEDIR}/photoplugin/*.h ${prefix}/${INCLUDEDIR}/photoplugin/skin/*.h)
set(_program "")
foreach(_header IN LISTS _headers)
    string(APPEND _program "#include <photoplugin/${_header}>\n")
endforeach()
string(APPEND _program "#include <cstdio>\nint main()\n{\n"
       "    const skin::KStyleOptionShadowBorder option;\n"
       "    std::printf(\"%d 0x%X\\n\", option.version, option.type);\n}\n")
file(WRITE ${WORK}/pkgconfig-user.cpp "${_program}")
# The compiler's own defaults otherwise (position-independent executables on Debian).
run(${CXX} -std=c++17 ${WORK}/pkgconfig-user.cpp ${_flags} -o ${WORK}/pkgconfig-user)
run(${isolated} LD_LIBRARY_PATH=${prefix}/${LIBDIR} ${WORK}/pkgconfig-user)
expect_match("${OUTPUT}" "^1 0xF01\n$" "the pkg-config program")

# The moved tree's loader, started by name, finds its module, the module its system directory,
# and the installed stand-in launcher, copied into a suite installation, receives the request.
set(suite "${WORK}/Demo Suite")
file(MAKE_DIRECTORY "${suite}/office6" ${home}/config/torvanel)
file(COPY_FILE ${prefix}/${LIBEXECDIR}/photoplugin/vrnlaunch "${suite}/vrnlaunch.exe")
file(WRITE ${home}/config/torvanel/Office.conf
     "[6.0]\nCommon\\InstallRoot=\"${suite}/office6\"\n")
set(record ${WORK}/launcher-record.json)
run(${isolated} PHOTOPLUGIN_LAUNCHER_RECORD=${record} "PATH=${prefix}/${BINDIR}:$ENV{PATH}"
    photoplugin-run /photo2pdf "C:\\My Pictures\\a.jpg" -src=menu)
foreach(_ RANGE 100)
    if(EXISTS ${record})
        break()
    endif()
    execute_process(COMMAND sleep 0.1)
endforeach()
if(NOT EXISTS ${record})
    message(FATAL_ERROR "the stand-in launcher left no record")
endif()
file(READ ${record} _json)
string(JSON _directory GET "${_json}" workingDirectory)
string(JSON _application GET "${_json}" arguments 4)
if(NOT _directory STREQUAL "${prefix}/${LIBDIR}/photoplugin" OR
   NOT _application STREQUAL "/app_id=photo2pdf")
    message(FATAL_ERROR "the launcher received:\n${_json}")
endif()

file(REMOVE_RECURSE ${WORK})
