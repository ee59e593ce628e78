# shapeshow_bench runs Shapeshow and Tintbar on a private X server, beside two small baselines.
if(TARGET shapeshow_bench AND TARGET Tintbar AND VELMOOR_TESTS)
    add_executable(click_repaint ${CMAKE_CURRENT_LIST_DIR}/ClickRepaint.cpp)
    velmoor_target_defaults(click_repaint)
    target_link_libraries(click_repaint PRIVATE velmoor)
    add_dependencies(shapeshow_bench Shapeshow Tintbar display_probe click_repaint)
    target_link_libraries(shapeshow_bench PRIVATE velmoor_display_harness velmoor_test_environment)
    target_compile_definitions(shapeshow_bench PRIVATE
        SHAPESHOW_PATH="$<TARGET_FILE:Shapeshow>"
        TINTBAR_PATH="$<TARGET_FILE:Tintbar>"
        DISPLAY_PROBE_PATH="$<TARGET_FILE:display_probe>"
        CLICK_REPAINT_PATH="$<TARGET_FILE:click_repaint>")
endif()
