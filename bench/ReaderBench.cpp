// The background set's reader on the Windows runtime (MinGW's libstdc++ under
// Wine): the module's own reading, compiled in, with a callback that keeps
// nothing, against a bare std::ifstream extraction loop over the same file;
// and the reading with positions that moviehost list uses.
// It tells whether what the native figures show of the reader holds on the
// product's platform too.
//
// Usage: ReaderBench.exe [ENTRIES]   (default 100000; the file is written to
//        the current folder as reader-bench.ini)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BackgroundList.h"
#include "Timing.h"

int main(int argc, char** argv)
{
    const long n = argc > 1 ? std::atol(argv[1]) : 100000;
    const char* path = "reader-bench.ini";
    {
        std::FILE* f = std::fopen(path, "w");
        if (!f) return 2;
        for (long i = 0; i < n; ++i) std::fprintf(f, "bg%07ld.ani %ld %ld\n", i, 1 + i % 64, 40 + i % 100);
        std::fclose(f);
    }
    long checksum = 0;
    bool countsRight = true;
    // What a background set's Create reads with.
    auto reader = [&] {
        const double t0 = bench::Seconds();
        std::ifstream in(path);
        long got = 0;
        ReadBackgroundEntries(in, [&](const BackgroundListEntry& e) {
            ++got;
            checksum += e.nValue1 + e.nValue2;
        });
        const double t = bench::Seconds() - t0;
        if (got != n) countsRight = false;
        return t;
    };
    auto bare = [&] {
        const double t0 = bench::Seconds();
        std::ifstream in(path);
        std::string name;
        int a, b;
        long got = 0;
        while (in >> name >> a >> b) {
            ++got;
            checksum += a + b;
        }
        const double t = bench::Seconds() - t0;
        if (got != n) countsRight = false;
        return t;
    };
    // What moviehost list reads with: the positions of the fields too.
    auto withPositions = [&] {
        const double t0 = bench::Seconds();
        std::ifstream in(path);
        long got = 0;
        ReadBackgroundList(in, [&](const BackgroundListEntry& e) {
            ++got;
            checksum += e.nValue1 + e.nValue2;
        });
        const double t = bench::Seconds() - t0;
        if (got != n) countsRight = false;
        return t;
    };
    // The bare loop asking the stream buffer for its position before every
    // field, as the reading with positions does to know where each field lies.
    auto positioned = [&] {
        const double t0 = bench::Seconds();
        std::ifstream in(path);
        std::string name;
        int a, b;
        long got = 0;
        auto where = [&] { checksum += static_cast<long>(in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in)); };
        for (;;) {
            where();
            if (!(in >> name)) break;
            where();
            if (!(in >> a)) break;
            where();
            if (!(in >> b)) break;
            ++got;
            checksum += a + b;
        }
        const double t = bench::Seconds() - t0;
        if (got != n) countsRight = false;
        return t;
    };
    reader();
    bare();
    const bench::Pair p = bench::SideBySide(21, reader, bare);
    const bench::Pair r = bench::SideBySide(21, withPositions, bare);
    const bench::Pair q = bench::SideBySide(21, positioned, bare);
    std::remove(path);
    if (!countsRight) {
        std::fprintf(stderr, "a reading did not give every entry\n");
        return 1;
    }
    std::printf("\n## Under Wine: the module's list reading against a bare std::ifstream loop, %ld entries\n\n", n);
    std::printf("| what | reps | ns/entry | bare loop, ns/entry | ratio (median) | ratio range |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    std::printf("| the background set's reading | 21 | %.1f | %.1f | %.3f | %.3f - %.3f |\n", p.module / n * 1e9,
                p.direct / n * 1e9, p.ratio, p.ratioLow, p.ratioHigh);
    std::printf("| the reading with positions (moviehost list) | 21 | %.1f | %.1f | %.3f | %.3f - %.3f |\n",
                r.module / n * 1e9, r.direct / n * 1e9, r.ratio, r.ratioLow, r.ratioHigh);
    std::printf("| bare loop plus stream position before each field | 21 | %.1f | %.1f | %.3f | %.3f - %.3f |\n",
                q.module / n * 1e9, q.direct / n * 1e9, q.ratio, q.ratioLow, q.ratioHigh);
    if (checksum == 42) std::printf(" ");
    return 0;
}
