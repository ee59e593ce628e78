# launch_bench starts a test program of the roster tests.
if(TARGET launch_bench)
    add_dependencies(launch_bench TestMulti)
    target_compile_definitions(launch_bench PRIVATE
        BENCH_PROGRAM_PATH="$<TARGET_FILE:TestMulti>")
    target_include_directories(launch_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/roster)
    target_link_libraries(launch_bench PRIVATE velmoor_test_environment)
endif()
