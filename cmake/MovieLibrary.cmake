# movie_install_library(TARGETS target... HEADERS header...)
# Puts targets into the MovieModule package (as MovieModule::<export name>) and
# headers flat into the install's include/.
function(movie_install_library)
    cmake_parse_arguments(ARG "" "" "TARGETS;HEADERS" ${ARGN})
    set_property(GLOBAL APPEND PROPERTY MOVIE_INSTALL_TARGETS ${ARG_TARGETS})
    foreach(header ${ARG_HEADERS})
        get_filename_component(header "${header}" ABSOLUTE)
        set_property(GLOBAL APPEND PROPERTY MOVIE_PUBLIC_HEADERS "${header}")
    endforeach()
endfunction()

# Every DLL and program of the package carries a version resource.
include(${CMAKE_CURRENT_LIST_DIR}/VersionResource.cmake)
