# GoogleTest from Debian's source (/usr/src/googletest), built by every preset,
# and helpers to declare test programs. A test program is one ctest entry, so
# that Wine starts once per program rather than once per test case.

enable_testing()

set(VANTILE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${VANTILE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

find_program(VANTILE_PYTHON /usr/bin/python3 NO_DEFAULT_PATH REQUIRED)

# vantile_add_gtest(<name> SOURCES ... [LIBRARIES ...] [TIMEOUT seconds])
# Builds a test program linked with gtest_main and registers it as one test.
# Under the windows presets ctest runs it through scripts/wine.
function(vantile_add_gtest name)
  cmake_parse_arguments(arg "" "TIMEOUT" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
endfunction()

# vantile_add_pytest(<name> <directory or file> [ENVIRONMENT k=v ...] [TIMEOUT s])
# Runs pytest with Debian's /usr/bin/python3. The tests learn the build tree
# and the Wine runner from the environment (see testing/python).
function(vantile_add_pytest name path)
  cmake_parse_arguments(arg "" "TIMEOUT" "ENVIRONMENT" ${ARGN})
  add_test(NAME ${name}
           COMMAND ${VANTILE_PYTHON} -m pytest -q -p no:cacheprovider ${path})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${arg_TIMEOUT}
    ENVIRONMENT "VANTILE_BUILD_DIR=${CMAKE_BINARY_DIR};VANTILE_SOURCE_DIR=${CMAKE_SOURCE_DIR};VANTILE_WINE=${CMAKE_SOURCE_DIR}/scripts/wine;PYTHONPATH=${CMAKE_SOURCE_DIR}/testing/python;PYTHONDONTWRITEBYTECODE=1;${arg_ENVIRONMENT}")
endfunction()
