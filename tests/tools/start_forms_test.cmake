# Starts photoplugin-run and photoplugin-tool in each way a user does and checks that each finds
# the same system directory: the dry run's working directory, and the version library that
# `version` and `config` load from there. The ways: by name from PATH, by a relative path, by
# the absolute path from another working directory, through a symbolic link by its path and by
# its name from PATH.
#
# Variables: BIN_DIR (the tools' folder), SYSTEM_DIR, VERSION_DLL (a file whose version
# resource says FileVersion 1.2.3.4), WORK (emptied first).

cmake_minimum_required(VERSION 3.24)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home/config ${WORK}/home/system-config ${WORK}/elsewhere
     ${WORK}/links ${WORK}/suite)
file(REAL_PATH ${WORK} WORK)
file(REAL_PATH ${SYSTEM_DIR} SYSTEM_DIR)
file(COPY_FILE ${VERSION_DLL} ${WORK}/suite/auth.dll)
foreach(_tool photoplugin-run photoplugin-tool)
    file(CREATE_LINK ${BIN_DIR}/${_tool} ${WORK}/links/${_tool} SYMBOLIC)
endforeach()
file(RELATIVE_PATH _relative_bin ${WORK}/elsewhere ${BIN_DIR})

set(_environment --unset=PHOTOPLUGIN_SYSTEM_DIR HOME=${WORK}/home
    XDG_CONFIG_HOME=${WORK}/home/config XDG_CONFIG_DIRS=${WORK}/home/system-config)
# form|PATH (empty: none)|how the tool is named
set(_forms
    "by name from PATH|${BIN_DIR}|TOOL"
    "by a relative path||${_relative_bin}/TOOL"
    "by the absolute path||${BIN_DIR}/TOOL"
    "through a link||${WORK}/links/TOOL"
    "through a link by name from PATH|${WORK}/links|TOOL")

# Runs the tool as the form says, from WORK/elsewhere; sets OUTPUT and STATUS.
function(run_as form tool)
    string(REPLACE "|" ";" _parts "${form}")
    list(GET _parts 1 _path)
    list(GET _parts 2 _program)
    string(REPLACE TOOL ${tool} _program "${_program}")
    set(_env ${_environment})
    if(_path)
        list(APPEND _env "PATH=${_path}:$ENV{PATH}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${_env} ${_program} ${ARGN}
                    WORKING_DIRECTORY ${WORK}/elsewhere RESULT_VARIABLE _status
                    OUTPUT_VARIABLE _output ERROR_VARIABLE _errors TIMEOUT 60)
    set(OUTPUT "${_output}${_errors}" PARENT_SCOPE)
    set(STATUS "${_status}" PARENT_SCOPE)
endfunction()

set(_failures "")
foreach(_form IN LISTS _forms)
    string(REGEX REPLACE "\\|.*" "" _name "${_form}")
    run_as("${_form}" photoplugin-run --dry-run /photo2pdf a.jpg)
    if(NOT OUTPUT MATCHES "\nworking directory: ([^\n]*)\n" OR
       NOT CMAKE_MATCH_1 STREQUAL SYSTEM_DIR)
        string(APPEND _failures "photoplugin-run ${_name}: the dry run gave:\n${OUTPUT}\n")
    endif()
    run_as("${_form}" photoplugin-tool version ${WORK}/suite/auth.dll FileVersion)
    if(NOT STATUS EQUAL 0 OR NOT OUTPUT STREQUAL "1.2.3.4\n")
        string(APPEND _failures
               "photoplugin-tool version ${_name}: status ${STATUS}, output '${OUTPUT}'\n")
    endif()
    run_as("${_form}" photoplugin-tool config ${WORK}/suite "StringFileInfo/040904B0\\FileVersion")
    if(NOT STATUS EQUAL 0 OR NOT OUTPUT STREQUAL "1.2.3.4\n")
        string(APPEND _failures
               "photoplugin-tool config ${_name}: status ${STATUS}, output '${OUTPUT}'\n")
    endif()
endforeach()
if(_failures)
    message(FATAL_ERROR "${_failures}")
endif()
file(REMOVE_RECURSE ${WORK})
