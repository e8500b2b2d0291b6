# Compiler settings shared by every target.

add_compile_options(
  -Wall -Wextra -Wpedantic
  # Log sites record their file relative to the source tree.
  -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

if(WIN32)
  # Windows 10 APIs (thread descriptions and the like); UTF-16 entry points.
  add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE
                          WIN32_LEAN_AND_MEAN NOMINMAX)
endif()

# fmt and CLI11 are used header-only. Debian packages them for the host only,
# so the mingw builds see them through a directory that holds just these two,
# never the rest of /usr/include.
set(VANTILE_HEADER_ONLY_DIR ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${VANTILE_HEADER_ONLY_DIR})
foreach(dir fmt CLI)
  if(NOT EXISTS ${VANTILE_HEADER_ONLY_DIR}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${VANTILE_HEADER_ONLY_DIR}/${dir} SYMBOLIC)
  endif()
endforeach()

add_library(vantile_header_only INTERFACE)
target_include_directories(vantile_header_only SYSTEM INTERFACE ${VANTILE_HEADER_ONLY_DIR})
target_compile_definitions(vantile_header_only INTERFACE FMT_HEADER_ONLY=1)

# zlib: Debian's mingw build (libz-mingw-w64-dev) or the host's zlib1g-dev.
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)
