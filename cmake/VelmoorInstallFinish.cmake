# Run at install time (see velmoor_install_finish): fills PREFIX/share/velmoor/mime with the
# installed programs' registrations and the picker type, and writes a launcher entry for each
# program. CMAKE_INSTALL_PREFIX is the prefix the programs will run from; DESTDIR, when set,
# is where the files are put now.

set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(database "${root}/${VELMOOR_DATADIR}/velmoor/mime")

set(installed)
foreach(path ${VELMOOR_PROGRAM_PATHS})
    list(APPEND installed "${root}/${path}")
endforeach()
message(STATUS "Registering: ${database}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
        "${VELMOOR_MIMEINSTALL}" --database "${database}" --location "${root}"
        --type "${VELMOOR_PICKER_TYPE}" --description "Color picker"
        --icon "${VELMOOR_PICKER_TYPE_ICON}" --preferred "${VELMOOR_PREFERRED_PICKER}"
        ${installed}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Could not fill the MIME database ${database}")
endif()
# The lock that writers of a database share; nobody writes an installation's but this step.
file(REMOVE "${database}/.lock")
# What the tool wrote belongs to the installation like every other file: into the manifest.
file(GLOB_RECURSE database_files LIST_DIRECTORIES false "${database}/*")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${database_files})

# A desktop entry's Exec quotes its program: in a quoted argument ", `, $ and \ are escaped
# with a backslash, and the whole value is then a string, where \ is written \\.
function(desktop_exec path result)
    set(quoted "${path}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(REPLACE "`" "\\`" quoted "${quoted}")
    string(REPLACE "$" "\\$" quoted "${quoted}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    set(${result} "\"${quoted}\"" PARENT_SCOPE)
endfunction()

function(desktop_string text result)
    string(REPLACE "\\" "\\\\" text "${text}")
    set(${result} "${text}" PARENT_SCOPE)
endfunction()

foreach(path name comment IN ZIP_LISTS VELMOOR_PROGRAM_PATHS VELMOOR_PROGRAM_NAMES
        VELMOOR_PROGRAM_COMMENTS)
    string(TOLOWER "${name}" id)
    set(program "${CMAKE_INSTALL_PREFIX}/${path}")
    desktop_exec("${program}" exec)
    desktop_string("${program}" try_exec)
    set(entry "${root}/${VELMOOR_DATADIR}/applications/velmoor-${id}.desktop")
    message(STATUS "Installing: ${entry}")
    file(WRITE "${entry}" "[Desktop Entry]
Type=Application
Name=${name}
Comment=${comment}
Icon=velmoor-color-picker
TryExec=${try_exec}
Exec=${exec}
Terminal=false
Categories=Graphics;
StartupWMClass=${name}
")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
endforeach()
