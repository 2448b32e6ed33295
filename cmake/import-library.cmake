# Makes a Windows module's import library from the export list ld wrote for it (--output-def),
# with dlltool: a stdcall export that the definition file renames to an undecorated name
# ("EntryPoint = EntryPoint@16") keeps the decoration in the library's symbols
# (_EntryPoint@16, _imp__EntryPoint@16), which is what a host's stdcall declaration refers to,
# while the host imports the undecorated name. ld's own import library has the undecorated
# symbols only.
#   cmake -DEXPORTS=FILE -DDLLTOOL=PROGRAM -DDLL_NAME=NAME -DOUTPUT=LIBRARY -P import-library.cmake
file(STRINGS ${EXPORTS} _lines)
set(_definition "")
foreach(_line IN LISTS _lines)
    # ld adds each export's ordinal and the image base; the library needs neither.
    string(REGEX REPLACE " @[0-9]+( |$)" "\\1" _line "${_line}")
    string(REGEX REPLACE " BASE=0x[0-9a-fA-F]+" "" _line "${_line}")
    string(REGEX REPLACE "^( +)([A-Za-z_][A-Za-z0-9_]*) = [A-Za-z_][A-Za-z0-9_]*(@[0-9]+)"
        "\\1\\2\\3" _line "${_line}")
    string(APPEND _definition "${_line}\n")
endforeach()
get_filename_component(_directory ${OUTPUT} DIRECTORY)
get_filename_component(_name ${OUTPUT} NAME)
set(_input ${_directory}/${_name}.def)
file(WRITE ${_input} "${_definition}")
# The library's member names follow its file name: run in its folder with the bare name, so they
# are the same in every build folder.
execute_process(COMMAND ${DLLTOOL} --kill-at --input-def ${_name}.def --dllname ${DLL_NAME}
        --output-lib ${_name}
    WORKING_DIRECTORY ${_directory} RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
    message(FATAL_ERROR "dlltool could not make ${OUTPUT}")
endif()
