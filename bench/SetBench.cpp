// The background set against the least a reader and a caller could do:
//   - Create over list files of 10^4, 10^5 and 10^6 entries, against a bare
//     std::ifstream extraction loop (name, int, int) over the same file;
//   - Run and Draw through the set, against the same two calls made directly
//     on the active background.
// The animation library is the do-nothing one (NullBackground.cpp), so the
// figures are the module's own cost.
//
// Usage: SetBench [WORKDIR]   (list files are written below WORKDIR, default .)
//        SetBench --create N [WORKDIR]
//            only Create and Destroy over a list of N entries, ten times: the
//            run to put under a profiler (callgrind, perf, strace -c)
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Background.h"
#include "PerMovie.h"
#include "Timing.h"

namespace {

// Reads the set's protected list, to check that Create loaded what the file
// holds and to reach the active background for the direct calls.
struct SetFields : cPerMovie {
    static constexpr std::vector<cBackground*> cPerMovie::*kList = &SetFields::m_vecBackground;
    static constexpr cBackground* cPerMovie::*kActive = &SetFields::m_pActive;
};

// Keeps the compiler from seeing through a pointer: the host calls the set
// through its table of virtual operations, as it would across the library.
template <class T>
T* Opaque(T* p)
{
    asm volatile("" : "+r"(p));
    return p;
}

void MakeDirs(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

// A list file of n entries as people write them: one entry a line, a name of
// a file, a frame count and a frame length.
std::string MakeList(const std::string& dir, long n)
{
    MakeDirs(dir + "/client_config");
    const std::string path = dir + "/client_config/permovie.ini";
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        std::exit(2);
    }
    for (long i = 0; i < n; ++i) std::fprintf(f, "bg%07ld.ani %ld %ld\n", i, 1 + i % 64, 40 + i % 100);
    std::fclose(f);
    return path;
}

long BareLoop(const char* path, long& checksum)
{
    std::ifstream in(path);
    std::string name;
    int a, b;
    long n = 0;
    while (in >> name >> a >> b) {
        ++n;
        checksum += a + b + static_cast<long>(name.size());
    }
    return n;
}

void ReadingBench(const std::string& work)
{
    std::printf("\n## Reading the list file: cPerMovie::Create against a bare std::ifstream loop\n\n");
    std::printf("| entries | reps | Create, ns/entry | bare loop, ns/entry | ratio (median) | ratio range |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|\n");
    const long sizes[] = {10000, 100000, 1000000};
    const int reps[] = {101, 31, 11};
    double perEntry[3] = {};
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) std::exit(2);
    for (int s = 0; s < 3; ++s) {
        const long n = sizes[s];
        const std::string dir = work + "/lists/" + std::to_string(n);
        const std::string path = MakeList(dir, n);
        // The module reads client_config/permovie.ini of the current folder.
        if (chdir(dir.c_str()) != 0) std::exit(2);
        const char* rel = "client_config/permovie.ini";

        long checksum = 0;
        bool countsRight = true;
        cPerMovie* set = Opaque(new cPerMovie);
        auto viaModule = [&] {
            const double t0 = bench::Seconds();
            set->Create();
            const double t = bench::Seconds() - t0;
            if (static_cast<long>(((*set).*SetFields::kList).size()) != n) countsRight = false;
            set->Destroy();
            return t;
        };
        auto bare = [&] {
            const double t0 = bench::Seconds();
            const long got = BareLoop(rel, checksum);
            const double t = bench::Seconds() - t0;
            if (got != n) countsRight = false;
            return t;
        };
        viaModule();  // warm the page cache and the heap
        bare();
        const bench::Pair p = bench::SideBySide(reps[s], viaModule, bare);
        delete set;
        if (chdir(cwd) != 0) std::exit(2);
        if (!countsRight) {
            std::fprintf(stderr, "%ld entries: a reading did not give every entry\n", n);
            std::exit(1);
        }
        perEntry[s] = p.module / n * 1e9;
        std::printf("| %ld | %d | %.1f | %.1f | %.3f | %.3f - %.3f |\n", n, reps[s], p.module / n * 1e9,
                    p.direct / n * 1e9, p.ratio, p.ratioLow, p.ratioHigh);
        if (checksum == 42) std::printf(" ");  // uses the checksum
    }
    std::printf("\nCreate, time per entry relative to 10^4 entries: 10^5 %.2f, 10^6 %.2f\n",
                perEntry[1] / perEntry[0], perEntry[2] / perEntry[0]);
}

// What the gap between Create and the bare loop is made of: the bare loop
// with, one by one, the extra work that Create's reading does per field and per
// entry, each against the bare loop in the same repetitions.
struct Extras {
    bool ws;        // skip white space before every field as a step of its own
    bool position;  // ask the stream buffer for its position before every field
    bool keep;      // a background object per entry, kept in a list
};

long LoopWith(const char* path, const Extras& x, long& checksum)
{
    std::ifstream in(path);
    std::vector<cBackground*> list;
    std::string name;
    int a, b;
    long n = 0;
    auto field = [&] {
        if (x.ws) in >> std::ws;
        if (x.position) checksum += static_cast<long>(in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    };
    for (;;) {
        field();
        if (!(in >> name)) break;
        field();
        if (!(in >> a)) break;
        field();
        if (!(in >> b)) break;
        ++n;
        checksum += a + b + static_cast<long>(name.size());
        if (x.keep) {
            cBackground* bg = new cBackground;
            bg->Create(name.c_str(), a, b, true);
            list.push_back(bg);
        }
    }
    for (cBackground* bg : list) {
        bg->Destroy();
        delete bg;
    }
    return n;
}

void BreakdownBench(const std::string& work)
{
    const long n = 100000;
    std::printf("\n## Work beyond the bare loop, piece by piece, %ld entries\n\n", n);
    std::printf("| bare loop plus | ns/entry | bare loop, ns/entry | ratio (median) | ratio range |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    const std::string dir = work + "/lists/" + std::to_string(n);
    MakeList(dir, n);
    const std::string path = dir + "/client_config/permovie.ini";
    struct Row {
        const char* what;
        Extras x;
    };
    const Row rows[] = {
        {"std::ws before each field", {true, false, false}},
        {"stream position before each field", {false, true, false}},
        {"a background object per entry, in a list (what Create must do)", {false, false, true}},
        {"std::ws and a background object", {true, false, true}},
        {"all three (what Create did while it asked for positions)", {true, true, true}},
    };
    long checksum = 0;
    for (const Row& row : rows) {
        auto with = [&] {
            const double t0 = bench::Seconds();
            LoopWith(path.c_str(), row.x, checksum);
            return bench::Seconds() - t0;
        };
        auto bare = [&] {
            const double t0 = bench::Seconds();
            BareLoop(path.c_str(), checksum);
            return bench::Seconds() - t0;
        };
        with();
        bare();
        const bench::Pair p = bench::SideBySide(21, with, bare);
        std::printf("| %s | %.1f | %.1f | %.3f | %.3f - %.3f |\n", row.what, p.module / n * 1e9, p.direct / n * 1e9,
                    p.ratio, p.ratioLow, p.ratioHigh);
    }
    if (checksum == 42) std::printf(" ");
}

void FrameBench(const std::string& work)
{
    std::printf("\n## Per frame: cPerMovie::Run + Draw against the same calls on the background\n\n");
    const std::string dir = work + "/lists/1";
    MakeList(dir, 1);
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd) || chdir(dir.c_str()) != 0) std::exit(2);
    cPerMovie* set = Opaque(new cPerMovie);
    set->Create();
    if (chdir(cwd) != 0) std::exit(2);
    set->SetActive();
    set->Show(true);
    cBackground* active = Opaque((*set).*SetFields::kActive);
    if (!active) {
        std::fprintf(stderr, "no active background\n");
        std::exit(1);
    }

    const long frames = 1000000;
    auto viaSet = [&] {
        cPerMovie* host = Opaque(set);
        const double t0 = bench::Seconds();
        for (long i = 0; i < frames; ++i) {
            host->Run(static_cast<DWORD>(i));
            host->Draw();
        }
        return bench::Seconds() - t0;
    };
    auto direct = [&] {
        cBackground* bg = Opaque(active);
        const double t0 = bench::Seconds();
        for (long i = 0; i < frames; ++i) {
            bg->Run(static_cast<DWORD>(i));
            bg->Draw();
        }
        return bench::Seconds() - t0;
    };
    viaSet();
    direct();
    const bench::Pair p = bench::SideBySide(31, viaSet, direct);
    set->Destroy();
    delete set;
    std::printf("| what | reps x frames | through the set, ns/frame | direct, ns/frame | ratio (median) | ratio range |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    std::printf("| Run + Draw | 31 x %ld | %.2f | %.2f | %.2f | %.2f - %.2f |\n", frames, p.module / frames * 1e9,
                p.direct / frames * 1e9, p.ratio, p.ratioLow, p.ratioHigh);
}

void CreateOnly(const std::string& work, long n)
{
    const std::string dir = work + "/lists/" + std::to_string(n);
    MakeList(dir, n);
    if (chdir(dir.c_str()) != 0) std::exit(2);
    cPerMovie* set = Opaque(new cPerMovie);
    for (int i = 0; i < 10; ++i) {
        set->Create();
        set->Destroy();
    }
    delete set;
}

}  // namespace

int main(int argc, char** argv)
{
    long createOnly = 0;
    if (argc > 2 && std::string(argv[1]) == "--create") {
        createOnly = std::atol(argv[2]);
        argv += 2;
        argc -= 2;
    }
    std::string work = argc > 1 ? argv[1] : ".";
    if (work[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return 2;
        work = std::string(cwd) + "/" + work;
    }
    if (createOnly > 0) {
        CreateOnly(work, createOnly);
        return 0;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ReadingBench(work);
    BreakdownBench(work);
    FrameBench(work);
    return 0;
}
