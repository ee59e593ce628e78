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

# Debug sections are written compressed: every test program carries the whole platform, and
# uncompressed the release and sanitizer builds together took 3.5 GB of disk.
add_compile_options(-gz)
add_link_options(-gz)

# The display libraries belong to platform/x11 and the drawing libraries to the drawing code
# (platform/interface/drawing). Their headers lie on the compiler's own search path, so for every
# other target of the product a stand-in of each header, found first, stops the build and says
# why. Tests are free to use them (they drive the X server themselves).
set(VELMOOR_FORBIDDEN_ROOT ${CMAKE_BINARY_DIR}/forbidden)
find_path(VELMOOR_XCB_ROOT xcb/xcb.h)
find_path(VELMOOR_XKBCOMMON_ROOT xkbcommon/xkbcommon.h)
find_path(VELMOOR_CAIRO_ROOT cairo/cairo.h)
find_path(VELMOOR_FONTCONFIG_ROOT fontconfig/fontconfig.h)
find_path(VELMOOR_HARFBUZZ_ROOT harfbuzz/hb.h)
find_path(VELMOOR_FRIBIDI_ROOT fribidi/fribidi.h)

# Writes stand-ins for the headers of each folder, as <folder/name.h> and with FLAT also as
# <name.h> (cairo's, HarfBuzz's and FriBidi's own spelling).
function(_velmoor_forbid_headers group reason)
    cmake_parse_arguments(F "" "" "FOLDERS;FLAT;FILES" ${ARGN})
    set(content "#error \"${reason}\"\n")
    foreach(folder ${F_FOLDERS} ${F_FLAT})
        get_filename_component(name ${folder} NAME)
        file(GLOB headers ${folder}/*.h)
        foreach(header ${headers})
            get_filename_component(file ${header} NAME)
            file(CONFIGURE OUTPUT ${VELMOOR_FORBIDDEN_ROOT}/${group}/${name}/${file}
                CONTENT "${content}")
            if(folder IN_LIST F_FLAT)
                file(CONFIGURE OUTPUT ${VELMOOR_FORBIDDEN_ROOT}/${group}/${file} CONTENT "${content}")
            endif()
        endforeach()
    endforeach()
    foreach(file ${F_FILES})
        file(CONFIGURE OUTPUT ${VELMOOR_FORBIDDEN_ROOT}/${group}/${file} CONTENT "${content}")
    endforeach()
endfunction()

_velmoor_forbid_headers(display
    "only platform/x11 includes xcb and xkbcommon: reach the display through interface/Backend.h"
    FOLDERS ${VELMOOR_XCB_ROOT}/xcb ${VELMOOR_XKBCOMMON_ROOT}/xkbcommon)
_velmoor_forbid_headers(drawing
    "only the drawing code (platform/interface/drawing) includes cairo, fontconfig, FreeType, HarfBuzz and FriBidi"
    FOLDERS ${VELMOOR_FONTCONFIG_ROOT}/fontconfig
    FLAT ${VELMOOR_CAIRO_ROOT}/cairo ${VELMOOR_HARFBUZZ_ROOT}/harfbuzz ${VELMOOR_FRIBIDI_ROOT}/fribidi
    FILES ft2build.h)

# Applied to every target of the project, never to third-party code. SEES names the library
# groups (display, drawing) a target may include.
#   velmoor_target_defaults(velmoor_x11 SEES display)
function(velmoor_target_defaults target)
    cmake_parse_arguments(D "" "" "SEES" ${ARGN})
    target_compile_options(${target} PRIVATE ${VELMOOR_WARNINGS})
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/tests/" in_tests)
    if(in_tests EQUAL 0)
        return()
    endif()
    foreach(group display drawing)
        if(NOT group IN_LIST D_SEES)
            target_include_directories(${target} BEFORE PRIVATE ${VELMOOR_FORBIDDEN_ROOT}/${group})
        endif()
    endforeach()
endfunction()

# How the shared library is built so that a program starts quickly: it exports only its public
# API (hidden visibility, the public headers mark what is exported with VELMOOR_EXPORT); calls
# and vtable entries inside the library bind to the library itself at link time instead of
# through the dynamic loader's symbol lookup (functions only: a program reads be_app from its
# own copy relocation, which the library must write, so plain -Bsymbolic breaks it); sections
# and libraries nothing uses are left out. Binding stays lazy: -z now, resolving the calls out
# of the library at load, made a picker's exec to main about 4 % slower. The library stays
# shared and the C++ runtime with it. Either list given empty on the command line
# (-DVELMOOR_LIBRARY_LINK_OPTIONS=) builds without, to measure against.
#
# With VELMOOR_SHARED_INTERNALS the library exports its insides as well and the tests and tools
# link it in place of the whole archive: a build for the sanitizers only, where a copy of the
# instrumented platform in each of some thirty programs took 1.5 GB of disk.
option(VELMOOR_SHARED_INTERNALS "Tests link the shared library, which exports everything" OFF)
if(NOT DEFINED VELMOOR_LIBRARY_COMPILE_OPTIONS)
    set(VELMOOR_LIBRARY_COMPILE_OPTIONS -fno-semantic-interposition -ffunction-sections
        -fdata-sections)
    if(NOT VELMOOR_SHARED_INTERNALS)
        list(PREPEND VELMOOR_LIBRARY_COMPILE_OPTIONS -fvisibility=hidden
            -fvisibility-inlines-hidden)
    endif()
endif()
if(NOT DEFINED VELMOOR_LIBRARY_LINK_OPTIONS)
    set(VELMOOR_LIBRARY_LINK_OPTIONS -Wl,-Bsymbolic-functions -Wl,--gc-sections -Wl,--as-needed
        -Wl,-O1)
endif()

if(VELMOOR_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Not together with VELMOOR_SANITIZE: the thread sanitizer excludes the address sanitizer.
if(VELMOOR_TSAN)
    if(VELMOOR_SANITIZE)
        message(FATAL_ERROR "VELMOOR_TSAN and VELMOOR_SANITIZE exclude each other")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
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

# Installation. Programs find the platform library through an RPATH relative to their own
# folder, so a staged or moved installation runs as it is. The picker programs go into the
# add-ons folder "Color Pickers", where clients look for them; the other programs into bin.
# velmoor_install_finish (called once, after every program) fills the installation's MIME
# database with their registrations and the picker type, and writes the launcher entries.
#
#   velmoor_add_program(Shapeshow [COMMENT "text for the launcher entry"])
#   velmoor_add_picker_program(Tintbar [COMMENT "..."])
#   velmoor_add_picker(Tintbar VIEWS a.cpp... COMMENT "...")
#   velmoor_install_pkgconfig(NAME velmoor DESCRIPTION "..." LIBS -lvelmoor [REQUIRES ...])
set(VELMOOR_PICKER_DESTINATION "lib/velmoor/add-ons/Color Pickers")
set(VELMOOR_PICKER_TYPE "application/x-vnd.Velmoor-ColorPicker")
set(VELMOOR_PREFERRED_PICKER "application/x-vnd.Velmoor-Tintbar")

# The path from an installed folder to another, both relative to the prefix.
function(_velmoor_relative_install_path from to result)
    set(root "/velmoor-install-root")
    if(IS_ABSOLUTE "${to}")
        set(${result} "${to}" PARENT_SCOPE)
        return()
    endif()
    file(RELATIVE_PATH path "${root}/${from}" "${root}/${to}")
    if(path STREQUAL "")
        set(path ".")
    endif()
    set(${result} "${path}" PARENT_SCOPE)
endfunction()

# Installs a program into destination; its launcher comment is the COMMENT given, or else
# default_comment.
function(_velmoor_install_program target destination default_comment)
    cmake_parse_arguments(P "" "COMMENT" "" ${ARGN})
    set(comment "${default_comment}")
    if(P_COMMENT)
        set(comment "${P_COMMENT}")
    endif()
    _velmoor_relative_install_path("${destination}" "${CMAKE_INSTALL_LIBDIR}" to_lib)
    if(IS_ABSOLUTE "${to_lib}")
        set(rpath "${to_lib}")
    else()
        set(rpath "$ORIGIN/${to_lib}")
    endif()
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${rpath}")
    install(TARGETS ${target} RUNTIME DESTINATION "${destination}")
    set_property(GLOBAL APPEND PROPERTY VELMOOR_INSTALLED_PROGRAMS ${target})
    set_target_properties(${target} PROPERTIES
        VELMOOR_INSTALL_PATH "${destination}/$<TARGET_FILE_NAME:${target}>"
        VELMOOR_LAUNCHER_COMMENT "${comment}")
endfunction()

function(velmoor_add_program target)
    _velmoor_install_program(${target} "${CMAKE_INSTALL_BINDIR}"
        "A program of the Velmoor color pickers" ${ARGN})
endfunction()

# A picker in a folder of its own: the library of its views (lower-case name + "_views", which
# the tests link too), and the program from main.cpp with the resources of
# <name>.rdef.in (which names the picker icon as @PICKER_ICON_FILE@), installed as a picker.
function(velmoor_add_picker target)
    cmake_parse_arguments(P "" "COMMENT" "VIEWS" ${ARGN})
    string(TOLOWER ${target} name)
    add_library(${name}_views STATIC ${P_VIEWS})
    velmoor_target_defaults(${name}_views)
    target_include_directories(${name}_views PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name}_views PUBLIC pickerframework)

    add_executable(${target} main.cpp)
    velmoor_target_defaults(${target})
    target_link_libraries(${target} PRIVATE ${name}_views)
    get_target_property(PICKER_ICON_FILE picker_icon ICON_FILE)
    configure_file(${name}.rdef.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.rdef @ONLY)
    velmoor_add_resources(${target} ${CMAKE_CURRENT_BINARY_DIR}/${name}.rdef)
    add_dependencies(${target} picker_icon)
    velmoor_add_picker_program(${target} COMMENT "${P_COMMENT}")
endfunction()

function(velmoor_add_picker_program target)
    _velmoor_install_program(${target} "${VELMOOR_PICKER_DESTINATION}"
        "Pick a color from a palette or anywhere on the screen" ${ARGN})
    set_property(GLOBAL APPEND PROPERTY VELMOOR_PICKER_PROGRAMS ${target})
endfunction()

# A pkg-config file whose prefix is found from where the file lies (${pcfiledir}), so that a
# moved installation's file still points into it.
function(velmoor_install_pkgconfig)
    cmake_parse_arguments(P "" "NAME;DESCRIPTION;LIBS;REQUIRES" "" ${ARGN})
    set(pcdir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
    _velmoor_relative_install_path("${pcdir}" "." to_prefix)
    string(REGEX REPLACE "/$" "" to_prefix "${to_prefix}")
    if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
        set(prefix "${CMAKE_INSTALL_PREFIX}")
    else()
        set(prefix "\${pcfiledir}/${to_prefix}")
    endif()
    set(content "prefix=${prefix}\n")
    string(APPEND content "libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}\n")
    string(APPEND content "includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}\n\n")
    string(APPEND content "Name: ${P_NAME}\n")
    string(APPEND content "Description: ${P_DESCRIPTION}\n")
    string(APPEND content "Version: ${PROJECT_VERSION}\n")
    if(P_REQUIRES)
        string(APPEND content "Requires: ${P_REQUIRES}\n")
    endif()
    string(APPEND content "Cflags: -I\${includedir}/velmoor\n")
    string(APPEND content "Libs: -L\${libdir} ${P_LIBS}\n")
    set(file ${CMAKE_BINARY_DIR}/pkgconfig/${P_NAME}.pc)
    file(WRITE ${file} "${content}")
    install(FILES ${file} DESTINATION "${pcdir}")
endfunction()

# Called once at the end of the top folder, after every program is known.
function(velmoor_install_finish)
    get_property(programs GLOBAL PROPERTY VELMOOR_INSTALLED_PROGRAMS)
    set(paths)
    set(names)
    set(comments)
    foreach(program ${programs})
        get_target_property(path ${program} VELMOOR_INSTALL_PATH)
        get_target_property(comment ${program} VELMOOR_LAUNCHER_COMMENT)
        list(APPEND paths "${path}")
        list(APPEND names "${program}")
        list(APPEND comments "${comment}")
    endforeach()

    get_target_property(launcher_sizes picker_icon_pngs LAUNCHER_SIZES)
    get_target_property(launcher_icons picker_icon_pngs LAUNCHER_ICONS)
    foreach(size png IN ZIP_LISTS launcher_sizes launcher_icons)
        install(FILES ${png} DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME velmoor-color-picker.png)
    endforeach()

    get_target_property(type_icon picker_icon ICON_FILE)
    set(script ${PROJECT_SOURCE_DIR}/cmake/VelmoorInstallFinish.cmake)
    install(CODE "
        set(VELMOOR_MIMEINSTALL \"$<TARGET_FILE:mimeinstall>\")
        set(VELMOOR_PROGRAM_PATHS \"${paths}\")
        set(VELMOOR_PROGRAM_NAMES \"${names}\")
        set(VELMOOR_PROGRAM_COMMENTS \"${comments}\")
        set(VELMOOR_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
        set(VELMOOR_PICKER_TYPE \"${VELMOOR_PICKER_TYPE}\")
        set(VELMOOR_PICKER_TYPE_ICON \"${type_icon}\")
        set(VELMOOR_PREFERRED_PICKER \"${VELMOOR_PREFERRED_PICKER}\")
        include(\"${script}\")")
endfunction()
