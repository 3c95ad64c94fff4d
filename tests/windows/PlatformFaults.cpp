/*
 * Decides what a failed check means on the platform the tests run on: a failure of the code under
 * test, or a measured fault of the platform. A mark first goes through InForce, which looks its
 * fault up by name in the shared table and compares the releases there with PlatformVersion. Where
 * it is not in force, checks and counts pass through untouched. Where it is, the number of
 * failures is judged first and the optional signature second, both for gtest tests and for
 * programs that count their own failures. The functions at the end are such signatures, which also
 * explain their answer in `why`.
 */
#include "PlatformFaults.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>


namespace movietest {

// The header's extern declarations give these constants external linkage; a namespace-scope const
// would otherwise be private to this file. Each string is the key for the table lookup, made only
// when the fault is used, so a misspelt one shows at its first use.
const PlatformFault kWine10IgnoresTheRectangle{"wine10-rectangle"};
const PlatformFault kWine10AviInAWindowOfItsOwn{"wine10-avi-window"};
const PlatformFault kWine10AddressSpacePerGraph{"wine10-address-space"};
const PlatformFault kWine10NoEraseWhileAMoviePlays{"wine10-no-erase"};
const PlatformFault kWine10PresentShowsAfterStop{"wine10-present-after-stop"};
const PlatformFault kWine10GraphKeepsThePrecision{"wine10-precision"};
const PlatformFault kWine10PresentDuringAMovieEndsTheProcess{"wine10-present-during-movie"};
const PlatformFault kWine10FullScreenEndsTheProcess{"wine10-full-screen"};
const PlatformFault kWine10VideoMetaEndsTheProcess{"wine10-video-meta"};

const moviehost::PlatformFault& PlatformFault::entry() const
{
    const moviehost::PlatformFault* found = moviehost::FindPlatformFault(name);
    if (!found) {
        // a mark of a fault the table does not hold is a fault of the test
        std::printf("FAIL: the known platform fault %s is not in tools/moviehost/platform-faults.txt\n", name);
        // abort does not flush stdio buffers, so without this the message could be lost.
        std::fflush(stdout);
        std::abort();
    }
    return *found;
}

const std::string& PlatformVersion()
{
    // Worked out once, on the first call; the static keeps the returned reference valid for later
    // callers.
    static const std::string version = [] {
        // Wine's ntdll exports its version; Windows' has no such function.
        using GetVersion = const char*(__cdecl*)();
        // ntdll is already loaded in a Windows process, and GetModuleHandleA takes no reference,
        // so there is nothing to free.
        const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        const auto get = ntdll ? reinterpret_cast<GetVersion>(
                                     reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
                               : nullptr;
        return get ? std::string("wine-") + get() : std::string("windows");
    }();
    return version;
}

// The entry is looked up before the releases are compared, so a name missing from the table ends
// the program on every platform, even where the mark would not apply.
bool InForce(const PlatformFault& fault) { return moviehost::MeasuredOn(fault.entry(), PlatformVersion()); }

namespace {

std::string TestName()
{
    // Null when no test is running, hence the fallback text.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "." + test->name() : "(no test)";
}

// A fault that shows in some runs only, and did not in this one: not a
// failure, and not a known fault met either.
void NotSeen(const PlatformFault& fault, const char* where)
{
    std::printf("PLATFORM FAULT NOT SEEN %s %s in %s: %s: every marked check passed in this run (the fault shows "
                "in some runs only)\n",
                PlatformVersion().c_str(), fault.name, where, fault.what());
    std::fflush(stdout);
}

}  // namespace

bool KnownPlatformFault(const PlatformFault& fault, const std::function<void()>& checks,
                        const std::function<bool(std::string& why)>& signature)
{
    if (!InForce(fault)) {
        checks();
        return false;
    }
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // Failures on this thread land in `results` instead of the running test. A fatal assertion
        // leaves only the `checks` callable. The reporter must go out of scope before the verdict,
        // or the ADD_FAILURE calls below would be swallowed too.
        checks();
    }
    int failures = 0;
    // The array can also hold results that are not failures, such as an explicit success, so its
    // size is not the count.
    for (int i = 0; i < results.size(); ++i)
        if (results.GetTestPartResult(i).failed()) ++failures;
    // Must precede the general no-failure case, which would turn an intermittent fault's quiet run
    // into a failure.
    if (failures == 0 && fault.entry().someRunsOnly()) {
        NotSeen(fault, TestName().c_str());
        return false;
    }
    if (failures == 0) {
        ADD_FAILURE() << "marked with the known platform fault " << fault.name << " of " << PlatformVersion()
                      << " (" << fault.what() << "), but every marked check passed on " << PlatformVersion()
                      << ": the platform behaves otherwise now; drop the mark and its note";
        return false;
    }
    std::string why;
    // Without a signature, any failure is put down to the fault. `why` is kept for the report in
    // either case.
    if (signature && !signature(why)) {
        for (int i = 0; i < results.size(); ++i) {
            const ::testing::TestPartResult& r = results.GetTestPartResult(i);
            if (!r.failed()) continue;
            // Replays the intercepted failure at its original place. It is non-fatal even if the
            // original was fatal, so the loop reaches the rest.
            ADD_FAILURE_AT(r.file_name() ? r.file_name() : "?", r.line_number()) << r.message();
        }
        ADD_FAILURE() << "these checks are marked with the known platform fault " << fault.name << " of "
                      << PlatformVersion() << ", but its behaviour does not show (" << why
                      << "): the failures above are not the platform's";
        return false;
    }
    // each failure the mark takes, on a line that names the mark
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& r = results.GetTestPartResult(i);
        if (!r.failed()) continue;
        // Only the first line is printed; with no line break, find gives npos and substr keeps the
        // whole message.
        const std::string message = r.message();
        std::printf("failed (marked %s, the platform's): %s:%d: %s\n", fault.name, r.file_name() ? r.file_name() : "?",
                    r.line_number(), message.substr(0, message.find('\n')).c_str());
    }
    const ::testing::TestPartResult& first = results.GetTestPartResult(0);
    std::printf("KNOWN PLATFORM FAULT %s %s in %s: %s (%d marked check%s met it; first at %s:%d)%s%s\n",
                PlatformVersion().c_str(), fault.name, TestName().c_str(), fault.what(), failures, failures == 1 ? "" : "s",
                first.file_name() ? first.file_name() : "?", first.line_number(), why.empty() ? "" : "; seen: ",
                why.c_str());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("known_platform_fault", PlatformVersion() + " " + fault.name);
    return true;
}

bool KnownPlatformCrash(const PlatformFault& fault)
{
    if (!InForce(fault)) return false;
    std::printf("KNOWN PLATFORM FAULT %s %s in %s: %s (not run: it would end the process; whether the platform "
                "still has the fault is not checked here)\n",
                PlatformVersion().c_str(), fault.name, TestName().c_str(), fault.what());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("known_platform_fault", PlatformVersion() + " " + fault.name);
    return true;
}

std::string FailureLine(const PlatformFault& fault)
{
    if (!InForce(fault)) return "FAIL";
    return std::string("FAIL (marked ") + fault.name + ", a known platform fault of " + PlatformVersion().c_str() +
           ": the platform's if its behaviour shows, said after the checks)";
}

// With 3 failed checks under a mark in force, the result is 0 if the signature shows or none is
// given, and 3 if it does not show. With 0 failed it is 1, or 0 for a fault seen in some runs
// only.
int CountMarkedFailures(const PlatformFault& fault, int failed, const char* where,
                        const std::function<bool(std::string& why)>& signature)
{
    if (!InForce(fault)) return failed;
    if (failed == 0 && fault.entry().someRunsOnly()) {
        NotSeen(fault, where);
        return 0;
    }
    if (failed == 0) {
        std::printf("FAIL: %s: marked with the known platform fault %s of %s (%s), but every marked check passed "
                    "on %s: the platform behaves otherwise now; drop the mark and its note\n",
                    where, fault.name, PlatformVersion().c_str(), fault.what(), PlatformVersion().c_str());
        return 1;
    }
    std::string why;
    if (signature && !signature(why)) {
        std::printf("FAIL: %s: the checks above are marked with the known platform fault %s of %s, but its "
                    "behaviour does not show (%s): their failures are not the platform's\n",
                    where, fault.name, PlatformVersion().c_str(), why.c_str());
        return failed;
    }
    std::printf("KNOWN PLATFORM FAULT %s %s in %s: %s (%d marked check%s met it: the marked failure lines above are "
                "the platform's)%s%s\n",
                PlatformVersion().c_str(), fault.name, where, fault.what(), failed, failed == 1 ? "" : "s",
                why.empty() ? "" : "; seen: ", why.c_str());
    std::fflush(stdout);
    return 0;
}

bool QuartersFillTheClientArea(const std::function<std::string(int x, int y)>& colourAt, std::string& why,
                               int width, int height)
{
    // For 1024x768 the points are (256,192), (768,192), (256,576), (768,576) and (1016,760). An
    // 800x600 picture at the top left would show the same colours at the first four; only the
    // last, 8 pixels from the corner, lies outside it.
    struct Point {
        int x, y;
        const char* colour;
    } const points[] = {
        {width / 4, height / 4, "red"},
        {width * 3 / 4, height / 4, "green"},
        {width / 4, height * 3 / 4, "blue"},
        {width * 3 / 4, height * 3 / 4, "white"},
        {width - 8, height - 8, "white"},
    };
    for (const Point& p : points) {
        const std::string seen = colourAt(p.x, p.y);
        if (seen != p.colour) {
            why = "at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") " + seen + ", not " + p.colour +
                  " as the quarters stretched over the client area";
            return false;
        }
    }
    why = "the quarters fill the " + std::to_string(width) + "x" + std::to_string(height) + " client area";
    return true;
}

namespace {

// EnumWindows calls this for each top-level window; `found` carries the address of the caller's
// bool. The process check keeps out a window of the same title from another program running at the
// same time.
BOOL CALLBACK FindActiveMovieWindow(HWND hwnd, LPARAM found)
{
    char title[64] = {};
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    GetWindowTextA(hwnd, title, sizeof title);
    if (process == GetCurrentProcessId() && IsWindowVisible(hwnd) && std::string(title) == "ActiveMovie Window") {
        *reinterpret_cast<bool*>(found) = true;
        // Ends the enumeration at the first match. EnumWindows then returns FALSE as well, so the
        // caller relies on the bool and not on that result.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

bool ActiveMovieWindowShows(std::string& why)
{
    bool found = false;
    EnumWindows(FindActiveMovieWindow, reinterpret_cast<LPARAM>(&found));
    why = found ? "a window \"ActiveMovie Window\" of this process shows"
                : "no window \"ActiveMovie Window\" of this process shows";
    return found;
}

}  // namespace movietest
