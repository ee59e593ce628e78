# Project-wide compile settings and helpers.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(VELMOOR_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wno-multichar
    -Wno-missing-field-initializers)
if(VELMOOR_WERROR)
    list(APPEND VELMOOR_WARNINGS -Werror)
endif()

# Applied to every target of the project, never to third-party code.
function(velmoor_target_defaults target)
    target_compile_options(${target} PRIVATE ${VELMOOR_WARNINGS})
endfunction()

if(VELMOOR_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(VELMOOR_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VELMOOR_FUZZ needs clang (CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
