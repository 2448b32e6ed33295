# photoplugin-tool config DIR KEY over a configuration folder made here: a plain entry, a
# protected one (made with the tool's protect command), the version string of "auth.dll", an
# empty line for a key nothing answers, and oem.ini replaced by things that are no files. Run with
# -DTOOL=path-of-photoplugin-tool -DFOLDER=scratch-folder -DAUTH_DLL=a-version-fixture; TOOL may
# be a script that runs it.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}/cfgs")
file(COPY_FILE "${AUTH_DLL}" "${FOLDER}/auth.dll")

function(protect text output)
    execute_process(COMMAND ${TOOL} protect "${text}" OUTPUT_VARIABLE _form
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "protect failed with status ${_rc}")
    endif()
    set(${output} "${_form}" PARENT_SCOPE)
endfunction()
protect("JUXPDFStandalone" _name)
protect("Größe" _value)
file(WRITE "${FOLDER}/cfgs/oem.ini" "[Support]\nPlain=plain value\n")
file(WRITE "${FOLDER}/cfgs/product.dat" "[Support]\n${_name}=${_value}\n")

function(expect key expected)
    foreach(_dir "${FOLDER}" "${FOLDER}/")
        execute_process(COMMAND ${TOOL} config "${_dir}" "${key}" OUTPUT_VARIABLE _out
                        RESULT_VARIABLE _rc TIMEOUT 20)
        string(REPLACE "\r\n" "\n" _out "${_out}") # Windows programs end lines with CR LF
        if(NOT _rc EQUAL 0 OR NOT _out STREQUAL "${expected}\n")
            message(FATAL_ERROR "config ${_dir} ${key} gave status ${_rc} and '${_out}'")
        endif()
    endforeach()
endfunction()
expect("Support/Plain" "plain value")
expect("SUPPORT/plain" "plain value")
expect("Support/JUXPDFStandalone" "Größe")
expect("StringFileInfo/040904B0\\FileVersion" "1.2.3.4")
expect("Support/Missing" "")
expect("no slash" "")

# A FIFO, or a link to an endless device, in place of oem.ini reads as a missing file: the
# answers come from product.dat, and nothing waits or runs on.
file(REMOVE "${FOLDER}/cfgs/oem.ini")
execute_process(COMMAND mkfifo "${FOLDER}/cfgs/oem.ini" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "mkfifo failed with status ${_rc}")
endif()
expect("Support/JUXPDFStandalone" "Größe")
expect("Support/Plain" "")
file(REMOVE "${FOLDER}/cfgs/oem.ini")
file(CREATE_LINK /dev/zero "${FOLDER}/cfgs/oem.ini" SYMBOLIC)
expect("Support/JUXPDFStandalone" "Größe")

execute_process(COMMAND ${TOOL} config "${FOLDER}" RESULT_VARIABLE _rc ERROR_QUIET)
if(NOT _rc EQUAL 2)
    message(FATAL_ERROR "config without a key gave status ${_rc}")
endif()
file(REMOVE_RECURSE "${FOLDER}")
