# picker_bench launches the real Tintbar on a private X server, and beside it a minimal GTK 3
# program with a GtkColorChooserDialog when GTK 3 is there (libgtk-3-dev); without it that row
# is skipped with its reason.
if(TARGET picker_bench)
    add_dependencies(picker_bench Tintbar)
    target_compile_definitions(picker_bench PRIVATE TINTBAR_PATH="$<TARGET_FILE:Tintbar>")
    target_link_libraries(picker_bench PRIVATE tintbar_views velmoor_display_harness
        velmoor_test_environment)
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
