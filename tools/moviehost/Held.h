// A COM interface pointer that moviehost holds for the length of a scope: the
// reference it was handed is released when the scope ends. It cannot be
// copied: two holders of one reference would release it twice.
#pragma once

template <class T>
struct Held {
    T* p = nullptr;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (p) p->Release();
    }
    T** out() { return &p; }
    void** vout() { return reinterpret_cast<void**>(&p); }
};
