# Configuring with the development key warns and says so to the package; another key does
# neither. Run with -DKEY_MODULE=path-of-PhotopluginConfigKey.cmake.
if(DEFINED CHECK_ONLY)
    include(${KEY_MODULE})
    photoplugin_check_config_key()
    get_property(_development GLOBAL PROPERTY PHOTOPLUGIN_DEVELOPMENT_KEY)
    message(STATUS "development key: ${_development}")
    return()
endif()

function(check_key expect_warning)
    execute_process(COMMAND ${CMAKE_COMMAND} -DCHECK_ONLY=1 -DKEY_MODULE=${KEY_MODULE} ${ARGN}
                            -P ${CMAKE_CURRENT_LIST_FILE}
                    OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
    string(FIND "${_err}" "is the documented development key" _warned)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "the key check failed for ${ARGN}: ${_err}")
    endif()
    if(expect_warning AND (_warned EQUAL -1 OR NOT _out MATCHES "development key: TRUE"))
        message(FATAL_ERROR "no warning for the development key (${ARGN}): ${_out}${_err}")
    endif()
    if(NOT expect_warning AND (NOT _warned EQUAL -1 OR NOT _out MATCHES "development key: FALSE"))
        message(FATAL_ERROR "a warning for another key (${ARGN}): ${_out}${_err}")
    endif()
endfunction()

check_key(TRUE)
check_key(TRUE "-DPHOTOPLUGIN_CONFIG_KEY=EBC1E6E58A3E6DE82D15FF1AA87A8E6428BC0018982ECE696C5383FF5A65FC85")
check_key(FALSE "-DPHOTOPLUGIN_CONFIG_KEY=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef")
