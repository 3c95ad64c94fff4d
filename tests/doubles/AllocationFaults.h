// Failing allocations on purpose, for the native tests: while a scope is open,
// the global allocation function counts the allocations of the calling thread
// and throws std::bad_alloc at the one the scope names. The sanitizers then
// tell whether the code under test leaks or frees twice on the way out.
#pragma once

namespace alloc_faults {

class Scope {
public:
    // nFailAt: the allocation, counted from 1, that fails; 0 lets all succeed.
    explicit Scope(long nFailAt);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    long Counted() const;  // allocations so far in this scope
    bool Failed() const;   // whether the named allocation has come and failed
};

// Allocations in its scope are neither counted nor failed: a test double's
// bookkeeping is not the code under test.
class Exempt {
public:
    Exempt();
    ~Exempt();
    Exempt(const Exempt&) = delete;
    Exempt& operator=(const Exempt&) = delete;
};

}  // namespace alloc_faults
