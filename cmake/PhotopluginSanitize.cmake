if(PHOTOPLUGIN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(PHOTOPLUGIN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "PHOTOPLUGIN_FUZZ needs clang (CC=clang CXX=clang++)")
    endif()
    # Everything is built with coverage instrumentation; only the fuzz targets link the driver.
    # Any sanitizer report ends the run, so a fuzzer cannot go on past undefined behaviour.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
