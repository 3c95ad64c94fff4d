// A COM interface pointer that moviehost holds for the length of a scope: the
// reference it was handed is released when the scope ends.
#pragma once

template <class T>
struct Held {
    T* p = nullptr;
    ~Held()
    {
        if (p) p->Release();
    }
    T** out() { return &p; }
    void** vout() { return reinterpret_cast<void**>(&p); }
};
