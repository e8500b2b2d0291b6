# Shared by both mingw toolchain files; VANTILE_MINGW_TRIPLET is set by them.
set(CMAKE_C_COMPILER ${VANTILE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTILE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTILE_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VANTILE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: no mingw DLL has to travel next to the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Tests run under Wine through the project's runner.
get_filename_component(_vantile_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_vantile_root}/scripts/wine")
