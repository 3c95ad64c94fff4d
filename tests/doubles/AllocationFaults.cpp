/*
 * Replaces the global operator new and delete with forms built on malloc and free, and can make
 * one chosen allocation throw. A Scope arms thread-local counters that Allocate consults, and an
 * Exempt suspends them. A thread has one set of counters, so an inner Scope would restart the
 * count and end the outer one's counting.
 */
#include "AllocationFaults.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool t_counting = false;
thread_local long t_failAt = 0;
thread_local long t_counted = 0;
thread_local bool t_failed = false;
thread_local int t_exempt = 0;

void* Allocate(std::size_t size)
{
    if (t_counting && t_exempt == 0) {
        ++t_counted;
        // Equality fails a single request: with t_failAt 3 the third throws and the fourth
        // succeeds again, so cleanup can still allocate.
        if (t_counted == t_failAt) {
            t_failed = true;
            throw std::bad_alloc();
        }
    }
    // From malloc, so that the sanitizers still see every block.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace alloc_faults {

Scope::Scope(long nFailAt)
{
    t_counting = true;
    t_failAt = nFailAt;
    t_counted = 0;
    t_failed = false;
}

Scope::~Scope() { t_counting = false; }

long Scope::Counted() const { return t_counted; }

bool Scope::Failed() const { return t_failed; }

// A depth instead of a flag, so the end of an inner Exempt does not resume counting under an outer
// one.
Exempt::Exempt() { ++t_exempt; }

Exempt::~Exempt() { --t_exempt; }

}  // namespace alloc_faults

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
