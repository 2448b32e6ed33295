# What the tools answer, a table of runs: --version, COMMAND --help, a file or folder that is not
# there, the clock mode's checks (dry run, failure line, verbose trace) and a run without the
# "InstallRoot" setting, whose trace lines show once. It runs without the capability to set the
# clock, so a clock request with good values is refused.
#
# Last, a tree whose system directory lacks the meta-type library: the loader says so in one
# line.
#
# Variables: BIN_DIR (the tools' folder), VERSION (the package version), MODULE (the module),
# MODULE_NAME (its SONAME), SYSTEM_DIR_NAME (the system directory's name in the library folder),
# WORK (emptied first).
cmake_minimum_required(VERSION 3.24)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home/config ${WORK}/home/system-config ${WORK}/folder)
file(REAL_PATH ${WORK} WORK)
file(TOUCH ${WORK}/file)
set(run ${BIN_DIR}/photoplugin-run)
set(tool ${BIN_DIR}/photoplugin-tool)
set(user_file ${WORK}/home/config/torvanel/Office.conf)
set(system_file ${WORK}/home/system-config/torvanel/Office.conf)

set(_failures "")
# expect(STATUS REGEX PROGRAM ARGUMENTS...): the program exits with STATUS and its standard
# output and error together match REGEX.
function(expect status regex)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PHOTOPLUGIN_SYSTEM_DIR
                    --unset=PHOTOPLUGIN_DEBUG_STDERR HOME=${WORK}/home
                    XDG_CONFIG_HOME=${WORK}/home/config XDG_CONFIG_DIRS=${WORK}/home/system-config
                    ${ARGN} RESULT_VARIABLE _status OUTPUT_VARIABLE _output
                    ERROR_VARIABLE _errors TIMEOUT 60)
    set(_all "${_output}${_errors}")
    if(NOT _status STREQUAL status OR NOT _all MATCHES "${regex}")
        string(JOIN " " _command ${ARGN})
        set(_failures "${_failures}${_command}\n  status ${_status} (not ${status}), output:\n"
                      "${_all}\n  not matching: ${regex}\n" PARENT_SCOPE)
    endif()
    set(OUTPUT "${_all}" PARENT_SCOPE)
endfunction()

string(REPLACE "." "\\." _version "${VERSION}")
foreach(_program photoplugin-run photoplugin-tool)
    expect(0 "^${_program} ${_version}\nconfiguration key: the [^\n]+\n$"
           ${BIN_DIR}/${_program} --version)
endforeach()
foreach(_command protect unprotect ntp version config locate)
    expect(0 "^usage: photoplugin-tool ${_command}[^\n]*\n  [^\n]+\n$" ${tool} ${_command} --help)
    expect(0 "^usage: photoplugin-tool ${_command}" ${tool} ${_command} -h)
endforeach()

expect(1 "^photoplugin-tool: version: ${WORK}/missing: no such file\n$"
       ${tool} version ${WORK}/missing FileVersion)
expect(1 "^photoplugin-tool: version: ${WORK}/folder: a folder, not a file\n$"
       ${tool} version ${WORK}/folder FileVersion)
expect(1 "^photoplugin-tool: config: ${WORK}/missing: no such folder\n$"
       ${tool} config ${WORK}/missing Support/Key)
expect(1 "^photoplugin-tool: config: ${WORK}/file: not a folder\n$"
       ${tool} config ${WORK}/file Support/Key)

# The clock mode: the dry run checks the values as the run does; the run says which value is
# wrong before the module ends it with -1, and -v shows the module's reason too.
expect(1 "\nwould fail: -localtime is missing \\(the run exits with status 255\\)\n$"
       ${run} --dry-run /syncsystemtime -internettime=5)
expect(1 "\nwould fail: -internettime=\"1x\" is not milliseconds since 1970"
       ${run} --dry-run /syncsystemtime -internettime=1x -localtime=5)
expect(0 "\nwould set: the clock, shifted by -2000 ms, if the process may set the system time\n$"
       ${run} --dry-run /syncsystemtime -internettime=1000 -localtime=3000)
expect(255 "^photoplugin-run: clock not set: -localtime is missing\n$"
       ${run} /syncsystemtime -internettime=5)
expect(255 "\nphotoplugin: clock not set: -internettime=\"1x\" is not milliseconds"
       ${run} -v /syncsystemtime -internettime=1x -localtime=5)
expect(1 "\nphotoplugin: clock not set: the system refused the change"
       ${run} -v /syncsystemtime -internettime=5 -localtime=5)
# A target before 1970 or past the system clock's limit is out of range: refused before any
# system call with status 1, which its dry run gives too.
foreach(_values "-internettime=253402300800000 -localtime=0"
                "-internettime=9223372036854775807 -localtime=0"
                "-internettime=0 -localtime=99999999999999")
    separate_arguments(_values)
    set(_out_of_range "clock not set: the target time -?[0-9]+ ms since 1970 is out of range")
    expect(1 "^photoplugin-run: ${_out_of_range} [^\n]+\n$" ${run} /syncsystemtime ${_values})
    expect(1 "\nphotoplugin: ${_out_of_range}" ${run} -v /syncsystemtime ${_values})
    expect(1 "\nwould fail: the target time -?[0-9]+ ms since 1970 is out of range [^\n]+ \\(the run exits with status 1\\)\n$"
           ${run} --dry-run /syncsystemtime ${_values})
endforeach()

# No setting: the key to write and the two files, no launcher; each trace line once.
set(_where "${user_file} \\(user\\) or ${system_file} \\(system\\)")
expect(1 "^photoplugin-run: nothing started: no \"InstallRoot\" setting: write the key 6\\.0/Common/InstallRoot in ${_where}\n$"
       ${run} /photo2pdf a.jpg)
expect(1 "\nwould fail: no \"InstallRoot\" setting: write the key 6\\.0/Common/InstallRoot in ${_where}\n$"
       ${run} --dry-run /photo2pdf a.jpg)
expect(1 "\nlauncher: \\(none\\)\n" ${run} --dry-run /photo2pdf a.jpg)
expect(1 "photoplugin: no InstallRoot" ${run} -v /photo2pdf a.jpg)
set(_seen "")
string(REPLACE "\n" ";" _lines "${OUTPUT}")
foreach(_line IN LISTS _lines)
    if(_line AND _line IN_LIST _seen)
        string(APPEND _failures "photoplugin-run -v printed twice: ${_line}\n")
    endif()
    list(APPEND _seen "${_line}")
endforeach()

# The loader and the module without the meta-type library beside the module: the hand-off
# still runs (here it lacks the setting), and the missing library is said once, in one line.
file(MAKE_DIRECTORY ${WORK}/tree/bin ${WORK}/tree/lib/${SYSTEM_DIR_NAME})
file(COPY ${run} DESTINATION ${WORK}/tree/bin)
file(COPY_FILE ${MODULE} ${WORK}/tree/lib/${MODULE_NAME})
set(_missing "${WORK}/tree/bin/\.\./lib/${SYSTEM_DIR_NAME}/photoplugin-metatypes\.so")
expect(1 "^photoplugin-run: the module's meta-type library ${_missing} is missing: the module loads, but its runner and the skin options' properties are missing
photoplugin-run: nothing started: "
       ${WORK}/tree/bin/photoplugin-run /photo2pdf a.jpg)

if(_failures)
    message(FATAL_ERROR "${_failures}")
endif()
file(REMOVE_RECURSE ${WORK})
