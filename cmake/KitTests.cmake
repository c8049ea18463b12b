# kit_add_tests(OBJECTS lib TESTS name... [DATA dir] [DEFINITIONS def...] [OFFSCREEN])
# Adds one Qt Test program per name from tests/NAME.cpp, linked with the program's object
# library so the tests run the code that ships. DATA reaches the test as <PROGRAM>_TEST_DATA
# (PROGRAM is the object library's name before "_objects", in capitals); OFFSCREEN runs the
# test's windows without a display.
function(kit_add_tests)
    cmake_parse_arguments(PARSE_ARGV 0 arg "OFFSCREEN" "OBJECTS;DATA" "TESTS;DEFINITIONS")
    string(REGEX REPLACE "_objects$" "" program "${arg_OBJECTS}")
    string(TOUPPER "${program}" program)
    foreach(test IN LISTS arg_TESTS)
        add_executable(${test} tests/${test}.cpp)
        target_link_libraries(${test} PRIVATE ${arg_OBJECTS} Qt6::Test kit_warnings)
        if(arg_DATA)
            target_compile_definitions(${test} PRIVATE ${program}_TEST_DATA="${arg_DATA}")
        endif()
        if(arg_DEFINITIONS)
            target_compile_definitions(${test} PRIVATE ${arg_DEFINITIONS})
        endif()
        add_test(NAME ${test} COMMAND ${test})
        # Settings the windows keep go to a folder of the test's own, not the user's.
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
                     "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${test}.config")
        if(arg_OFFSCREEN)
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
        endif()
    endforeach()
endfunction()

# kit_add_benchmark(name lib [DEFINITIONS def...]): bench/PROGRAM/NAME.cpp linked with the
# program's object library and Google Benchmark.
function(kit_add_benchmark name objects)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEFINITIONS")
    add_executable(${name} ${name}.cpp)
    target_link_libraries(${name} PRIVATE ${objects} benchmark::benchmark kit_warnings)
    if(arg_DEFINITIONS)
        target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
    endif()
endfunction()
