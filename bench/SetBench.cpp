// The background set against the least a reader and a caller could do:
//   - Create over list files of 10^4, 10^5 and 10^6 entries, against a bare
//     std::ifstream extraction loop (name, int, int) over the same file, and
//     against the floor: that loop plus what the set cannot leave out, one
//     background allocated, constructed and created per entry and its pointer
//     appended to a list;
//   - the reading steps that Create once took per field (a std::ws, a stream
//     position), each added to the bare loop;
//   - Run and Draw through the set, against the same two calls made directly
//     on the active background.
// The animation library is the do-nothing one (NullBackground.cpp), so what
// Create costs beyond the floor is the module's own.
//
// Every variant runs under the same conditions: what it made is released
// after its timing (Create's Destroy, the floor's backgrounds and list), every
// repetition runs all variants in an order rotated by one, and the allocator
// is set once at the start so that no variant changes what the next finds.
//
// Usage: SetBench [--give-back] [WORKDIR]   (list files are written below
//            WORKDIR, default .). The heap keeps the memory freed (a warm
//            heap, as in a host that has run a while); with --give-back,
//            glibc returns it to the system after every release, so every
//            variant page-faults its memory afresh (the reading table only).
//        SetBench --only create|floor|bare|none N [WORKDIR]
//            one variant alone over a list of N entries, ten times, with its
//            release: the run to put under a profiler or an instruction
//            counter (callgrind, perf stat, strace -c); none writes the list
//            file only, what the others take away from their counts;
//            --create N is --only create N
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "Background.h"
#include "PerMovie.h"
#include "Timing.h"

namespace fs = std::filesystem;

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

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "SetBench: %s\n", what.c_str());
    std::exit(1);
}

// Fixes glibc's thresholds. Left alone, glibc raises them whenever a large
// block is freed, so a variant run after a large release would find its
// memory mapped already while the same variant run before it would not.
const char* SetAllocator(bool giveBack)
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // glibc's starting value, now fixed
    mallopt(M_TRIM_THRESHOLD, giveBack ? 128 * 1024 : 1 << 30);
    return giveBack ? "glibc, thresholds fixed at 128 KiB: freed memory goes back to the system"
                    : "glibc, thresholds fixed, no trimming: freed memory stays in the heap";
#else
    (void)giveBack;
    return "the platform's own heap, as it is";
#endif
}

// A list file of n entries as people write them: one entry a line, a name of
// a file, a frame count and a frame length. Returns its folder.
fs::path MakeList(const fs::path& work, long n)
{
    const fs::path dir = work / "lists" / std::to_string(n);
    fs::create_directories(dir / "client_config");
    const std::string path = (dir / "client_config" / "permovie.ini").string();
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) Fail("cannot write " + path);
    for (long i = 0; i < n; ++i) std::fprintf(f, "bg%07ld.ani %ld %ld\n", i, 1 + i % 64, 40 + i % 100);
    std::fclose(f);
    return dir;
}

// The module opens client_config\permovie.ini of the current folder; so do
// the other variants, by the same relative path.
const char* ListPath()
{
#if defined(_WIN32)
    return "client_config\\permovie.ini";
#else
    return "client_config/permovie.ini";
#endif
}

// What a reading may do per field on top of the extraction.
struct Extras {
    bool ws;        // skip white space before every field as a step of its own
    bool position;  // ask the stream buffer for its position before every field
};

long BareLoop(const Extras& x, long& checksum)
{
    std::ifstream in(ListPath());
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
    }
    return n;
}

// The floor: the bare loop and the work that the set must do per entry, in
// the set's own order (storage, constructor, Create, into the list).
long Floor(std::vector<cBackground*>& list)
{
    std::ifstream in(ListPath());
    std::string name;
    int a, b;
    while (in >> name >> a >> b) {
        cBackground* bg = new cBackground;
        bg->Create(name.c_str(), a, b, true);
        list.push_back(bg);
    }
    return static_cast<long>(list.size());
}

void ReleaseFloor(std::vector<cBackground*>& list)
{
    for (cBackground* bg : list) {
        bg->Destroy();
        delete bg;
    }
    std::vector<cBackground*>().swap(list);
}

struct Row {
    long n;
    int reps;
    bench::Spread bare, floor, create;
};

// Where the figures come from, for the headings.
#if defined(_WIN32)
const char kWhere[] = "under Wine, through Movie.dll";
#else
const char kWhere[] = "natively";
#endif

void ReadingBench(const fs::path& work, const char* allocator, bool giveBack)
{
#if defined(__GLIBC__)
    const char* state = giveBack ? ", memory given back" : ", heap kept";
#else
    const char* state = "";  // the platform's heap, left as it is
    (void)giveBack;
#endif
    std::printf("\n## Reading the list file %s%s: cPerMovie::Create against the floor and the bare loop\n\n", kWhere,
                state);
    std::printf("Allocator: %s. Releases outside the timing, order rotated.\n\n", allocator);
    std::printf("| entries | reps | bare loop, ns/entry | floor, ns/entry | Create, ns/entry | floor / bare (median, range) "
                "| Create / bare (median, range) | Create / floor (median, range) |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    const long sizes[] = {10000, 100000, 1000000};
    const int reps[] = {101, 31, 11};
    const fs::path home = fs::current_path();
    std::vector<Row> rows;
    for (int s = 0; s < 3; ++s) {
        const long n = sizes[s];
        fs::current_path(MakeList(work, n));

        long checksum = 0;
        bool countsRight = true;
        cPerMovie* set = Opaque(new cPerMovie);
        std::vector<cBackground*> list;
        const std::vector<bench::Timed> variants = {
            {[&] {
                 const double t0 = bench::Seconds();
                 const long got = BareLoop({false, false}, checksum);
                 const double t = bench::Seconds() - t0;
                 countsRight = countsRight && got == n;
                 return t;
             },
             nullptr},
            {[&] {
                 const double t0 = bench::Seconds();
                 const long got = Floor(list);
                 const double t = bench::Seconds() - t0;
                 countsRight = countsRight && got == n;
                 return t;
             },
             [&] { ReleaseFloor(list); }},
            {[&] {
                 const double t0 = bench::Seconds();
                 set->Create();
                 const double t = bench::Seconds() - t0;
                 countsRight = countsRight && static_cast<long>(((*set).*SetFields::kList).size()) == n;
                 return t;
             },
             [&] { set->Destroy(); }},
        };
        const std::vector<bench::Spread> r = bench::Rotated(reps[s], variants);
        delete set;
        fs::current_path(home);
        if (!countsRight) Fail(std::to_string(n) + " entries: a reading did not give every entry");
        if (checksum == 42) std::printf(" ");  // uses the checksum
        const bench::Spread overFloor = bench::RatioOf(r[2], r[1]);
        std::printf("| %ld | %d | %.1f | %.1f | %.1f | %.3f (%.3f - %.3f) | %.3f (%.3f - %.3f) | %.3f (%.3f - %.3f) |\n", n,
                    reps[s], r[0].seconds / n * 1e9, r[1].seconds / n * 1e9, r[2].seconds / n * 1e9, r[1].ratio,
                    r[1].ratioLow, r[1].ratioHigh, r[2].ratio, r[2].ratioLow, r[2].ratioHigh, overFloor.ratio,
                    overFloor.ratioLow, overFloor.ratioHigh);
        rows.push_back(Row{n, reps[s], r[0], r[1], r[2]});
    }
    // Linear: the time per entry at 10^5 and 10^6 entries within 15 % of that at 10^4.
    auto perEntry = [](const Row& row, const bench::Spread& v) { return v.seconds / row.n; };
    const double c5 = perEntry(rows[1], rows[1].create) / perEntry(rows[0], rows[0].create);
    const double c6 = perEntry(rows[2], rows[2].create) / perEntry(rows[0], rows[0].create);
    const double f5 = perEntry(rows[1], rows[1].floor) / perEntry(rows[0], rows[0].floor);
    const double f6 = perEntry(rows[2], rows[2].floor) / perEntry(rows[0], rows[0].floor);
    const bool linear = c5 > 0.85 && c5 < 1.15 && c6 > 0.85 && c6 < 1.15;
    std::printf("\nTime per entry relative to 10^4 entries: Create 10^5 %.2f, 10^6 %.2f; floor 10^5 %.2f, 10^6 %.2f. "
                "Create within 15 %% of its 10^4 figure at both sizes: %s\n",
                c5, c6, f5, f6, linear ? "yes" : "no");
}

// The reading steps that Create once took per field, each on top of the bare
// loop: what made it ten times the bare loop before it read with the
// extraction alone.
void ReadingStepsBench(const fs::path& work)
{
    const long n = 100000;
    std::printf("\n## The reading steps Create no longer takes, each added to the bare loop, %s, %ld entries\n\n", kWhere, n);
    std::printf("| bare loop plus | ns/entry | bare loop, ns/entry | ratio (median) | ratio range |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    const fs::path home = fs::current_path();
    fs::current_path(MakeList(work, n));
    long checksum = 0;
    auto loop = [&](Extras x) {
        return bench::Timed{[&checksum, x] {
                                const double t0 = bench::Seconds();
                                BareLoop(x, checksum);
                                return bench::Seconds() - t0;
                            },
                            nullptr};
    };
    const std::vector<bench::Spread> r =
        bench::Rotated(21, {loop({false, false}), loop({true, false}), loop({false, true})});
    fs::current_path(home);
    const char* what[] = {nullptr, "std::ws before each field", "stream position before each field"};
    for (int v = 1; v < 3; ++v)
        std::printf("| %s | %.1f | %.1f | %.3f | %.3f - %.3f |\n", what[v], r[v].seconds / n * 1e9,
                    r[0].seconds / n * 1e9, r[v].ratio, r[v].ratioLow, r[v].ratioHigh);
    if (checksum == 42) std::printf(" ");
}

void FrameBench(const fs::path& work)
{
    std::printf("\n## Per frame, %s: cPerMovie::Run + Draw against the same calls on the background\n\n", kWhere);
    const fs::path home = fs::current_path();
    fs::current_path(MakeList(work, 1));
    cPerMovie* set = Opaque(new cPerMovie);
    set->Create();
    fs::current_path(home);
    set->SetActive();
    set->Show(true);
    cBackground* active = Opaque((*set).*SetFields::kActive);
    if (!active) Fail("no active background");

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

// One variant alone, ten times over a list of n entries, with its release:
// the run to put under a profiler or an instruction counter.
void Only(const fs::path& work, const std::string& variant, long n)
{
    fs::current_path(MakeList(work, n));
    cPerMovie* set = Opaque(new cPerMovie);
    std::vector<cBackground*> list;
    long checksum = 0;
    for (int i = 0; i < 10; ++i) {
        if (variant == "create") {
            set->Create();
            set->Destroy();
        } else if (variant == "floor") {
            Floor(list);
            ReleaseFloor(list);
        } else if (variant == "bare") {
            BareLoop({false, false}, checksum);
        } else if (variant != "none") {  // none: the list file alone, to subtract
            Fail("no variant '" + variant + "': create, floor, bare or none");
        }
    }
    delete set;
    if (checksum == 42) std::printf(" ");
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string only;
    long onlyEntries = 0;
    bool giveBack = false;
    if (args.size() >= 2 && args[0] == "--create") {
        only = "create";
        onlyEntries = std::atol(args[1].c_str());
        args.erase(args.begin(), args.begin() + 2);
    } else if (args.size() >= 3 && args[0] == "--only") {
        only = args[1];
        onlyEntries = std::atol(args[2].c_str());
        args.erase(args.begin(), args.begin() + 3);
    } else if (!args.empty() && args[0] == "--give-back") {
        giveBack = true;
        args.erase(args.begin());
    }
    const fs::path work = fs::absolute(args.empty() ? fs::path(".") : fs::path(args[0]));
    const char* allocator = SetAllocator(giveBack);
    if (!only.empty()) {
        if (onlyEntries <= 0) Fail("a number of entries above 0, please");
        Only(work, only, onlyEntries);
        return 0;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ReadingBench(work, allocator, giveBack);
    if (giveBack) return 0;
    ReadingStepsBench(work);
    FrameBench(work);
    return 0;
}
