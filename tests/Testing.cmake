# Helpers shared by the test folders.
#
#   velmoor_add_test(NAME name SOURCES a.cpp b.cpp [LIBS ...] [LABELS ...] [TIMEOUT s])
#       a GoogleTest program registered with CTest (one CTest entry per test case)
#   velmoor_add_fuzzer(NAME name SOURCES a.cpp [LIBS ...])
#       a libFuzzer target, built only with VELMOOR_FUZZ
#   velmoor_add_benchmark(NAME name SOURCES a.cpp [LIBS ...])
#       a Google Benchmark program, built with VELMOOR_BENCH, never run by CTest

if(VELMOOR_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
if(VELMOOR_BENCH)
    find_package(benchmark REQUIRED)
endif()

function(velmoor_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT VELMOOR_TESTS)
        return()
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    velmoor_target_defaults(${T_NAME})
    # Tests may reach the platform's internal headers ("app/MessagePrivate.h").
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(${T_NAME} PRIVATE velmoor GTest::gtest GTest::gtest_main ${T_LIBS})
    gtest_discover_tests(${T_NAME}
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
endfunction()

function(velmoor_add_fuzzer)
    cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
    if(NOT VELMOOR_FUZZ)
        return()
    endif()
    add_executable(${F_NAME} ${F_SOURCES})
    velmoor_target_defaults(${F_NAME})
    target_include_directories(${F_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/platform)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${F_NAME} PRIVATE velmoor ${F_LIBS})
    set_property(GLOBAL APPEND PROPERTY VELMOOR_FUZZERS ${F_NAME})
endfunction()

function(velmoor_add_benchmark)
    cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
    if(NOT VELMOOR_BENCH)
        return()
    endif()
    add_executable(${B_NAME} ${B_SOURCES})
    velmoor_target_defaults(${B_NAME})
    target_include_directories(${B_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(${B_NAME} PRIVATE velmoor benchmark::benchmark ${B_LIBS})
endfunction()
