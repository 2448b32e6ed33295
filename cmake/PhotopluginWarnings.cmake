# Warnings for our own targets; third-party code (GoogleTest built from source) is left alone.
# The test command's builds make them errors (-DCMAKE_COMPILE_WARNING_AS_ERROR=ON).
function(photoplugin_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion
                                             $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>)
endfunction()
