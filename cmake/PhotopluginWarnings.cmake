# Warnings for our own targets; third-party code (GoogleTest built from source) is left alone.
function(photoplugin_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
