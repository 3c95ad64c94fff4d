# The shipped binaries without their debug information, which goes into
# NAME.debug files beside them (cmake/SplitDebugInfo.cmake) and, in the ZIP
# package, into a ZIP of its own (cmake/PackageDebugFiles.cmake). Included
# after every other install rule, so that it sees every DLL and program that
# any part of the project installs.
if(WIN32)
    install(CODE "set(MOVIE_OBJCOPY \"${CMAKE_OBJCOPY}\")\nset(MOVIE_OBJDUMP \"${CMAKE_OBJDUMP}\")")
    install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/SplitDebugInfo.cmake)
endif()
