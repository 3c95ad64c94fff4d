# Install tree: bin/ (DLLs and the MinGW runtime), lib/ (import libraries),
# include/ (public headers, flat) and the CMake package MovieModule, so that a
# host builds with find_package(MovieModule CONFIG REQUIRED).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(MOVIE_INSTALL_TARGETS Movie Framework Platform ${MOVIE_EXTRA_INSTALL_TARGETS})
install(TARGETS ${MOVIE_INSTALL_TARGETS}
    EXPORT MovieModuleTargets
    RUNTIME DESTINATION bin
    LIBRARY DESTINATION lib
    ARCHIVE DESTINATION lib)

set(MOVIE_PUBLIC_HEADERS
    ${PROJECT_SOURCE_DIR}/Platform/Platform.h
    ${PROJECT_SOURCE_DIR}/Module/Include/ModuleExports.h
    ${PROJECT_SOURCE_DIR}/Module/Include/DXUtil.h
    ${PROJECT_SOURCE_DIR}/Module/Movie/MovieView.h
    ${MOVIE_EXTRA_PUBLIC_HEADERS})
if(NOT WIN32)
    list(APPEND MOVIE_PUBLIC_HEADERS ${PROJECT_SOURCE_DIR}/Platform/Native/NativePlatform.h)
endif()
install(FILES ${MOVIE_PUBLIC_HEADERS} DESTINATION include)

if(WIN32)
    install(FILES ${MOVIE_RUNTIME_DLLS} DESTINATION bin)
endif()

set(MOVIE_CMAKE_DIR lib/cmake/MovieModule)
install(EXPORT MovieModuleTargets NAMESPACE MovieModule:: DESTINATION ${MOVIE_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/MovieModuleConfig.cmake.in
    ${CMAKE_BINARY_DIR}/MovieModuleConfig.cmake INSTALL_DESTINATION ${MOVIE_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/MovieModuleConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/MovieModuleConfig.cmake ${CMAKE_BINARY_DIR}/MovieModuleConfigVersion.cmake
    DESTINATION ${MOVIE_CMAKE_DIR})
