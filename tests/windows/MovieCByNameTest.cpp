// MovieC.dll as a C#, Python or Delphi binding uses it: loaded with
// LoadLibrary, each function found by its name with GetProcAddress and called
// through a pointer of the signature the binding writes down. This program
// links neither MovieC.dll nor Movie.dll and includes no header of theirs.
#include <windows.h>
#include <dshow.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformFaults.h"
#include "TestWindow.h"

using movietest::MediaPath;
using movietest::TestWindow;

namespace {

// What a binding declares: the statuses and the signatures.
constexpr int kOk = 0;
// Left in mm_last_error by a call on a null handle; mm_backgrounds_create also returns it as its
// answer.
constexpr int kNullHandle = -1;

// The calling convention is part of each signature: on 32-bit x86 the caller clears the arguments
// under __cdecl, and a pointer declared otherwise would unbalance the stack. One type serves every
// function of the same shape, so the name passed to Get must be matched to its type by hand.
typedef void*(__cdecl* MakeFn)(void);
typedef void(__cdecl* HandleFn)(void*);
typedef int(__cdecl* AskFn)(void*);
typedef int(__cdecl* CreateFn)(void*, HWND);
typedef void(__cdecl* SetMovieFn)(void*, const char*, const char*);
typedef void(__cdecl* FlagFn)(void*, int);
// unsigned long is 32 bits wide on Windows, in 64-bit programs too, so a binding has to declare a
// 32-bit unsigned integer here.
typedef void(__cdecl* RunFn)(void*, unsigned long);
typedef int(__cdecl* StatusFn)(void);
typedef const char*(__cdecl* VersionFn)(void);
typedef const char*(__cdecl* StatusTextFn)(int);

// EveryFunctionIsFoundUnderItsName looks up exactly this list, so a newly exported function is
// covered there only once its name is added.
const char* const kNames[] = {
    "mm_module_view", "mm_view_new", "mm_view_free", "mm_view_create", "mm_view_set_movie",
    "mm_view_play", "mm_view_stop", "mm_view_destroy", "mm_view_draw", "mm_view_is_playing",
    "mm_view_show", "mm_view_is_show", "mm_view_loop", "mm_view_is_loop",
    "mm_backgrounds_new", "mm_backgrounds_free", "mm_backgrounds_create", "mm_backgrounds_destroy",
    "mm_backgrounds_set_active", "mm_backgrounds_show", "mm_backgrounds_is_show",
    "mm_backgrounds_run", "mm_backgrounds_draw", "mm_backgrounds_end", "mm_backgrounds_is_end",
    "mm_last_error", "mm_status_text", "mm_version",
};

// Owns one LoadLibrary reference to MovieC.dll. It can't be copied, since two owners would each
// free the same reference. Function pointers got from it are good only while the module stays
// loaded.
class Library {
public:
    Library() : module_(LoadLibraryA("MovieC.dll")) {}
    ~Library()
    {
        // The handle is null after a failed load and after Unload; in both cases there is no
        // reference to give back.
        if (module_) FreeLibrary(module_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    void Unload()
    {
        FreeLibrary(module_);
        // Without this the destructor would free the module a second time.
        module_ = nullptr;
    }
    FARPROC Find(const char* name) const { return GetProcAddress(module_, name); }
    template <class F>
    F Get(const char* name) const
    {
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // can't stand in a function that returns one. A missing name is reported and Get returns
        // null.
        FARPROC f = Find(name);
        EXPECT_NE(f, nullptr) << name;
        return reinterpret_cast<F>(reinterpret_cast<void*>(f));
    }

private:
    HMODULE module_;
};

// Whether the calling thread can create COM objects: the module's view gives
// it COM, and takes it back when it is destroyed.
bool ThreadHasCom()
{
    // Only CO_E_NOTINITIALIZED counts as having no COM. Any other result, even a failure to create
    // the graph, means that COM answered on this thread.
    IUnknown* p = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                        reinterpret_cast<void**>(&p));
    if (p) p->Release();
    return hr != CO_E_NOTINITIALIZED;
}

// What another thread reads as its own status.
struct Seen {
    // Filled in by the test before the thread starts; status is what the thread writes back.
    StatusFn lastError;
    int status;
};
DWORD WINAPI ReadStatus(LPVOID p)
{
    auto* seen = static_cast<Seen*>(p);
    // The call has to be made here, on the new thread, because the status belongs to the calling
    // thread.
    seen->status = seen->lastError();
    return 0;
}

TEST(MovieCByName, EveryFunctionIsFoundUnderItsName)
{
    Library lib;
    ASSERT_TRUE(lib.Loaded()) << "LoadLibrary(MovieC.dll): error " << GetLastError();
    // EXPECT keeps the loop going, so one run lists every missing name.
    for (const char* name : kNames) EXPECT_NE(lib.Find(name), nullptr) << name;
}

TEST(MovieCByName, PlaysAMovieThroughTheNamesAlone)
{
    // Declared before the library and so destroyed after it: the module is unloaded while the
    // window still exists.
    TestWindow window;
    Library lib;
    ASSERT_TRUE(lib.Loaded());
    const auto viewNew = lib.Get<MakeFn>("mm_view_new");
    const auto viewFree = lib.Get<HandleFn>("mm_view_free");
    const auto create = lib.Get<CreateFn>("mm_view_create");
    const auto setMovie = lib.Get<SetMovieFn>("mm_view_set_movie");
    const auto play = lib.Get<HandleFn>("mm_view_play");
    const auto stop = lib.Get<HandleFn>("mm_view_stop");
    const auto draw = lib.Get<HandleFn>("mm_view_draw");
    const auto isPlaying = lib.Get<AskFn>("mm_view_is_playing");
    const auto isShow = lib.Get<AskFn>("mm_view_is_show");
    const auto loop = lib.Get<FlagFn>("mm_view_loop");
    const auto isLoop = lib.Get<AskFn>("mm_view_is_loop");
    const auto lastError = lib.Get<StatusFn>("mm_last_error");

    void* view = viewNew();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(lastError(), kOk);
    EXPECT_EQ(create(view, window.Handle()), 1);
    // The handler captures the view by reference and draws with it whenever it is called, so it
    // must be taken out before the view is freed.
    window.SetPaint([&] { draw(view); });
    setMovie(view, MediaPath("quarters.mp4").c_str(), "quarters");
    EXPECT_EQ(isShow(view), 1);
    EXPECT_EQ(isPlaying(view), 1) << "a set movie before its end reads as playing";
    loop(view, 1);
    EXPECT_EQ(isLoop(view), 1);

    play(view);
    // Waits for two opposite corners, so that a half-drawn picture doesn't pass for a whole one.
    // The result is not looked at here: after a timeout the points below fail and show which
    // colours were there.
    window.PumpUntil([&] { return window.ColourAt(8, 8) == "red" && window.ColourAt(792, 592) == "white"; }, 30000);
    // The coloured points lie 8 pixels inside their quarter of an 800 by 600 picture: (408, 8) is
    // just right of the middle at 400, (8, 308) just below the middle at 300. The black ones lie
    // outside it: to the right, below, and beyond both edges.
    struct Point {
        int x, y;
        const char* colour;
    } const points[] = {
        {8, 8, "red"},       {408, 8, "green"},    {8, 308, "blue"},     {792, 592, "white"},
        {815, 100, "black"}, {100, 615, "black"}, {1015, 760, "black"},
    };
    // The first lambda is the real expectation. The second looks for the one known departure from
    // it, the quarters filling the whole client area.
    movietest::KnownPlatformFault(
        movietest::kWine10IgnoresTheRectangle,
        [&] {
            for (const Point& p : points)
                EXPECT_EQ(window.ColourAt(p.x, p.y), p.colour) << "at (" << p.x << ", " << p.y << ")";
        },
        [&](std::string& why) {
            return movietest::QuartersFillTheClientArea([&](int x, int y) { return window.ColourAt(x, y); }, why);
        });

    // The loop flag was set to 1 above, yet the movie is expected to end: mm_view_play takes no
    // loop argument, and the flag alone must not keep this movie running. The wait comes before
    // stop, so the end is the movie's own.
    const long untilEnd = window.PumpUntil([&] { return isPlaying(view) == 0; }, 30000);
    EXPECT_GE(untilEnd, 0) << "never reached its end";
    stop(view);
    EXPECT_EQ(isShow(view), 0);
    EXPECT_EQ(lastError(), kOk);
    // The handler must go first: a paint after mm_view_free would draw with a freed handle.
    window.SetPaint(nullptr);
    viewFree(view);
    EXPECT_EQ(lastError(), kOk);
}

TEST(MovieCByName, BackgroundSetAndStatusesThroughTheNames)
{
    // Create reads client_config\permovie.ini of the current folder.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps runs that share the temporary folder out of each other's files.
    const std::string dir = std::string(temp) + "moviec-by-name-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    // CreateDirectory makes one level at a time, so the outer folder has to exist already.
    CreateDirectoryA((dir + "\\client_config").c_str(), nullptr);
    const std::string list = dir + "\\client_config\\permovie.ini";
    HANDLE file = CreateFileA(list.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // 8 bytes are the seven characters of "sky 1 2" and the newline; the string's closing NUL
    // stays out of the file.
    WriteFile(file, "sky 1 2\n", 8, &written, nullptr);
    CloseHandle(file);
    char home[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, home);
    // The current folder belongs to the whole process, so the old one is kept in home and put back
    // at the end.
    SetCurrentDirectoryA(dir.c_str());

    {
        Library lib;
        ASSERT_TRUE(lib.Loaded());
        const auto setNew = lib.Get<MakeFn>("mm_backgrounds_new");
        const auto setFree = lib.Get<HandleFn>("mm_backgrounds_free");
        const auto create = lib.Get<AskFn>("mm_backgrounds_create");
        const auto destroy = lib.Get<HandleFn>("mm_backgrounds_destroy");
        const auto setActive = lib.Get<HandleFn>("mm_backgrounds_set_active");
        const auto show = lib.Get<FlagFn>("mm_backgrounds_show");
        const auto isShow = lib.Get<AskFn>("mm_backgrounds_is_show");
        const auto run = lib.Get<RunFn>("mm_backgrounds_run");
        const auto draw = lib.Get<HandleFn>("mm_backgrounds_draw");
        const auto end = lib.Get<FlagFn>("mm_backgrounds_end");
        const auto isEnd = lib.Get<AskFn>("mm_backgrounds_is_end");
        const auto viewDraw = lib.Get<HandleFn>("mm_view_draw");
        const auto lastError = lib.Get<StatusFn>("mm_last_error");
        const auto version = lib.Get<VersionFn>("mm_version");

        void* set = setNew();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(isEnd(set), 1);
        // Unlike mm_view_create, which answers 1 for success, this one answers with a status,
        // where success is 0.
        EXPECT_EQ(create(set), kOk);
        setActive(set);
        show(set, 1);
        EXPECT_EQ(isShow(set), 1);
        for (unsigned long frame = 0; frame < 5; ++frame) {
            run(set, frame);
            draw(set);
        }
        // The largest 32-bit value, straight after frame 4, must be taken without an error.
        run(set, 0xFFFFFFFFul);
        end(set, 0);
        // A new set read 1 above, so this 0 comes from the calls made since.
        EXPECT_EQ(isEnd(set), 0);
        EXPECT_EQ(lastError(), kOk);
        destroy(set);
        setFree(set);
        EXPECT_EQ(lastError(), kOk);

        // A null handle answers and says so, on this thread only.
        EXPECT_EQ(create(nullptr), kNullHandle);
        // This call returns nothing, so the status is the only way to learn that it was refused.
        viewDraw(nullptr);
        EXPECT_EQ(lastError(), kNullHandle);
        // The status starts at 1, which is neither kOk nor kNullHandle, so a thread that wrote
        // nothing would fail the check.
        Seen seen = {lastError, 1};
        HANDLE thread = CreateThread(nullptr, 0, ReadStatus, &seen, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        EXPECT_EQ(seen.status, kOk) << "another thread saw this one's status";
        // Reading the status doesn't clear it: this is the second read since the null call, and
        // the other thread's read changed nothing either.
        EXPECT_EQ(lastError(), kNullHandle);

        EXPECT_STREQ(version(), MOVIE_PROJECT_VERSION);
        // mm_version counts as a successful call and replaces the earlier null-handle status,
        // whereas mm_status_text must leave the status alone.
        EXPECT_EQ(lastError(), kOk);
    }
    // Windows won't remove a folder that is the current one of a process, and RemoveDirectory
    // takes only empty folders. Hence the order: leave, delete the file, then the inner folder,
    // then the outer.
    SetCurrentDirectoryA(home);
    DeleteFileA(list.c_str());
    RemoveDirectoryA((dir + "\\client_config").c_str());
    RemoveDirectoryA(dir.c_str());
}

// Truth values cross the boundary as int: any non-zero one sets a flag, and
// the flag comes back as exactly 1, in the DLLs as built for Windows.
TEST(MovieCByName, TruthValuesAreAnyIntInAndZeroOrOneOut)
{
    Library lib;
    ASSERT_TRUE(lib.Loaded());
    void* view = lib.Get<MakeFn>("mm_view_new")();
    void* set = lib.Get<MakeFn>("mm_backgrounds_new")();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(set, nullptr);
    const auto lastError = lib.Get<StatusFn>("mm_last_error");
    struct Flag {
        const char* set;
        const char* get;
        void* handle;
    };
    // Each row carries its own handle, because the view's functions and the background set's take
    // different objects although both are void*.
    const Flag flags[] = {
        {"mm_view_show", "mm_view_is_show", view},
        {"mm_view_loop", "mm_view_is_loop", view},
        {"mm_backgrounds_show", "mm_backgrounds_is_show", set},
        {"mm_backgrounds_end", "mm_backgrounds_is_end", set},
    };
    for (const Flag& flag : flags) {
        const auto put = lib.Get<FlagFn>(flag.set);
        const auto ask = lib.Get<AskFn>(flag.get);
        // The values catch a flag that is narrowed on its way: 256 has a zero low byte and 0x10000
        // a zero low half, so cutting them to 8 or 16 bits would give 0 where 1 is expected.
        // INT_MIN has only the sign bit set. The 0 after each one clears the flag, so a 1 can't be
        // left over from the value before.
        for (int value : {1, 0, 2, 0, -1, 0, 256, 0, 0x10000, 0, INT_MIN, 0}) {
            put(flag.handle, value);
            // Read before the getter is called, so that it is the setter's status.
            EXPECT_EQ(lastError(), kOk) << flag.set << " " << value;
            EXPECT_EQ(ask(flag.handle), value != 0 ? 1 : 0) << flag.set << " " << value;
        }
    }
    lib.Get<HandleFn>("mm_view_stop")(view);
    lib.Get<HandleFn>("mm_view_free")(view);
    lib.Get<HandleFn>("mm_backgrounds_free")(set);
    EXPECT_EQ(lastError(), kOk);
}

// Every function given a null handle, each as the first call of a thread of
// its own: the answer and the status are its own, not left by a call before.
struct NullCall {
    const Library* lib;
    const char* name;
    // Wraps functions of different signatures in one shape. Those that return nothing are given
    // the answer 0 by the lambdas in the test.
    std::function<int(const Library&)> call;
    // All three results start at 1, which no case expects: answers are 0 or -1, and statuses here
    // are kOk or kNullHandle. A result that was never written therefore fails.
    int answer = 1;
    int before = 1;
    int after = 1;
};
// The order matters: the status is read before the call to show that the thread starts clean, and
// straight after it, so that no other call of the module comes between.
DWORD WINAPI CallAlone(LPVOID p)
{
    auto* c = static_cast<NullCall*>(p);
    const auto lastError = c->lib->Get<StatusFn>("mm_last_error");
    c->before = lastError();
    c->answer = c->call(*c->lib);
    c->after = lastError();
    return 0;
}

TEST(MovieCByName, EachNullHandleAloneDoesNothingAndSaysSo)
{
    Library lib;
    ASSERT_TRUE(lib.Loaded());
    const auto handle = [](const char* name) {
        // The comma operator makes the call and then yields 0, which gives a void function an int
        // answer.
        return [name](const Library& l) { return l.Get<HandleFn>(name)(nullptr), 0; };
    };
    const auto ask = [](const char* name) { return [name](const Library& l) { return l.Get<AskFn>(name)(nullptr); }; };
    const auto flag = [](const char* name, int value) {
        return [name, value](const Library& l) { return l.Get<FlagFn>(name)(nullptr, value), 0; };
    };
    struct Case {
        const char* name;
        std::function<int(const Library&)> call;
        int answer;
    };
    // Holds every function of kNames that takes a handle, 22 of the 28; the other six take none.
    // mm_backgrounds_create alone answers with the status itself. mm_backgrounds_is_end answers 0
    // here although a new set reads 1, so a null handle is not treated as an ended set.
    const std::vector<Case> cases = {
        {"mm_view_free", handle("mm_view_free"), 0},
        {"mm_view_create", [](const Library& l) { return l.Get<CreateFn>("mm_view_create")(nullptr, nullptr); }, 0},
        {"mm_view_set_movie",
         [](const Library& l) { return l.Get<SetMovieFn>("mm_view_set_movie")(nullptr, "a.avi", "a"), 0; }, 0},
        {"mm_view_play", handle("mm_view_play"), 0},
        {"mm_view_stop", handle("mm_view_stop"), 0},
        {"mm_view_destroy", handle("mm_view_destroy"), 0},
        {"mm_view_draw", handle("mm_view_draw"), 0},
        {"mm_view_is_playing", ask("mm_view_is_playing"), 0},
        {"mm_view_show", flag("mm_view_show", 2), 0},
        {"mm_view_is_show", ask("mm_view_is_show"), 0},
        {"mm_view_loop", flag("mm_view_loop", 1), 0},
        {"mm_view_is_loop", ask("mm_view_is_loop"), 0},
        {"mm_backgrounds_free", handle("mm_backgrounds_free"), 0},
        {"mm_backgrounds_create", ask("mm_backgrounds_create"), kNullHandle},
        {"mm_backgrounds_destroy", handle("mm_backgrounds_destroy"), 0},
        {"mm_backgrounds_set_active", handle("mm_backgrounds_set_active"), 0},
        {"mm_backgrounds_show", flag("mm_backgrounds_show", 2), 0},
        {"mm_backgrounds_is_show", ask("mm_backgrounds_is_show"), 0},
        {"mm_backgrounds_run",
         [](const Library& l) { return l.Get<RunFn>("mm_backgrounds_run")(nullptr, 7), 0; }, 0},
        {"mm_backgrounds_draw", handle("mm_backgrounds_draw"), 0},
        {"mm_backgrounds_end", flag("mm_backgrounds_end", 1), 0},
        {"mm_backgrounds_is_end", ask("mm_backgrounds_is_end"), 0},
    };
    for (const Case& c : cases) {
        // The record is on this thread's stack and the new thread writes into it, so the wait
        // below has to finish before the record is read or goes out of scope.
        NullCall call{&lib, c.name, c.call};
        HANDLE thread = CreateThread(nullptr, 0, CallAlone, &call, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        EXPECT_EQ(call.before, kOk) << c.name << ": a new thread starts with no status";
        EXPECT_EQ(call.answer, c.answer) << c.name;
        EXPECT_EQ(call.after, kNullHandle) << c.name;
    }
}

TEST(MovieCByName, StatusTextsAreSentencesAndLeaveTheStatus)
{
    Library lib;
    ASSERT_TRUE(lib.Loaded());
    const auto text = lib.Get<StatusTextFn>("mm_status_text");
    const auto lastError = lib.Get<StatusFn>("mm_last_error");
    // Leaves kNullHandle behind on purpose: with kOk as the status, the last check couldn't tell
    // an untouched status from a reset one.
    lib.Get<HandleFn>("mm_view_draw")(nullptr);
    // 42 is no status, so this is the text for unknown numbers. Strings are kept so that the
    // comparisons are of text and not of pointers.
    const std::string unknown = text(42);
    // The known statuses run from -6 to 0, and -7, checked after the loop, is the first number
    // past them. A new status means moving both limits.
    for (int status = -6; status <= 0; ++status) {
        const std::string sentence = text(status);
        EXPECT_GT(sentence.size(), 10u) << status;
        EXPECT_EQ(sentence.back(), '.') << status;
        EXPECT_NE(sentence, unknown) << status;
    }
    EXPECT_EQ(std::string(text(-7)), unknown);
    EXPECT_EQ(lastError(), kNullHandle) << "mm_status_text changed the status";
}

TEST(MovieCByName, UnloadingMovieCDestroysTheModuleViewOnThisThread)
{
    // Has to hold first: if the thread already had COM from elsewhere, its state after unloading
    // would say nothing about the view.
    ASSERT_FALSE(ThreadHasCom()) << "this thread had COM before";
    Library lib;
    ASSERT_TRUE(lib.Loaded());
    const auto moduleView = lib.Get<MakeFn>("mm_module_view");
    const auto viewFree = lib.Get<HandleFn>("mm_view_free");
    const auto isShow = lib.Get<AskFn>("mm_view_is_show");
    const auto lastError = lib.Get<StatusFn>("mm_last_error");

    void* view = moduleView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(moduleView(), view);
    EXPECT_TRUE(ThreadHasCom()) << "the module's view gives the thread COM";
    viewFree(view);
    // -6 is the status for this refusal. The view belongs to the module and goes with it on
    // unloading, unlike those from mm_view_new, which the caller frees.
    EXPECT_EQ(lastError(), -6) << "freeing the module's view is refused";
    EXPECT_EQ(isShow(view), 0) << "and the view is still there";

    // The test loads only MovieC.dll, so Movie.dll came in with it and has to leave with it.
    EXPECT_NE(GetModuleHandleA("Movie.dll"), nullptr);
    // Unloaded by hand rather than by the destructor, so that the checks below can look at the
    // process afterwards. From here on the view and the function pointers above must not be used.
    lib.Unload();
    EXPECT_EQ(GetModuleHandleA("MovieC.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleA("Movie.dll"), nullptr) << "Movie.dll stays loaded after MovieC.dll";
    EXPECT_FALSE(ThreadHasCom()) << "the module's view was not destroyed on unloading";
}

}  // namespace
