# cmake -DHEADER=MovieC.h -DDEF=MovieC.def -P MovieCDef.cmake
# Writes the module definition of MovieC.dll from its header: one export a
# function the header declares (each on one line of its own, beginning with
# MOVIEC_API), by its undecorated C name. An MSVC-format import library is
# made from it, so that what a host of that ABI links is what the header says.
file(STRINGS "${HEADER}" declarations REGEX "^MOVIEC_API ")
set(names "")
foreach(line IN LISTS declarations)
    if(NOT line MATCHES "MOVIEC_CALL[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\(")
        message(FATAL_ERROR "${HEADER}: a declaration without its name: ${line}")
    endif()
    string(APPEND names "    ${CMAKE_MATCH_1}\n")
endforeach()
if(names STREQUAL "")
    message(FATAL_ERROR "${HEADER} declares no function")
endif()
file(WRITE "${DEF}.new" "LIBRARY MovieC.dll\nEXPORTS\n${names}")
# Only a changed file is written, so that the import library is made again
# only when the interface changed.
file(COPY_FILE "${DEF}.new" "${DEF}" ONLY_IF_DIFFERENT)
file(REMOVE "${DEF}.new")
