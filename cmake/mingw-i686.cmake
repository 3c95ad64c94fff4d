# 32-bit Windows with MinGW-w64. The -posix variant is used throughout: GoogleTest
# needs its std::mutex, and every DLL of one process must share one libstdc++.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# packages such as an installed MovieModule may lie anywhere
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Every program of the Windows build runs under Wine, in its own X server when
# there is no display, so ctest runs the tests as it would on Windows. The
# package ships this file without the runner: a host's build there runs
# nothing at build time.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/wine-run)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
endif()
