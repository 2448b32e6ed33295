# The key of the protected configuration entries, a setting of the build. The build never writes
# the key itself anywhere but the cache: the sources get a masked form of it.
set(PHOTOPLUGIN_CONFIG_KEY "ebc1e6e58a3e6de82d15ff1aa87a8e6428bc0018982ece696c5383ff5a65fc85"
    CACHE STRING "AES-256 key of the protected configuration entries: 64 hexadecimal digits (the default is a development key)")

# photoplugin_config_key_source(OUTPUT): checks the key and writes the source file OUTPUT that
# defines its masked form, 32 stored bytes and a starting value; byte i of the key is stored
# byte i XOR ((start + i) modulo 256).
function(photoplugin_config_key_source output)
    string(LENGTH "${PHOTOPLUGIN_CONFIG_KEY}" _length)
    if(NOT _length EQUAL 64 OR NOT PHOTOPLUGIN_CONFIG_KEY MATCHES "^[0-9A-Fa-f]+$")
        message(FATAL_ERROR "PHOTOPLUGIN_CONFIG_KEY must be 64 hexadecimal digits (32 bytes)")
    endif()
    string(TOLOWER "${PHOTOPLUGIN_CONFIG_KEY}" _key)

    # The starting value comes from a digest of the key, so it follows the key deterministically
    # without being one of its bytes.
    string(SHA256 _digest "photoplugin configuration key mask ${_key}")
    string(SUBSTRING "${_digest}" 0 2 _start_hex)
    math(EXPR _start "0x${_start_hex}")

    set(_stored)
    foreach(_i RANGE 31)
        math(EXPR _offset "${_i} * 2")
        string(SUBSTRING "${_key}" ${_offset} 2 _byte)
        math(EXPR _masked "0x${_byte} ^ ((${_start} + ${_i}) % 256)" OUTPUT_FORMAT HEXADECIMAL)
        list(APPEND _stored ${_masked})
    endforeach()
    list(JOIN _stored ", " PHOTOPLUGIN_CONFIG_KEY_STORED)
    set(PHOTOPLUGIN_CONFIG_KEY_START ${_start})
    configure_file(${PROJECT_SOURCE_DIR}/photoplugin/install/configkeymask.cpp.in ${output} @ONLY)
endfunction()
