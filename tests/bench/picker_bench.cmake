# picker_bench launches the real pickers on a private X server, and beside them a bare xcb
# program (bare_xcb_window.c) and a minimal GTK 3
# program with a GtkColorChooserDialog when GTK 3 is there (libgtk-3-dev); without it that row
# is skipped with its reason. A picker is one name here (its program and its NAME_views
# library) and one row in picker_bench.cpp.
if(TARGET picker_bench)
    foreach(picker Tintbar Apiary Waxbox Sketchtin)
        if(TARGET ${picker})
            string(TOUPPER ${picker} upper)
            string(TOLOWER ${picker} lower)
            add_dependencies(picker_bench ${picker})
            target_compile_definitions(picker_bench PRIVATE ${upper}_PATH="$<TARGET_FILE:${picker}>")
            target_link_libraries(picker_bench PRIVATE ${lower}_views)
        endif()
    endforeach()
    target_link_libraries(picker_bench PRIVATE velmoor_display_harness velmoor_test_environment)
    if(TARGET Shapeshow)
        add_dependencies(picker_bench Shapeshow)
        target_compile_definitions(picker_bench PRIVATE SHAPESHOW_PATH="$<TARGET_FILE:Shapeshow>")
    endif()
    # Only libxcb, so that it loads no more than such a program needs.
    pkg_check_modules(BENCH_BARE_XCB REQUIRED IMPORTED_TARGET xcb)
    add_executable(bare_xcb_window bare_xcb_window.c)
    velmoor_target_defaults(bare_xcb_window)
    target_link_libraries(bare_xcb_window PRIVATE PkgConfig::BENCH_BARE_XCB)
    add_dependencies(picker_bench bare_xcb_window)
    target_compile_definitions(picker_bench PRIVATE
        BARE_XCB_PATH="$<TARGET_FILE:bare_xcb_window>")
    # The same program with more of what a picker loads before it can paint, each step adding
    # to the last: the C++ runtime, the platform library, the drawing libraries. It calls none
    # of them; it is the floor that loading them sets under any program that uses them.
    pkg_check_modules(BENCH_DRAWING REQUIRED IMPORTED_TARGET cairo fontconfig freetype2)
    set(floor_libraries stdc++ m)
    foreach(floor cxx_runtime platform drawing)
        if(floor STREQUAL "platform")
            list(APPEND floor_libraries velmoor_shared)
        elseif(floor STREQUAL "drawing")
            list(APPEND floor_libraries PkgConfig::BENCH_DRAWING)
        endif()
        add_executable(bare_xcb_window_${floor} bare_xcb_window.c)
        velmoor_target_defaults(bare_xcb_window_${floor})
        target_link_options(bare_xcb_window_${floor} PRIVATE "LINKER:--no-as-needed")
        target_link_libraries(bare_xcb_window_${floor} PRIVATE PkgConfig::BENCH_BARE_XCB
                              ${floor_libraries})
        add_dependencies(picker_bench bare_xcb_window_${floor})
        string(TOUPPER ${floor} upper)
        target_compile_definitions(picker_bench PRIVATE
            BARE_XCB_${upper}_PATH="$<TARGET_FILE:bare_xcb_window_${floor}>")
    endforeach()
    pkg_check_modules(BENCH_GTK3 IMPORTED_TARGET gtk+-3.0)
    if(BENCH_GTK3_FOUND)
        add_executable(gtk_color_chooser gtk_color_chooser.c)
        velmoor_target_defaults(gtk_color_chooser)
        target_link_libraries(gtk_color_chooser PRIVATE PkgConfig::BENCH_GTK3)
        add_dependencies(picker_bench gtk_color_chooser)
        target_compile_definitions(picker_bench PRIVATE
            GTK_CHOOSER_PATH="$<TARGET_FILE:gtk_color_chooser>")
    endif()
endif()
