// Known faults of the platform, marked in the checks that meet them, as Wine's
// own conformance tests mark theirs (todo_wine): a check that meets a measured,
// named fault of the platform it runs on reports a known platform fault, not a
// pass and not a failure of ours.
//
// A fault names the platform releases it was measured on (as the platform
// names itself: "wine-10.0" from ntdll's wine_get_version) and the behaviour,
// which docs/platform-notes.md describes under the fault's name. Its mark is in
// force only on those releases: anywhere else the marked checks run as they
// stand and must pass. In force, the marked checks still run:
//   - they fail, and the fault's own behaviour shows (its signature, where it
//     has one): one line "KNOWN PLATFORM FAULT" on the output, and the test
//     goes on; the run's summary lists these lines;
//   - they fail, but the fault's signature does not show: their failures are
//     reported as they are, ours until shown otherwise;
//   - they pass: a failure, "passed unexpectedly": the platform has changed,
//     and the mark must go; but for a fault measured to show in some runs
//     only, a line "PLATFORM FAULT NOT SEEN" says that it did not show in
//     this run, and the test goes on as elsewhere.
#pragma once

#include <functional>
#include <string>

#include "PlatformFaultRegistry.h"

namespace movietest {

// A fault of the table that moviehost and the test scripts read too
// (tools/moviehost/platform-faults.txt), by its name there: the releases it
// was measured on, whether it shows in some runs only and its words are the
// table's. A name the table lacks ends the first check that uses it, saying so.
struct PlatformFault {
    const char* name;  // the heading of its section in docs/platform-notes.md
    const moviehost::PlatformFault& entry() const;
    const char* what() const { return entry().words.c_str(); }  // one line: the platform's behaviour
};

// The windowless renderer ignores the destination rectangle: the picture fills
// the whole client area of the clipping window.
extern const PlatformFault kWine10IgnoresTheRectangle;
// RenderFile sends an uncompressed AVI to a default video renderer in a window
// of its own ("ActiveMovie Window"); the windowless renderer stays unconnected.
extern const PlatformFault kWine10AviInAWindowOfItsOwn;
// The process's address space grows about 30 MB with every filter graph, until
// 32-bit allocation fails after 20 to 30 graphs and the process ends; in some
// runs only (in others it grows as on Wine 8.0).
extern const PlatformFault kWine10AddressSpacePerGraph;
// A window with a Direct3D device gets no WM_ERASEBKGND while a movie plays in
// it (Wine 8.0 sends one about every frame).
extern const PlatformFault kWine10NoEraseWhileAMoviePlays;
// After a movie's graph is released, a device's presented frames reach the
// screen without a Reset (Wine 8.0 shows nothing until the Reset).
extern const PlatformFault kWine10PresentShowsAfterStop;
// Building and running a movie's graph leaves the thread's x87 precision as it
// was (Wine 8.0 drops it to single precision, as Windows' DirectShow does).
extern const PlatformFault kWine10GraphKeepsThePrecision;
// Presenting a device's frames while a movie plays in its window ends the
// process now and then ("free(): invalid pointer", or an X error BadShmSeg in
// X_ShmPutImage).
extern const PlatformFault kWine10PresentDuringAMovieEndsTheProcess;
// A full-screen device with a movie in its window: the process ends ("free():
// invalid pointer") before the test can say anything.
extern const PlatformFault kWine10FullScreenEndsTheProcess;

// GStreamer ends the process that plays the 854x480 H.264 file now and then
// ("video meta uses 864x480 instead of 854x480", then a segmentation fault).
extern const PlatformFault kWine10VideoMetaEndsTheProcess;

// The platform as it names itself: "wine-" and Wine's version, or "windows"
// where there is no Wine.
const std::string& PlatformVersion();

// Whether the fault's mark is in force on this platform: it was measured on
// this release.
bool InForce(const PlatformFault& fault);

// Runs `checks` (gtest assertions) under the fault's mark. `signature`, if
// given, says whether the fault's own behaviour shows now; it is asked only
// when a marked check failed on the fault's platform. Returns true when the
// checks met the known fault (the caller may then leave out what the fault
// makes impossible, such as going on into a crash).
bool KnownPlatformFault(const PlatformFault& fault, const std::function<void()>& checks,
                        const std::function<bool(std::string& why)>& signature = nullptr);

// For a fault that ends the process, so that no check can observe it: on the
// fault's platform, prints the KNOWN PLATFORM FAULT line, marked as not run, and
// returns true: the caller leaves out what would end the process. Elsewhere
// false. Unlike a mark, this cannot tell when the platform no longer has the
// fault: it says so on the line.
bool KnownPlatformCrash(const PlatformFault& fault);

// The same mark for a program without gtest that counts its own failed
// checks: given how many of the checks under the mark failed, prints what the
// mark makes of them and returns how many count as failures of ours (a marked
// check that passes on the fault's platform counts as one).
int CountMarkedFailures(const PlatformFault& fault, int failed, const char* where,
                        const std::function<bool(std::string& why)>& signature = nullptr);

// The start of the line on which a program without gtest reports a check
// that failed under the fault's mark: "FAIL", and where the mark is in force
// "FAIL (marked NAME, ...)", so that a reader never meets a bare failure that
// CountMarkedFailures excuses lines later.
std::string FailureLine(const PlatformFault& fault);

// Signature of kWine10IgnoresTheRectangle in a window showing the quarters
// movie (red, green, blue, white), read with colourAt (client coordinates, the
// names of TestWindow::ColourAt): the quarters fill the client area (1024x768
// unless given), not the 800x600 rectangle.
bool QuartersFillTheClientArea(const std::function<std::string(int x, int y)>& colourAt, std::string& why,
                               int width = 1024, int height = 768);
// Signature of kWine10AviInAWindowOfItsOwn: this process has a visible window
// "ActiveMovie Window", the default renderer's.
bool ActiveMovieWindowShows(std::string& why);

}  // namespace movietest
