# The key of the protected configuration entries, a setting of the build. The build never writes
# the key itself anywhere but the cache: the sources get a masked form of it.
# The documented development key: for local builds and tests only.
set(PHOTOPLUGIN_DEVELOPMENT_CONFIG_KEY
    "ebc1e6e58a3e6de82d15ff1aa87a8e6428bc0018982ece696c5383ff5a65fc85")
set(PHOTOPLUGIN_CONFIG_KEY "${PHOTOPLUGIN_DEVELOPMENT_CONFIG_KEY}"
    CACHE STRING "AES-256 key of the protected configuration entries: 64 hexadecimal digits (the default is a development key)")

# photoplugin_check_config_key(): stops unless the key is 64 hexadecimal digits. With the
# development key it warns, and the global property PHOTOPLUGIN_DEVELOPMENT_KEY becomes true
# (false with any other key), so the package can say so.
function(photoplugin_check_config_key)
    string(LENGTH "${PHOTOPLUGIN_CONFIG_KEY}" _length)
    if(NOT _length EQUAL 64 OR NOT PHOTOPLUGIN_CONFIG_KEY MATCHES "^[0-9A-Fa-f]+$")
        message(FATAL_ERROR "PHOTOPLUGIN_CONFIG_KEY must be 64 hexadecimal digits (32 bytes)")
    endif()
    string(TOLOWER "${PHOTOPLUGIN_CONFIG_KEY}" _key)
    if(_key STREQUAL PHOTOPLUGIN_DEVELOPMENT_CONFIG_KEY)
        message(WARNING "PHOTOPLUGIN_CONFIG_KEY is the documented development key: this build "
            "does not read the protected entries of the suite's configuration files. For a build "
            "to ship, set -DPHOTOPLUGIN_CONFIG_KEY=<64 hexadecimal digits> to the suite's key.")
        set_property(GLOBAL PROPERTY PHOTOPLUGIN_DEVELOPMENT_KEY TRUE)
    else()
        set_property(GLOBAL PROPERTY PHOTOPLUGIN_DEVELOPMENT_KEY FALSE)
    endif()
endfunction()

# photoplugin_config_key_source(OUTPUT): checks the key and writes the source file OUTPUT that
# defines its masked form, 32 stored bytes and a starting value; byte i of the key is stored
# byte i XOR ((start + i) modulo 256).
function(photoplugin_config_key_source output)
    photoplugin_check_config_key()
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
