# photoplugin-tool protect and unprotect: a round trip under the build's key, a failure for a
# text that does not decode. Run with -DTOOL=path-of-photoplugin-tool.
set(_plain "Größe x/y")
execute_process(COMMAND ${TOOL} protect "${_plain}" OUTPUT_VARIABLE _form RESULT_VARIABLE _rc)
string(REGEX REPLACE "\r?\n$" "" _form "${_form}") # Windows programs end lines with CR LF
if(NOT _rc EQUAL 0 OR NOT _form MATCHES "^[A-Za-z0-9_-]+\\.*$")
    message(FATAL_ERROR "protect gave status ${_rc} and '${_form}'")
endif()
execute_process(COMMAND ${TOOL} unprotect "${_form}" OUTPUT_VARIABLE _back RESULT_VARIABLE _rc)
string(REPLACE "\r\n" "\n" _back "${_back}")
if(NOT _rc EQUAL 0 OR NOT _back STREQUAL "${_plain}\n")
    message(FATAL_ERROR "unprotect gave status ${_rc} and '${_back}'")
endif()
# A text that does not decode fails with a message; the empty text is the empty value.
foreach(_text "not protected" "AAAA")
    execute_process(COMMAND ${TOOL} unprotect "${_text}" OUTPUT_VARIABLE _out
                    ERROR_VARIABLE _err RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 1 OR NOT _out STREQUAL "" OR NOT _err MATCHES "does not decode")
        message(FATAL_ERROR "unprotect of '${_text}' gave status ${_rc}, '${_out}', '${_err}'")
    endif()
endforeach()
execute_process(COMMAND ${TOOL} unprotect "" OUTPUT_VARIABLE _empty RESULT_VARIABLE _rc)
string(REPLACE "\r\n" "\n" _empty "${_empty}")
if(NOT _rc EQUAL 0 OR NOT _empty STREQUAL "\n")
    message(FATAL_ERROR "unprotect of the empty text gave status ${_rc} and '${_empty}'")
endif()
