# One function for each kind of target, so that a component's CMakeLists.txt is lists of sources.

if(QEV_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_custom_target(examples)
endif()

if(QEV_BENCHMARKS)
  find_package(benchmark REQUIRED)
  add_library(qev_benchmark_main STATIC ${CMAKE_CURRENT_LIST_DIR}/benchmark/comparison.cpp)
  target_include_directories(qev_benchmark_main PUBLIC ${CMAKE_CURRENT_LIST_DIR}/benchmark)
  target_link_libraries(qev_benchmark_main PUBLIC benchmark::benchmark)
  add_custom_target(benchmarks)
endif()

if(QEV_FUZZERS)
  add_custom_target(fuzzers)
endif()

# What all code that ships has in common. `include/` is the component's public face; its own files
# include one another by their path from the component's folder.
function(_qev_configure_shipped_code target)
  target_compile_options(${target} PRIVATE -fno-exceptions -ffunction-sections -fdata-sections)
  target_include_directories(${target}
    PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/common/include>
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC qev_platform ${ARGN})
endfunction()

# _qev_configure_shared_object(<target> [<version script>])
function(_qev_configure_shared_object target)
  set(version_script ${PROJECT_SOURCE_DIR}/cmake/hide_standard_library.map)
  if(ARGN)
    set(version_script ${ARGN})
  endif()
  target_link_options(${target} PRIVATE
    LINKER:--gc-sections
    LINKER:--as-needed
    LINKER:--version-script=${version_script})
  # Clang leaves its sanitizers' runtime to the executable.
  if(NOT (QEV_SANITIZERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
endfunction()

# The stack protector, with the kernel's guard word and failure call in place of the C library's:
# the compiler reads `__stack_chk_guard` and calls `__stack_chk_fail`, which kernel.h declares.
function(_qev_use_stack_guard target)
  target_compile_options(${target} PRIVATE -fstack-protector-strong -mstack-protector-guard=global)
  target_link_libraries(${target} PUBLIC qev_platform_kernel)
endfunction()

function(_qev_add_program name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;LINK")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LINK} qev_host)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${folder})
endfunction()

# qev_add_shared_library(<name> LABEL <label> EXPORTS <regex> [STACK_GUARD]
#                        SOURCES <file>... [LINK <target>...])
#
# One of the libraries that a game loads: lib<name>.so. Its code is compiled as <name>_objects, to
# which subfolders add their sources, and which a test links instead of <name> to reach internals.
# The test <name>.binary holds the file's imports to the project's rules, and its exported names,
# demangled, to EXPORTS. STACK_GUARD builds it with the kernel's stack guard, and has the test check
# that the guard comes from there.
function(qev_add_shared_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STACK_GUARD" "LABEL;EXPORTS" "SOURCES;LINK")
  add_library(${name}_objects OBJECT ${arg_SOURCES})
  _qev_configure_shipped_code(${name}_objects ${arg_LINK})
  target_include_directories(${name}_objects INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
  set(guard_check)
  if(arg_STACK_GUARD)
    _qev_use_stack_guard(${name}_objects)
    set(guard_check --stack-guard $<TARGET_FILE:qev_platform_kernel>)
  endif()

  add_library(${name} SHARED)
  target_link_libraries(${name} PUBLIC qev_platform PRIVATE ${name}_objects)
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>)
  _qev_configure_shared_object(${name})

  if(QEV_TESTS AND NOT QEV_SANITIZERS)
    add_test(NAME ${name}.binary
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/check_binary.sh ${guard_check}
        $<TARGET_FILE:${name}> "${arg_EXPORTS}")
    set_tests_properties(${name}.binary PROPERTIES LABELS ${arg_LABEL})
  endif()
endfunction()

# qev_add_static_library(<name> SOURCES <file>... [LINK <target>...])
#
# Code that ships inside the shared libraries, hidden, one copy in each.
function(qev_add_static_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK")
  add_library(${name} STATIC ${arg_SOURCES})
  _qev_configure_shipped_code(${name} ${arg_LINK})
endfunction()

# qev_add_host_library(<name> OUTPUT_NAME <file name> [VERSION_SCRIPT <file>]
#                      SOURCES <file>... [LINK <target>...])
#
# Stand-ins for some of the system libraries. Linking one gives the platform's declarations only;
# the headers that steer it come with qev_host, which shipped code never links. VERSION_SCRIPT
# replaces cmake/hide_standard_library.map.
function(qev_add_host_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_NAME;VERSION_SCRIPT" "SOURCES;LINK")
  add_library(${name} SHARED ${arg_SOURCES})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${arg_OUTPUT_NAME})
  target_include_directories(${name} PRIVATE
    ${PROJECT_SOURCE_DIR}/platform/host ${PROJECT_SOURCE_DIR}/platform/host/include)
  target_link_libraries(${name} PUBLIC qev_platform PRIVATE ${arg_LINK} Threads::Threads)
  _qev_configure_shared_object(${name} ${arg_VERSION_SCRIPT})
endfunction()

# qev_add_test(<name> LABEL <label> [STACK_GUARD] SOURCES <file>... [LINK <target>...])
#
# A GoogleTest program. CTest runs each of its tests in a process of its own. STACK_GUARD compiles
# its sources as the libraries that take that option are.
function(qev_add_test name)
  if(NOT QEV_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "STACK_GUARD" "LABEL" "SOURCES;LINK")
  _qev_add_program(${name} tests SOURCES ${arg_SOURCES} LINK ${arg_LINK} GTest::gmock GTest::gtest_main)
  if(arg_STACK_GUARD)
    _qev_use_stack_guard(${name})
  endif()
  # Optimising test bodies further only costs build time.
  target_compile_options(${name} PRIVATE -O1)
  gtest_discover_tests(${name}
    TEST_PREFIX ${name}.
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${arg_LABEL} TIMEOUT 120)
endfunction()

# qev_check_assembly(LABEL <label> SOURCES <name>.s...)
#
# A GPU program is committed with its words, <name>.inc, so that the build needs no assembler. This
# adds a test that the two agree. After a change, run scripts/lib/assemble_shader.sh <name>.s.
function(qev_check_assembly)
  if(NOT QEV_TESTS OR QEV_SANITIZERS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "LABEL" "SOURCES")
  foreach(source IN LISTS arg_SOURCES)
    get_filename_component(program ${source} NAME_WE)
    add_test(NAME assembly.${program}
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/assemble_shader.sh
        --check ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    set_tests_properties(assembly.${program} PROPERTIES LABELS ${arg_LABEL})
  endforeach()
endfunction()

# qev_add_benchmark(<name> LABEL <label> SOURCES <file>... [LINK <target>...])
#
# Built by the `bench` preset. The sources register their pairs through "comparison.h".
function(qev_add_benchmark name)
  if(NOT QEV_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL" "SOURCES;LINK")
  _qev_add_program(${name} benchmarks/${arg_LABEL}
    SOURCES ${arg_SOURCES} LINK ${arg_LINK} qev_benchmark_main)
  if(NOT TARGET ${arg_LABEL}_benchmarks)
    add_custom_target(${arg_LABEL}_benchmarks)
    add_dependencies(benchmarks ${arg_LABEL}_benchmarks)
  endif()
  add_dependencies(${arg_LABEL}_benchmarks ${name})
endfunction()

# qev_add_fuzzer(<name>_fuzzer LABEL <label> CORPUS <file> SOURCES <file>... [LINK <target>...]
#                [SEEDS <folder>] [DICTIONARY <file>])
#
# A libFuzzer program, built by the `fuzz` preset and run by scripts/fuzz. CORPUS is the corpus
# kept in the repository, which every run replays first (see scripts/lib/fuzz_corpus.py).
function(qev_add_fuzzer name)
  if(NOT QEV_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;CORPUS;SEEDS;DICTIONARY" "SOURCES;LINK")
  if(NOT arg_CORPUS)
    message(FATAL_ERROR "${name} has no kept corpus")
  endif()
  _qev_add_program(${name} fuzzers SOURCES ${arg_SOURCES} LINK ${arg_LINK})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers ${name})

  set(inputs ${CMAKE_CURRENT_SOURCE_DIR}/${arg_CORPUS})
  if(arg_SEEDS)
    list(APPEND inputs ${CMAKE_CURRENT_SOURCE_DIR}/${arg_SEEDS})
  endif()
  if(arg_DICTIONARY)
    list(APPEND inputs -dict=${CMAKE_CURRENT_SOURCE_DIR}/${arg_DICTIONARY})
  endif()
  add_test(NAME ${name}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/run_fuzzer.sh $<TARGET_FILE:${name}> ${inputs})
  set_tests_properties(${name} PROPERTIES LABELS ${arg_LABEL})
endfunction()

# qev_add_example(<name> SOURCES <file>... [LINK <target>...])
#
# A program that scripts/demo runs. It fails when its result is wrong, so it is a test as well.
function(qev_add_example name)
  if(NOT QEV_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK")
  _qev_add_program(${name} examples/bin SOURCES ${arg_SOURCES} LINK ${arg_LINK} qev_example_support)
  add_dependencies(examples ${name})
  add_test(NAME examples.${name} COMMAND ${name})
  set_tests_properties(examples.${name} PROPERTIES LABELS examples TIMEOUT 300)
endfunction()
