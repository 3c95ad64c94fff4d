# CPack script, run after the install tree has been staged and before the ZIP
# is made: moves the .debug files (cmake/SplitDebugInfo.cmake) out of the
# stage into a second ZIP, <package>-debug.zip, whose top folder has the
# package's name. Unpacked over the package, it puts each NAME.debug beside
# its binary, where a debugger follows the binary's debug link.
# The stage: the folder whose contents become the package.
set(stage "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE debug_files RELATIVE "${stage}" "${stage}/*.debug")
if(NOT debug_files)
    return()
endif()

set(debug_root "${CPACK_TOPLEVEL_DIRECTORY}/debug-files")
set(debug_top "${debug_root}/${CPACK_PACKAGE_FILE_NAME}")
file(REMOVE_RECURSE "${debug_root}")
foreach(file ${debug_files})
    get_filename_component(folder "${debug_top}/${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(RENAME "${stage}/${file}" "${debug_top}/${file}")
endforeach()

set(zip "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-debug.zip")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${zip}" --format=zip "${CPACK_PACKAGE_FILE_NAME}"
    WORKING_DIRECTORY "${debug_root}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "could not make ${zip}")
endif()
message(STATUS "Debug information: ${zip}")
