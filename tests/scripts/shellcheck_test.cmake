# Runs shellcheck over every shell script of the tree: the scripts (*.sh) below the tree's own
# folders, and CI's entry point.
#   cmake -DSHELLCHECK=PROGRAM -DSOURCE_DIR=TREE -P shellcheck_test.cmake
if(NOT SHELLCHECK OR NOT EXISTS "${SHELLCHECK}")
    message("shellcheck: skipped, not installed (scripts/install-deps.sh installs it)")
    return()
endif()
set(_scripts "${SOURCE_DIR}/.ci/run")
foreach(_folder bench cmake fuzz packaging photoplugin scripts tests tools)
    file(GLOB_RECURSE _found LIST_DIRECTORIES false "${SOURCE_DIR}/${_folder}/*.sh")
    list(APPEND _scripts ${_found})
endforeach()
list(SORT _scripts)
execute_process(COMMAND "${SHELLCHECK}" ${_scripts} RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
    message(FATAL_ERROR "shellcheck found problems (status ${_status})")
endif()
list(LENGTH _scripts _count)
message("shellcheck: ${_count} scripts clean")
