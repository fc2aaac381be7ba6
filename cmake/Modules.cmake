# Every engine and game folder is an OBJECT library, so that the static registration of component
# types in each source file always reaches the executables (a static archive would drop unreferenced
# objects, and with them the registrations).

set(CW_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

# cw_module(NAME SOURCES ... [DEPS other modules or targets ...])
function(cw_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} OBJECT ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${CW_WARNINGS})
  if(M_DEPS)
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY CW_MODULES ${name})
endfunction()

# cw_link(TARGET modules ...): links the objects of the named modules and of every module they depend
# on (object libraries only hand their objects to direct consumers, so the closure is listed here).
function(cw_link target)
  set(todo ${ARGN})
  set(done "")
  while(todo)
    list(POP_FRONT todo m)
    if(m IN_LIST done)
      continue()
    endif()
    list(APPEND done ${m})
    get_target_property(type ${m} TYPE)
    if(type STREQUAL "OBJECT_LIBRARY" OR type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(deps ${m} INTERFACE_LINK_LIBRARIES)
      if(deps)
        foreach(d ${deps})
          if(TARGET ${d})
            get_target_property(dtype ${d} TYPE)
            if(dtype STREQUAL "OBJECT_LIBRARY" OR dtype STREQUAL "INTERFACE_LIBRARY")
              list(APPEND todo ${d})
            endif()
          endif()
        endforeach()
      endif()
    endif()
  endwhile()
  foreach(m ${done})
    target_link_libraries(${target} PRIVATE ${m})
  endforeach()
endfunction()

# The shipped content with the tests' own content laid over it (made by tests/CMakeLists.txt).
set(CW_TEST_CONTENT_DIR ${CMAKE_BINARY_DIR}/test-content)

# cw_test(NAME SOURCES ... MODULES ...): one GoogleTest executable run by ctest.
function(cw_test name)
  cmake_parse_arguments(T "" "" "SOURCES;MODULES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${CW_WARNINGS})
  cw_link(${name} ${T_MODULES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE CW_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             CW_TEST_CONTENT_DIR="${CW_TEST_CONTENT_DIR}")
  if(TARGET cw_test_content)
    add_dependencies(${name} cw_test_content)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
endfunction()

# cw_bench(NAME SOURCES ... MODULES ...): a Google Benchmark executable (not run by ctest).
function(cw_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;MODULES" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_compile_options(${name} PRIVATE ${CW_WARNINGS})
  cw_link(${name} ${B_MODULES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE CW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# Adds a subdirectory only once it has a CMakeLists.txt, so folders can be filled in one at a time.
macro(cw_subdirs)
  foreach(d ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endmacro()
