# Makes the header that holds the table of known platform faults as text, so
# that moviehost and the test programs read the one table the test scripts
# read, with nothing to find at run time:
#   cmake -DIN=platform-faults.txt -DOUT=PlatformFaultTable.h -P PlatformFaultTable.cmake
file(READ ${IN} table)
# The raw string's own delimiter must not be in the table.
string(FIND "${table}" ")platform-faults\"" clash)
if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${IN} holds the text that ends the header's string: )platform-faults\"")
endif()
file(WRITE ${OUT}.tmp
    "// Made from ${IN} as moviehost is built: change that file, not this one.\n"
    "#pragma once\n\n"
    "namespace moviehost {\n\n"
    "constexpr char kPlatformFaultTable[] = R\"platform-faults(${table})platform-faults\";\n\n"
    "}  // namespace moviehost\n")
# Rewritten only when it changes: what includes it is not built again for nothing.
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
