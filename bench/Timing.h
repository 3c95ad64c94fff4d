// Side-by-side timing: two variants measured in alternating repetitions, so
// that whatever else the machine does falls on both alike, and each figure is
// the median of the per-repetition values.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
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

// Several variants, each timed on its own and its leftovers released by a
// step outside the timing. Every repetition runs all of them, the order
// rotated by one each time, so no variant always follows the same one (and
// finds the heap as that one left it). Ratios are per repetition against
// variant 0.
struct Timed {
    std::function<double()> run;  // does the work and returns its seconds
    std::function<void()> after;  // releases what run made; not timed
};

struct Spread {
    double seconds;    // median seconds of one repetition
    double ratio;      // median of this / variant 0 over the repetitions
    double ratioLow;   // smallest and largest of those ratios
    double ratioHigh;
    std::vector<double> each;  // seconds of every repetition
};

// The median and range of a / b over the repetitions of one Rotated run.
inline Spread RatioOf(const Spread& a, const Spread& b)
{
    std::vector<double> r;
    for (size_t i = 0; i < a.each.size(); ++i) r.push_back(a.each[i] / b.each[i]);
    return Spread{a.seconds, Median(r), *std::min_element(r.begin(), r.end()), *std::max_element(r.begin(), r.end()),
                  {}};
}

inline std::vector<Spread> Rotated(int reps, const std::vector<Timed>& variants)
{
    const size_t k = variants.size();
    std::vector<std::vector<double>> t(k);
    for (const Timed& v : variants) {  // once each, not counted: caches, heap, files
        v.run();
        if (v.after) v.after();
    }
    for (int i = 0; i < reps; ++i) {
        std::vector<double> rep(k);
        for (size_t j = 0; j < k; ++j) {
            const size_t v = (static_cast<size_t>(i) + j) % k;
            rep[v] = variants[v].run();
            if (variants[v].after) variants[v].after();
        }
        for (size_t v = 0; v < k; ++v) t[v].push_back(rep[v]);
    }
    std::vector<Spread> out;
    for (size_t v = 0; v < k; ++v) {
        std::vector<double> r;
        for (int i = 0; i < reps; ++i) r.push_back(t[v][i] / t[0][i]);
        out.push_back(Spread{Median(t[v]), Median(r), *std::min_element(r.begin(), r.end()),
                             *std::max_element(r.begin(), r.end()), t[v]});
    }
    return out;
}

}  // namespace bench
