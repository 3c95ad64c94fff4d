// What a fuzz target holds of every input: a check that fails ends the run
// at once, so that the fuzzer keeps the input that broke it.
#pragma once

#include <cstdlib>

inline void Check(bool holds)
{
    if (!holds) std::abort();
}
