# The MinGW runtime DLLs the programs and libraries of the Windows build need,
# copied beside them in the build tree and installed with them.
set(MOVIE_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(
        COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "MinGW runtime ${dll} not found (got '${path}')")
    endif()
    get_filename_component(path "${path}" REALPATH)
    list(APPEND MOVIE_RUNTIME_DLLS "${path}")
    file(COPY "${path}" DESTINATION ${CMAKE_BINARY_DIR}/bin)
endforeach()
