# movie_version_resource(TARGET DESCRIPTION)
# Gives a DLL or program of the Windows build a version resource: file and
# product version from the project's, the description, the file's own name
# (as the build names it) and the product's name. Natively nothing.
set(MOVIE_VENDOR "The movie module team")
if(WIN32)
    enable_language(RC)
endif()

function(movie_version_resource target description)
    if(NOT WIN32)
        return()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(MOVIE_VERSION_TYPE VFT_APP)
    else()
        set(MOVIE_VERSION_TYPE VFT_DLL)
    endif()
    set(MOVIE_VERSION_DESCRIPTION "${description}")
    set(MOVIE_VERSION_INTERNAL "$<TARGET_FILE_BASE_NAME:${target}>")
    set(MOVIE_VERSION_FILE "$<TARGET_FILE_NAME:${target}>")
    # The names come from the target, which only generation knows.
    set(template ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc.in)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionInfo.rc.in ${template} @ONLY)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
    file(GENERATE OUTPUT ${rc} INPUT ${template} TARGET ${target})
    target_sources(${target} PRIVATE ${rc})
endfunction()
