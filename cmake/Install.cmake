# Install tree: bin/ (DLLs and the MinGW runtime), lib/ (import libraries),
# include/ (public headers, flat) and the CMake package MovieModule, so that a
# host builds with find_package(MovieModule CONFIG REQUIRED).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Each library's CMakeLists adds its targets and public headers with
# movie_install_library() (cmake/MovieLibrary.cmake).
get_property(MOVIE_INSTALL_TARGETS GLOBAL PROPERTY MOVIE_INSTALL_TARGETS)
get_property(MOVIE_PUBLIC_HEADERS GLOBAL PROPERTY MOVIE_PUBLIC_HEADERS)
install(TARGETS ${MOVIE_INSTALL_TARGETS}
    EXPORT MovieModuleTargets
    RUNTIME DESTINATION bin
    LIBRARY DESTINATION lib
    ARCHIVE DESTINATION lib)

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

# The toolchain files the guide tells a host to build with (GCC, or clang
# with the same MinGW ABI); they work from here as from the source tree (the
# Wine runner is only used when beside them).
install(FILES ${PROJECT_SOURCE_DIR}/cmake/mingw-i686.cmake ${PROJECT_SOURCE_DIR}/cmake/clang-mingw-i686.cmake
    DESTINATION ${MOVIE_CMAKE_DIR})

# What the people who build hosts and movies read, and the sample hosts. The
# documents link to each other by name, so the links work in doc/ as in docs/.
# The benchmark page stays in the repository: it is about the tools there
# that make the figures, and the guide quotes the figures a host needs.
install(FILES ${PROJECT_SOURCE_DIR}/docs/package-readme.md DESTINATION . RENAME README.md)
install(FILES ${PROJECT_SOURCE_DIR}/docs/host-guide.md ${PROJECT_SOURCE_DIR}/docs/platform-notes.md
    DESTINATION doc)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/host ${PROJECT_SOURCE_DIR}/samples/d3d9host
    ${PROJECT_SOURCE_DIR}/samples/c-host ${PROJECT_SOURCE_DIR}/samples/msvc-c-host
    ${PROJECT_SOURCE_DIR}/samples/client_config DESTINATION samples)

# The ZIP package of the install tree for Windows hosts:
#   cpack --config build/windows/CPackConfig.cmake
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_NAME MovieModule)
    set(CPACK_PACKAGE_VENDOR "${MOVIE_VENDOR}")
    set(CPACK_PACKAGE_FILE_NAME MovieModule-${PROJECT_VERSION}-win32)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    # The stripped binaries' debug information goes into a second ZIP.
    set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageDebugFiles.cmake)
    include(CPack)
endif()
