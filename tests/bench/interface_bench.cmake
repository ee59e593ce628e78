# interface_bench runs on a private Xvfb of the display harness and measures bare xcb beside it.
if(TARGET interface_bench)
    target_link_libraries(interface_bench PRIVATE velmoor_display_harness PkgConfig::BENCH_XCB)
endif()
