# Extension modules for Debian's /usr/bin/python3 (native preset only).
#
# Every module lands in build/native/python (a package's module in a
# subfolder of it), so that this one folder on PYTHONPATH makes all of them
# importable. Stand-in libraries land in build/native/lib and are found
# through the modules' rpath.

set(Python3_EXECUTABLE /usr/bin/python3)
find_package(Python3 3.11 EXACT REQUIRED COMPONENTS Interpreter Development.Module)

set(VANTILE_PYTHON_MODULE_DIR ${CMAKE_BINARY_DIR}/python)
file(MAKE_DIRECTORY ${VANTILE_PYTHON_MODULE_DIR})

# vantile_add_python_module(<target> MODULE <import name> SOURCES ...
#                           [PACKAGE_DIR <subfolder>] [LIBRARIES ...])
function(vantile_add_python_module target)
  cmake_parse_arguments(arg "" "MODULE;PACKAGE_DIR" "SOURCES;LIBRARIES" ${ARGN})
  Python3_add_library(${target} MODULE WITH_SOABI ${arg_SOURCES})
  set(output_dir ${VANTILE_PYTHON_MODULE_DIR})
  if(arg_PACKAGE_DIR)
    set(output_dir ${VANTILE_PYTHON_MODULE_DIR}/${arg_PACKAGE_DIR})
  endif()
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${arg_MODULE}
    LIBRARY_OUTPUT_DIRECTORY ${output_dir}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN/../lib;$ORIGIN/../../lib"
    INSTALL_RPATH "$ORIGIN/../lib")
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES})
endfunction()

# vantile_add_standin_library(<target> SOURCES ... ): a shared library that
# stands in for an outside library, in build/native/lib.
function(vantile_add_standin_library target)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${target} SHARED ${arg_SOURCES})
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES})
endfunction()
