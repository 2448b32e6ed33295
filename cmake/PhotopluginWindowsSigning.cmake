# Authenticode signatures on the project's binaries of the installed Windows tree, made with
# osslsigncode once the install has stripped them, with the certificate and its private key
# (PEM or DER files) that the builder names in two settings,
#   -DPHOTOPLUGIN_SIGN_CERTIFICATE=FILE -DPHOTOPLUGIN_SIGN_KEY=FILE
# or, when they are empty, in the environment variables of the same names when the tree is
# installed. Without either the tree is not signed. The signing time is SOURCE_DATE_EPOCH when
# that is set (scripts/package-windows.sh sets it to the commit's time), so that the signed
# files are the same from every build; the signature has no timestamp of a time-stamping
# authority (see docs/windows-build.md for a release).
set(PHOTOPLUGIN_SIGN_CERTIFICATE "" CACHE FILEPATH
    "Certificate that signs the Windows binaries (else the environment variable of this name)")
set(PHOTOPLUGIN_SIGN_KEY "" CACHE FILEPATH
    "Private key of that certificate (else the environment variable of this name)")
find_program(PHOTOPLUGIN_OSSLSIGNCODE osslsigncode)
if((PHOTOPLUGIN_SIGN_CERTIFICATE OR PHOTOPLUGIN_SIGN_KEY) AND NOT PHOTOPLUGIN_OSSLSIGNCODE)
    message(FATAL_ERROR "signing needs osslsigncode: run scripts/install-deps.sh (as root)")
endif()

# The signed files, relative to the installed tree.
set(_signed $<TARGET_FILE_NAME:photoplugin> $<TARGET_FILE_NAME:photoplugin_metatypes>
    $<TARGET_FILE_NAME:photoplugin-run>
    $<TARGET_FILE_NAME:photoplugin-tool> stand-in-launcher/$<TARGET_FILE_NAME:vrnlaunch>)
install(CODE "
set(_sign_files \"${_signed}\")
set(_sign_certificate \"${PHOTOPLUGIN_SIGN_CERTIFICATE}\")
set(_sign_key \"${PHOTOPLUGIN_SIGN_KEY}\")
set(_sign_tool \"${PHOTOPLUGIN_OSSLSIGNCODE}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/authenticode-sign.cmake\")
")
