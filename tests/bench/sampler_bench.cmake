# sampler_bench runs the real Tintbar's screen sampler over another program's test pattern on a
# private X server, beside bare xcb baselines.
if(TARGET sampler_bench AND TARGET Tintbar AND VELMOOR_TESTS)
    pkg_check_modules(SAMPLER_BENCH_X REQUIRED IMPORTED_TARGET xcb-xtest)
    add_dependencies(sampler_bench Tintbar picker_client screen_pattern)
    target_link_libraries(sampler_bench PRIVATE velmoor_display_harness PkgConfig::SAMPLER_BENCH_X)
    target_compile_definitions(sampler_bench PRIVATE
        TINTBAR_PATH="$<TARGET_FILE:Tintbar>"
        PICKER_CLIENT_PATH="$<TARGET_FILE:picker_client>"
        SCREEN_PATTERN_PATH="$<TARGET_FILE:screen_pattern>")
endif()
