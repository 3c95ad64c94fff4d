// Prints the platform as the tests' marks of known platform faults name it
// ("wine-10.0", or "windows"), for the tests that are scripts.
#include <cstdio>

#include "PlatformFaults.h"

int main()
{
    std::printf("%s\n", movietest::PlatformVersion().c_str());
    return 0;
}
