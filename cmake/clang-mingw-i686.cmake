# 32-bit Windows with clang and the MinGW ABI: the same C++ ABI, runtime and
# exceptions (libstdc++, DWARF-2) as the package's GCC build, so that a host
# built with clang++ uses Movie.dll's classes. Clang brings no C++ library for
# this target: it takes the MinGW GCC's, whose header folders and library
# folder are asked of that GCC here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

# The -posix GCC, whose libstdc++-6.dll the package ships.
find_program(MOVIE_MINGW_GXX NAMES i686-w64-mingw32-g++-posix REQUIRED)
execute_process(COMMAND ${MOVIE_MINGW_GXX} -x c++ -E -v -
    INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE movie_gxx_search RESULT_VARIABLE movie_gxx_result)
if(NOT movie_gxx_result EQUAL 0)
    message(FATAL_ERROR "${MOVIE_MINGW_GXX} does not say where its headers are")
endif()
# The lines between "#include <...> search starts here:" and "End of search
# list.", of which the C++ library's folders (.../include/c++...) are wanted.
string(REGEX MATCH "search starts here:\n(.*)\nEnd of search list" movie_gxx_search "${movie_gxx_search}")
string(REPLACE "\n" ";" movie_gxx_search "${CMAKE_MATCH_1}")
set(movie_cxx_includes "")
foreach(folder IN LISTS movie_gxx_search)
    string(STRIP "${folder}" folder)
    if(folder MATCHES "/c\\+\\+(/|$)")
        string(APPEND movie_cxx_includes " -isystem ${folder}")
    endif()
endforeach()
if(movie_cxx_includes STREQUAL "")
    message(FATAL_ERROR "${MOVIE_MINGW_GXX} names no folder of libstdc++'s headers")
endif()
execute_process(COMMAND ${MOVIE_MINGW_GXX} -print-file-name=libstdc++.dll.a
    OUTPUT_VARIABLE movie_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(movie_libstdcxx_dir "${movie_libstdcxx}" DIRECTORY)

set(CMAKE_CXX_FLAGS_INIT "-nostdinc++${movie_cxx_includes}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-L${movie_libstdcxx_dir}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-L${movie_libstdcxx_dir}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-L${movie_libstdcxx_dir}")

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# packages such as an installed MovieModule may lie anywhere
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# As with the GCC toolchain file: under Wine in the source tree, nothing run
# at build time in the package.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/wine-run)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
endif()
