# What the Debian package build (debian/rules) takes from the build besides the installed tree:
# the substitution variables of the packages' control fields. A build with the development key
# says so in the library's description.
get_property(_development_key GLOBAL PROPERTY PHOTOPLUGIN_DEVELOPMENT_KEY)
set(_note)
if(_development_key)
    string(CONCAT _note "\${Newline}\${Newline}"
        "This build carries the development key of the protected configuration\${Newline}"
        "entries, not the suite's: it reads no protected entry of a real installation.")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/photoplugin.substvars
    "photoplugin:Key-Note=${_note}\n")
