# Install script: strips every DLL and program of the install tree and keeps
# its debug information beside it, in NAME.debug, with a debug link from the
# binary to that file. The shipped binaries stay small (the MinGW runtime's
# libstdc++-6.dll alone carries some 19 MB of debug information, all of it
# loaded into a 32-bit host's address space), while a debugger given the
# .debug files still reads a crash from the field. Every binary is treated
# alike, whichever library or program installed it, so this runs after all
# other install rules (cmake/LeanRuntime.cmake).
#
# MOVIE_OBJCOPY and MOVIE_OBJDUMP are set by the install rule that includes
# this script. MOVIE_INSTALL_UNSTRIPPED=1 in the environment installs the
# binaries as built, for measuring what the split saves (tools/bench).
if(DEFINED ENV{MOVIE_INSTALL_UNSTRIPPED})
    return()
endif()

set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(GLOB_RECURSE binaries "${root}/*.dll" "${root}/*.exe")
foreach(binary ${binaries})
    # A binary that already has its link was split by an earlier install into
    # the same tree: splitting it again would overwrite its .debug file with
    # an empty one.
    execute_process(COMMAND "${MOVIE_OBJDUMP}" -h "${binary}"
        OUTPUT_VARIABLE sections RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot read the sections of ${binary}")
    endif()
    if(sections MATCHES "\\.gnu_debuglink")
        continue()
    endif()
    get_filename_component(name "${binary}" NAME)
    foreach(step "--only-keep-debug;${binary};${binary}.debug"
                 "--strip-all;${binary}"
                 "--add-gnu-debuglink=${binary}.debug;${binary}")
        execute_process(COMMAND "${MOVIE_OBJCOPY}" ${step} RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "objcopy ${step} failed")
        endif()
    endforeach()
    message(STATUS "Stripped: ${binary} (debug information in ${name}.debug)")
endforeach()
