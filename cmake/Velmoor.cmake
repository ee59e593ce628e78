# Project-wide compile settings and helpers.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(VELMOOR_WARNINGS -Wall -Wextra -Wpedantic -Wno-multichar -Wno-missing-field-initializers)
# clang (the fuzz build) spells the local-shadowing warning differently.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND VELMOOR_WARNINGS -Wshadow=local)
else()
    list(APPEND VELMOOR_WARNINGS -Wshadow-uncaptured-local)
endif()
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

# Attaches a resource definition (see tools/rescomp/Definition.h) to an executable target: the
# resources are compiled during the build and linked into a section of the executable.
#   velmoor_add_resources(Tintbar Tintbar.rdef)
function(velmoor_add_resources target definition)
    get_filename_component(definition ${definition} ABSOLUTE)
    set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
    add_custom_command(
        OUTPUT ${base}.rsrc ${base}.c
        COMMAND rescomp ${definition} --output ${base}.rsrc --source ${base}.c
            --depfile ${base}.d
        DEPENDS rescomp ${definition}
        DEPFILE ${base}.d
        COMMENT "Compiling the resources of ${target}"
        VERBATIM)
    # The C file only names the compiled resources; rebuild it whenever they change.
    set_source_files_properties(${base}.c PROPERTIES OBJECT_DEPENDS ${base}.rsrc)
    target_sources(${target} PRIVATE ${base}.c)
endfunction()
