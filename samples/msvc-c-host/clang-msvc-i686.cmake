# 32-bit Windows with the MSVC ABI, from Linux: clang --target=i686-pc-windows-msvc
# and lld-link, the tools of a host built with Microsoft's compiler. Such a
# host links MovieC.lib, the MSVC-format import library, under the linker's
# default /SAFESEH.
#
# Linux has neither Microsoft's C runtime nor the Windows SDK. This toolchain
# takes the Windows headers of MinGW-w64 in their place (they need
# -fgnuc-version and _X86_ to take clang for a compiler they know), and the
# sample that uses it brings its own entry point and import libraries of the
# system DLLs it calls. With Visual Studio none of this file is needed: its
# own compiler, SDK and runtime build the same main.c.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_LINKER lld-link)
set(CMAKE_AR llvm-ar)
# No C runtime to link a test program against: CMake checks the compiler
# with a static library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

find_path(MOVIE_WINDOWS_HEADERS windows.h PATHS /usr/share/mingw-w64/include /usr/i686-w64-mingw32/include
    NO_DEFAULT_PATH REQUIRED)
set(CMAKE_C_FLAGS_INIT "-fgnuc-version=4.2.1 -D_X86_ -isystem ${MOVIE_WINDOWS_HEADERS}")
# What CMake would link by default is the SDK's; the sample names its own.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
