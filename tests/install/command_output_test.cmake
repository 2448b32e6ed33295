# Runs a command and checks both its exit status and its whole standard output, which a test
# property that matches the output cannot: CTest then ignores the status. Run with
# -DSTATUS=expected-status -DOUTPUT=expected-line (the output is that line and a line end; no
# output at all when OUTPUT is empty) -P this-script -- command arguments...; Windows programs
# end their lines with CR LF, which counts as LF here.
set(_command)
set(_after_separator FALSE)
math(EXPR _last "${CMAKE_ARGC} - 1")
foreach(_i RANGE ${_last})
    if(_after_separator)
        # An argument's own ";" must not split it.
        string(REPLACE ";" "\\;" _argument "${CMAKE_ARGV${_i}}")
        list(APPEND _command "${_argument}")
    elseif(CMAKE_ARGV${_i} STREQUAL "--")
        set(_after_separator TRUE)
    endif()
endforeach()
if(NOT _command)
    message(FATAL_ERROR "no command after --")
endif()
execute_process(COMMAND ${_command} OUTPUT_VARIABLE _out RESULT_VARIABLE _rc TIMEOUT 60)
string(REPLACE "\r\n" "\n" _out "${_out}")
set(_expected "")
if(NOT OUTPUT STREQUAL "")
    set(_expected "${OUTPUT}\n")
endif()
if(NOT _rc STREQUAL "${STATUS}" OR NOT _out STREQUAL _expected)
    list(JOIN _command " " _shown)
    message(FATAL_ERROR "${_shown} gave status ${_rc} and '${_out}', expected status "
                        "${STATUS} and '${_expected}'")
endif()
