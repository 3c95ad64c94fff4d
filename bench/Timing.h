// Side-by-side timing: two variants measured in alternating repetitions, so
// that whatever else the machine does falls on both alike, and each figure is
// the median of the per-repetition values.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

inline double Seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Pair {
    double module;     // median time of one repetition through the module, s
    double direct;     // the same for the direct variant
    double ratio;      // median of module / direct over the repetitions
    double ratioLow;   // smallest and largest ratio of a repetition
    double ratioHigh;
};

// Runs reps repetitions of each; the order within a repetition alternates.
template <class Module, class Direct>
Pair SideBySide(int reps, Module module, Direct direct)
{
    std::vector<double> m, d, r;
    for (int i = 0; i < reps; ++i) {
        double tm, td;
        if (i % 2 == 0) {
            tm = module();
            td = direct();
        } else {
            td = direct();
            tm = module();
        }
        m.push_back(tm);
        d.push_back(td);
        r.push_back(tm / td);
    }
    return Pair{Median(m), Median(d), Median(r), *std::min_element(r.begin(), r.end()),
                *std::max_element(r.begin(), r.end())};
}

}  // namespace bench
