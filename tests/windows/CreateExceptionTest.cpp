// What cPerMovie::Create passes on to the host, thrown through the real DLLs:
// Movie.dll reads a real client_config\permovie.ini and makes its backgrounds
// in the recording animation library (as Animation.dll), and the exception
// reaches this program, the host, unchanged. After each, the set holds the
// backgrounds appended before it and no other, every background made for the
// entry in hand is released again, the list file is closed, and Destroy
// releases the rest.
//
// Allocations: the test points Movie.dll's import of operator new at a
// function of its own that fails the nth call, so that the failure comes from
// inside the module's own code, where a full heap would make it.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Background.h"
#include "PerMovie.h"
#include "RecordingAnimation.h"

namespace fs = std::filesystem;

namespace {

class OpenSet : public cPerMovie {
public:
    size_t Count() const { return m_vecBackground.size(); }
};

// Movie.dll's import of operator new(size_t), replaced while a fault is set.
using NewFunction = void* (*)(size_t);
NewFunction* g_movieNewSlot = nullptr;
NewFunction g_realNew = nullptr;

struct Fault {
    long failAt = 0;  // the allocation, counted from 1, that throws; 0: none
    long count = 0;
    std::function<void(size_t)> raise;
    size_t failedSize = 0;
    long backgroundsAllocated = 0;  // allocations of a cBackground that succeeded
};
Fault g_fault;

void* FaultingNew(size_t size)
{
    if (g_fault.failAt && ++g_fault.count == g_fault.failAt) {
        g_fault.failedSize = size;
        g_fault.raise(size);
    }
    if (size == sizeof(cBackground)) ++g_fault.backgroundsAllocated;
    return g_realNew(size);
}

// The slot of `function` from `dll` in the import table of `module`.
void** ImportSlot(HMODULE module, const char* dll, const char* function)
{
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (_stricmp(reinterpret_cast<char*>(base + d->Name), dll) != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

void PointSlot(NewFunction* slot, NewFunction to)
{
    DWORD old;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
    *slot = to;
    VirtualProtect(slot, sizeof *slot, old, &old);
}

const char kList[] = "sky 1 2\nclouds 3 4\nsea 5 6\nhills 7 8\nstars 9 10\n";
const int kEntries = 5;

class CreateExceptionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        HMODULE movie = GetModuleHandleA("Movie.dll");
        ASSERT_NE(movie, nullptr);
        g_movieNewSlot = reinterpret_cast<NewFunction*>(ImportSlot(movie, "libstdc++-6.dll", "_Znwj"));
        ASSERT_NE(g_movieNewSlot, nullptr) << "Movie.dll imports no operator new(unsigned int)";
        g_realNew = *g_movieNewSlot;
        PointSlot(g_movieNewSlot, FaultingNew);
    }
    static void TearDownTestSuite()
    {
        if (g_movieNewSlot) PointSlot(g_movieNewSlot, g_realNew);
    }

    void SetUp() override
    {
        char temp[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
        m_dir = fs::path(temp) / ("create-exceptions-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(m_dir);
        ASSERT_TRUE(fs::create_directories(m_dir / "client_config"));
        char home[MAX_PATH];
        ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, home), 0u);
        m_home = home;
        ASSERT_TRUE(SetCurrentDirectoryA(m_dir.string().c_str()));
        Prepare();
    }
    // Each case: the list file, a fresh recording library, no fault.
    void Prepare()
    {
        std::ofstream(m_dir / "client_config" / "permovie.ini", std::ios::binary) << kList;
        recording::ResetAnimation();
        g_fault = Fault();
    }
    void TearDown() override
    {
        g_fault = Fault();
        SetCurrentDirectoryA(m_home.c_str());
        fs::remove_all(m_dir);
    }

    // What must hold after Create passed an exception on, with `appended`
    // backgrounds appended before it: the set holds exactly those, no other
    // background is alive, the list file is closed (Windows deletes no open
    // file), and Destroy releases them all.
    void ExpectHeldThenReleased(OpenSet& set, size_t appended)
    {
        EXPECT_EQ(set.Count(), appended);
        EXPECT_EQ(recording::LiveBackgrounds(), static_cast<int>(appended));
        EXPECT_TRUE(DeleteFileA("client_config\\permovie.ini")) << "the list file is still open";
        g_fault.failAt = 0;
        set.Destroy();
        EXPECT_EQ(set.Count(), 0u);
        EXPECT_EQ(recording::LiveBackgrounds(), 0);
    }

    fs::path m_dir;
    std::string m_home;
};

// A failed allocation, at each allocation that Create makes in the module: a
// background's, or the list's when it grows. Unlike the other exceptions it is
// a real one: operator new cannot allocate, as with a full heap.
TEST_F(CreateExceptionTest, FailedAllocationAtEachPointReachesTheHost)
{
    long point = 1;
    for (;; ++point) {
        Prepare();
        SCOPED_TRACE("allocation " + std::to_string(point));
        g_fault.failAt = point;
        g_fault.raise = [](size_t) { throw std::bad_alloc(); };
        OpenSet set;
        bool thrown = false;
        try {
            set.Create();
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        if (!thrown) {
            // Past the last allocation: everything loaded.
            EXPECT_EQ(set.Count(), static_cast<size_t>(kEntries));
            set.Destroy();
            break;
        }
        // Failing at a background's own allocation, that entry has nothing
        // yet; failing at the list's, its background was made and must have
        // been released again.
        const bool atList = g_fault.failedSize != sizeof(cBackground);
        ExpectHeldThenReleased(set, static_cast<size_t>(g_fault.backgroundsAllocated - (atList ? 1 : 0)));
        if (HasFailure()) break;
    }
    // Five backgrounds and the list growing at least three times.
    EXPECT_GE(point, kEntries + 3 + 1);
}

// The container's length limit (std::length_error from the list's growth).
// A list of 2^29 pointers cannot be reached in a 32-bit process, whose heap
// runs out first; the test throws it where the list grows, the point where
// push_back would throw it.
TEST_F(CreateExceptionTest, LengthLimitOfTheListReachesTheHost)
{
    // Every allocation goes to the fault, which lets the backgrounds' and the
    // list's first two growths through and throws at its third, when the
    // third entry is appended to a list of two.
    OpenSet set;
    int growths = 0;
    g_fault.failAt = 1;
    g_fault.raise = [&growths](size_t size) {
        if (size != sizeof(cBackground) && ++growths == 3) throw std::length_error("vector::_M_realloc_insert");
        ++g_fault.failAt;  // the next allocation comes here too
    };
    bool thrown = false;
    try {
        set.Create();
    } catch (const std::length_error& e) {
        thrown = true;
        EXPECT_STREQ(e.what(), "vector::_M_realloc_insert");
    }
    ASSERT_TRUE(thrown);
    ExpectHeldThenReleased(set, 2);
}

// What the animation library throws, from a background's constructor or its
// Create, reaches the host unchanged (type and message).
TEST_F(CreateExceptionTest, AnimationLibraryExceptionsReachTheHost)
{
    const struct {
        const char* what;
        std::function<void()> plan;
        size_t appended;
        const char* message;
    } cases[] = {
        {"constructor of the third", [] { recording::ThrowInConstructor(3); }, 2, "bg3.cBackground()"},
        {"Create of the first", [] { recording::ThrowInCreate("sky"); }, 0, "bg1.Create(\"sky\", 1, 2, true)"},
        {"Create of the last", [] { recording::ThrowInCreate("stars"); }, 4, "bg5.Create(\"stars\", 9, 10, true)"},
    };
    for (const auto& c : cases) {
        Prepare();
        SCOPED_TRACE(c.what);
        c.plan();
        OpenSet set;
        std::string caught;
        try {
            set.Create();
        } catch (const recording::AnimationError& e) {
            caught = e.what();
        }
        EXPECT_EQ(caught, c.message);
        ExpectHeldThenReleased(set, c.appended);
    }
}

}  // namespace
