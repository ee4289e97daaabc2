# Adds every subdirectory of the current source directory that has a CMakeLists.txt.
function(zelk_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# zelk_test(NAME SOURCES... LIBS ... [LABELS ...])
# One GoogleTest executable; each test case becomes a ctest test.
function(zelk_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE ZELK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  # One label per program: gtest_discover_tests cannot carry a list in PROPERTIES.
  set(labels unit)
  if(T_LABELS)
    set(labels ${T_LABELS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ENVIRONMENT "ZELK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# zelk_library(NAME [LIBS ...] [PKG ...]): a shared library from src/*.cpp with public include/.
function(zelk_library name)
  cmake_parse_arguments(L "" "" "LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()

# zelk_test_dir(NAME LIBS ...): *_test.cpp of this folder become one test program NAME;
# *_mt_test.cpp become NAME_mt, labelled "threads" (also run under ThreadSanitizer).
function(zelk_test_dir name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB mt CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_mt_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  set(plain ${all})
  if(mt)
    list(REMOVE_ITEM plain ${mt})
  endif()
  if(plain)
    zelk_test(${name} SOURCES ${plain} ${support} LIBS ${T_LIBS})
  endif()
  if(mt)
    zelk_test(${name}_mt SOURCES ${mt} ${support} LIBS ${T_LIBS} LABELS threads)
  endif()
endfunction()

# zelk_report_case_support(TARGET ...): the module tests' shared fixture (database, rights store,
# headless Display) and the report-case driver, linked into the given test programs.
function(zelk_report_case_support)
  foreach(t ${ARGN})
    if(TARGET ${t})
      target_sources(${t} PRIVATE ${PROJECT_SOURCE_DIR}/tests/zelk/shell/support/zelk_test_support.cpp
                                  ${PROJECT_SOURCE_DIR}/tests/zelk/support/report_case.cpp
                                  ${PROJECT_SOURCE_DIR}/tests/zelk/support/report_case_runner.cpp)
      target_include_directories(${t} PRIVATE ${PROJECT_SOURCE_DIR}/tests/zelk/shell/support
                                              ${PROJECT_SOURCE_DIR}/tests/zelk/support)
    endif()
  endforeach()
endfunction()
