// Hours of a game host in a few minutes: movie after movie through the module
// loaded as a host loads it, then unloaded. What the process holds afterwards
// must be what it held after the first movie.
#include <windows.h>
#include <dshow.h>
#include <tlhelp32.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "MovieView.h"
#include "PlatformFaults.h"
#include "TestWindow.h"

namespace {

struct Footprint {
    int threads = 0;
    DWORD handles = 0;
    SIZE_T privateBytes = 0;
};

// The platform's handle count and private memory figures are not there under
// Wine, so both are counted here: every handle value that the process can ask
// about, and every committed private page.
DWORD CountHandles()
{
    DWORD count = 0;
    for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
        DWORD flags;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

SIZE_T CountPrivateBytes()
{
    SIZE_T bytes = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const char* address = nullptr;
         VirtualQuery(address, &region, sizeof region) == sizeof region;
         address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
        if (static_cast<const char*>(region.BaseAddress) + region.RegionSize < address) break;
    }
    return bytes;
}

Footprint Measure()
{
    Footprint f;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++f.threads;
    CloseHandle(snapshot);
    f.handles = CountHandles();
    f.privateBytes = CountPrivateBytes();
    return f;
}

void Print(const char* when, const Footprint& f)
{
    std::printf("%-28s threads %3d  handles %5lu  private %8.1f KiB\n", when, f.threads,
                static_cast<unsigned long>(f.handles), f.privateBytes / 1024.0);
}

// Every call must come back; one that takes longer than this is a hang.
constexpr DWORD kCallLimitMs = 10000;

template <class Call>
void Answers(const char* what, int cycle, Call call)
{
    const DWORD start = GetTickCount();
    call();
    const DWORD took = GetTickCount() - start;
    ASSERT_LT(took, kCallLimitMs) << what << " in cycle " << cycle << " took " << took << " ms";
}

// One movie through the same platform calls the module makes, made directly.
void DirectCycle(HWND hwnd, const std::string& movie)
{
    IGraphBuilder* graph = nullptr;
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
    ASSERT_NE(graph, nullptr);
    IBaseFilter* renderer = nullptr;
    CoCreateInstance(CLSID_VideoMixingRenderer, nullptr, CLSCTX_INPROC, IID_IBaseFilter, reinterpret_cast<void**>(&renderer));
    ASSERT_NE(renderer, nullptr);
    graph->AddFilter(renderer, L"Video Mixing Renderer");
    IVMRFilterConfig* config = nullptr;
    renderer->QueryInterface(IID_IVMRFilterConfig, reinterpret_cast<void**>(&config));
    config->SetRenderingMode(VMRMode_Windowless);
    config->Release();
    IVMRWindowlessControl* windowless = nullptr;
    renderer->QueryInterface(IID_IVMRWindowlessControl, reinterpret_cast<void**>(&windowless));
    windowless->SetVideoClippingWindow(hwnd);
    windowless->SetBorderColor(0);
    renderer->Release();
    WCHAR path[256] = {};
    MultiByteToWideChar(CP_ACP, 0, movie.c_str(), -1, path, 255);
    graph->RenderFile(path, nullptr);
    IMediaControl* control = nullptr;
    IMediaPosition* position = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position));
    RECT rect;
    SetRect(&rect, 0, 0, 800, 600);
    windowless->SetVideoPosition(nullptr, &rect);
    control->Run();
    for (int frame = 0; frame < 3; ++frame) {
        movietest::PumpThread(15);
        REFTIME now = 0, length = 0;
        position->get_CurrentPosition(&now);
        position->get_Duration(&length);
    }
    windowless->Release();
    position->Release();
    control->Release();
    graph->Release();
}

// Under Wine, the Linux process's address space (VmSize of /proc/PID/status,
// through Wine's drive Z:), which the platform's own libraries fill without
// the Windows side seeing it; -1 where it cannot be read (Windows). Files are
// opened by Wine's server, so /proc/self is the server: this process is the
// one whose command line begins with this program's path.
double LinuxAddressSpaceMiB()
{
    static std::string status = [] {
        char self[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        // or as Wine was given it: Z:\a\b.exe is /a/b.exe
        std::string unixSelf = self;
        if (unixSelf.size() > 2 && (unixSelf[0] == 'Z' || unixSelf[0] == 'z') && unixSelf[1] == ':')
            unixSelf.erase(0, 2);
        for (char& c : unixSelf)
            if (c == '\\') c = '/';
        WIN32_FIND_DATAA entry;
        HANDLE find = FindFirstFileA("Z:\\proc\\*", &entry);
        if (find == INVALID_HANDLE_VALUE) return std::string();
        std::string found;
        do {
            if (entry.cFileName[0] < '1' || entry.cFileName[0] > '9') continue;
            const std::string dir = std::string("Z:\\proc\\") + entry.cFileName;
            std::FILE* cmdline = std::fopen((dir + "\\cmdline").c_str(), "rb");
            if (!cmdline) continue;
            char first[MAX_PATH + 1] = {};
            std::fread(first, 1, MAX_PATH, cmdline);  // up to the first NUL: argv[0]
            std::fclose(cmdline);
            if (lstrcmpiA(first, self) == 0 || lstrcmpiA(first, unixSelf.c_str()) == 0) found = dir + "\\status";
        } while (found.empty() && FindNextFileA(find, &entry));
        FindClose(find);
        return found;
    }();
    std::FILE* file = status.empty() ? nullptr : std::fopen(status.c_str(), "r");
    if (!file) return -1;
    char line[256];
    double kib = -1;
    while (std::fgets(line, sizeof line, file))
        if (std::sscanf(line, "VmSize: %lf kB", &kib) == 1) break;
    std::fclose(file);
    return kib < 0 ? -1 : kib / 1024;
}

Footprint Growth(const Footprint& from, const Footprint& to)
{
    Footprint g;
    g.threads = to.threads - from.threads;
    g.handles = to.handles > from.handles ? to.handles - from.handles : 0;
    g.privateBytes = to.privateBytes > from.privateBytes ? to.privateBytes - from.privateBytes : 0;
    return g;
}

TEST(LongRunTest, TwoHundredMoviesLeaveNothingBehind)
{
    // Two H.264 movies: Wine 8.0 keeps one thread for good of every graph that
    // has rendered an uncompressed AVI, made by the module or not, so those
    // would measure the platform rather than the module.
    const std::string movies[2] = {movietest::MediaPath("quarters.mp4"), movietest::MediaPath("sample.mp4")};
    HMODULE module = LoadLibraryA("Movie.dll");
    ASSERT_NE(module, nullptr);
    auto getView = reinterpret_cast<cMovieView* (*)()>(
        reinterpret_cast<void*>(GetProcAddress(module, "_Z13GetcMovieViewv")));
    ASSERT_NE(getView, nullptr);
    cMovieView* view = getView();

    Footprint afterFirst;
    double spaceAtTen = -1;
    {
        movietest::TestWindow window;
        window.SetView(view);
        view->Create(window.Handle());

        const int cycles = 200;
        for (int cycle = 0; cycle < cycles; ++cycle) {
            Answers("SetMovie", cycle, [&] { view->SetMovie(movies[cycle % 2].c_str(), "cycle"); });
            Answers("Play", cycle, [&] { view->Play(false, false); });
            bool played = false;
            for (int frame = 0; frame < 3; ++frame) {
                window.Pump(15);
                Answers("Draw", cycle, [&] { view->Draw(); });
                Answers("IsPlaying", cycle, [&] { played = view->IsPlaying() || played; });
            }
            EXPECT_TRUE(played) << "cycle " << cycle;
            // Half the cycles end with Stop, the others leave the movie to the
            // next SetMovie, as a host that goes from movie to movie does.
            if (cycle % 4 < 2 || cycle == cycles - 1) Answers("Stop", cycle, [&] { view->Stop(); });
            if (cycle == 0) {
                movietest::PumpThread(300);
                afterFirst = Measure();
                Print("after the first movie", afterFirst);
            }
            // The address space a graph leaves behind, over the first ten
            // after the first: a platform that keeps a part of every graph
            // would end the process long before 200.
            // The address space left after 16 movies, of the 4 GiB a 32-bit
            // process has: Wine 8.0 takes about 3400 MiB by the first movie,
            // 10 to 20 MiB a movie over the next ten and 1 to 3 MiB a movie
            // after them (3480 to 3620 MiB after 11 movies, about 3600 after
            // 200). A platform that keeps far more of every graph would end the
            // process long before 200.
            if (cycle == 10) spaceAtTen = LinuxAddressSpaceMiB();
            // Where the fault did not show by the 17th movie it may still
            // come later in the run (3696 MiB after 17 movies, then the
            // platform's "LLVM ERROR: Unable to allocate section memory" in
            // one run under Wine 10): on its platform the limit holds after
            // every movie, and the run stops where the fault shows.
            if (cycle > 16 && spaceAtTen >= 0 && movietest::InForce(movietest::kWine10AddressSpacePerGraph)) {
                const double space = LinuxAddressSpaceMiB();
                if (space >= 3750.0) {
                    std::printf("address space: %.1f MiB after %d movies\n", space, cycle + 1);
                    if (movietest::KnownPlatformFault(movietest::kWine10AddressSpacePerGraph,
                                                      [&] { EXPECT_LT(space, 3750.0) << "MiB of address space taken"; }))
                        return;  // the platform would end the process within the next few movies
                }
            }
            if (cycle == 16 && spaceAtTen >= 0) {
                const double space = LinuxAddressSpaceMiB();
                std::printf("address space: %.1f MiB after 11 movies, %.1f MiB after 17\n", spaceAtTen, space);
                if (movietest::KnownPlatformFault(movietest::kWine10AddressSpacePerGraph,
                                                  [&] { EXPECT_LT(space, 3750.0) << "MiB of address space taken"; }))
                    return;  // the platform would end the process within the next few movies
            }
            if (HasFatalFailure()) return;
        }
        movietest::PumpThread(300);
        Print("after 200 movies", Measure());
    }
    ASSERT_TRUE(FreeLibrary(module));
    movietest::PumpThread(500);
    const Footprint atEnd = Measure();
    Print("after FreeLibrary", atEnd);
    const Footprint moduleGrowth = Growth(afterFirst, atEnd);

    // Wine 8.0 itself keeps some handles of every graph for good (34 for a
    // graph like this one, seen with direct calls as well). So the same calls
    // are made directly, here, and the module may grow by what 199 direct
    // movies grow by, and no more: a reference it failed to give back would
    // keep a whole graph per movie, with its threads and far more memory.
    CoInitialize(nullptr);
    Footprint directGrowth;
    {
        movietest::TestWindow window;
        const int cycles = 40;
        DirectCycle(window.Handle(), movies[0]);
        movietest::PumpThread(300);
        const Footprint directStart = Measure();
        for (int cycle = 1; cycle < cycles; ++cycle) {
            DirectCycle(window.Handle(), movies[cycle % 2]);
            if (HasFatalFailure()) return;
        }
        movietest::PumpThread(500);
        const Footprint directEnd = Measure();
        Print("after 40 direct movies", directEnd);
        directGrowth = Growth(directStart, directEnd);
    }
    CoUninitialize();

    const double scale = 199.0 / 39.0;
    std::printf("growth over 199 movies: module %d threads, %lu handles, %.1f KiB; direct (scaled) %.1f threads, "
                "%.1f handles, %.1f KiB\n",
                moduleGrowth.threads, static_cast<unsigned long>(moduleGrowth.handles),
                moduleGrowth.privateBytes / 1024.0, directGrowth.threads * scale, directGrowth.handles * scale,
                directGrowth.privateBytes * scale / 1024.0);
    // slack: two threads, a handle per 4 movies and 4 MiB of heap that the
    // platform's allocators take and give back as they please
    EXPECT_LE(moduleGrowth.threads, directGrowth.threads * scale + 2);
    EXPECT_LE(moduleGrowth.handles, directGrowth.handles * scale + 50);
    EXPECT_LE(moduleGrowth.privateBytes, directGrowth.privateBytes * scale + 4.0 * 1024 * 1024);
}

}  // namespace
