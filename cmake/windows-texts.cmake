# Writes the texts of the Windows tree with Windows line ends (CR LF): LICENSE.txt, README.txt
# and THIRD-PARTY-NOTICES.txt, the last with the licence texts of what the tree bundles.
#   cmake -DSOURCE_DIR=DIR -DOUTPUT_DIR=DIR -DPHOTOPLUGIN_VERSION=V -DPHOTOPLUGIN_SETTING_KEY=KEY
#         -DPHOTOPLUGIN_QT_VERSION=V -DPHOTOPLUGIN_QT_SOURCE=TEXT -DQT_LICENCES=DIR
#         -DGCC_COPYRIGHT=FILE -DMINGW_COPYRIGHT=FILE -P windows-texts.cmake

# Reads a file's text with its line ends as LF only.
function(read_text file out)
    file(READ ${file} _text)
    string(REPLACE "\r\n" "\n" _text "${_text}")
    set(${out} "${_text}" PARENT_SCOPE)
endfunction()

function(write_crlf file text)
    string(REPLACE "\n" "\r\n" _text "${text}")
    file(WRITE ${file} "${_text}")
endfunction()

read_text(${SOURCE_DIR}/LICENSE _licence)
write_crlf(${OUTPUT_DIR}/LICENSE.txt "${_licence}")

# Where photoplugin's source is had: the address the source package names (debian/control).
file(STRINGS ${SOURCE_DIR}/debian/control PHOTOPLUGIN_HOMEPAGE REGEX "^Homepage: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Homepage: *" "" PHOTOPLUGIN_HOMEPAGE "${PHOTOPLUGIN_HOMEPAGE}")
# Qt's source package as apt and Debian's snapshot archive name that one version of it.
string(REPLACE " " "=" PHOTOPLUGIN_QT_SOURCE_APT "${PHOTOPLUGIN_QT_SOURCE}")
string(REPLACE " " "/" PHOTOPLUGIN_QT_SOURCE_SNAPSHOT "${PHOTOPLUGIN_QT_SOURCE}")
set(PHOTOPLUGIN_QT_SOURCE_SNAPSHOT
    "https://snapshot.debian.org/package/${PHOTOPLUGIN_QT_SOURCE_SNAPSHOT}/")

set(_templates ${SOURCE_DIR}/packaging/windows)
read_text(${_templates}/README.txt.in _readme)
string(CONFIGURE "${_readme}" _readme @ONLY)
write_crlf(${OUTPUT_DIR}/README.txt "${_readme}")

# The texts go in as they are: @ONLY replaces the template's own names only.
read_text(${QT_LICENCES}/copyright PHOTOPLUGIN_NOTICE_QT_COPYRIGHT)
read_text(${QT_LICENCES}/LICENSE.LGPL3 PHOTOPLUGIN_NOTICE_LGPL3)
read_text(${QT_LICENCES}/LICENSE.GPL3 PHOTOPLUGIN_NOTICE_GPL3)
read_text(${GCC_COPYRIGHT} PHOTOPLUGIN_NOTICE_GCC_COPYRIGHT)
read_text(${MINGW_COPYRIGHT} PHOTOPLUGIN_NOTICE_MINGW_COPYRIGHT)
read_text(${_templates}/THIRD-PARTY-NOTICES.txt.in _notices)
string(CONFIGURE "${_notices}" _notices @ONLY)
write_crlf(${OUTPUT_DIR}/THIRD-PARTY-NOTICES.txt "${_notices}")
