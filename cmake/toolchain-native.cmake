# Host build: portable logic, extension modules, stand-ins, host tests and
# benchmarks, with Debian's g++.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
