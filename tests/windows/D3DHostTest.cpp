// What a Direct3D 9 host meets on the platform when a movie plays in the
// window its device presents to: the facts behind the host guide's section
// "A Direct3D host". Each test makes the device the way a game does and reads
// the screen. Under Wine 8.0 here; Windows may differ, and where these tests
// fail on another platform, the guide has to say what that one does.
#include <windows.h>

#include <d3d9.h>
#include <float.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "MovieView.h"
#include "PlatformFaults.h"
#include "TestWindow.h"

using movietest::TestWindow;

namespace {

const D3DCOLOR kClear = D3DCOLOR_XRGB(32, 96, 160);

bool IsClearColour(COLORREF c)
{
    return std::abs(GetRValue(c) - 32) <= 8 && std::abs(GetGValue(c) - 96) <= 8 && std::abs(GetBValue(c) - 160) <= 8;
}

unsigned Precision() { return _control87(0, 0) & _MCW_PC; }

// A windowed (or full-screen) device on a window, as a game makes it.
class Device {
public:
    // Full screen: in the desktop's mode, or in `width` x `height`.
    Device(HWND hwnd, DWORD extraFlags, bool windowed = true, UINT width = 0, UINT height = 0)
    {
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d3d_) return;
        params_.Windowed = windowed;
        params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params_.hDeviceWindow = hwnd;
        if (windowed) {
            params_.BackBufferFormat = D3DFMT_UNKNOWN;
        } else {
            // the desktop's own mode: the one mode a screen surely has
            D3DDISPLAYMODE mode = {};
            d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
            params_.BackBufferWidth = width ? width : mode.Width;
            params_.BackBufferHeight = height ? height : mode.Height;
            params_.BackBufferFormat = mode.Format;
        }
        created = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                     D3DCREATE_SOFTWARE_VERTEXPROCESSING | extraFlags, &params_, &device_);
    }
    ~Device()
    {
        if (device_) device_->Release();
        if (d3d_) d3d_->Release();
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool Ok() const { return device_ != nullptr; }
    HRESULT Present()
    {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
        return device_->Present(nullptr, nullptr, nullptr, nullptr);
    }
    HRESULT Reset() { return device_->Reset(&params_); }
    HRESULT TestCooperativeLevel() { return device_->TestCooperativeLevel(); }

    HRESULT created = E_FAIL;

private:
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    D3DPRESENT_PARAMETERS params_ = {};
};

// A movie of the four coloured quarters, playing in the window.
class MovieInWindow {
public:
    explicit MovieInWindow(TestWindow& window) : window_(window), movie_(GetcMovieView())
    {
        movie_->Create(window.Handle());
        window.SetView(movie_);
    }
    ~MovieInWindow()
    {
        movie_->Stop();
        window_.SetView(nullptr);
    }
    MovieInWindow(const MovieInWindow&) = delete;
    MovieInWindow& operator=(const MovieInWindow&) = delete;

    void Start(const char* file = "quarters.mp4")
    {
        movie_->SetMovie(movietest::MediaPath(file).c_str(), "quarters");
        movie_->Play(false, false);
    }
    // True once the movie's picture is on the screen in all four quarters.
    bool Showing() const
    {
        return window_.ColourAt(100, 75) == "red" && window_.ColourAt(700, 75) == "green" &&
               window_.ColourAt(100, 525) == "blue" && window_.ColourAt(700, 525) == "white";
    }
    bool WaitUntilShowing() { return window_.PumpUntil([&] { return Showing(); }, 30000) >= 0; }
    void PlayToEnd() { window_.PumpUntil([&] { return !movie_->IsPlaying(); }, 30000); }
    cMovieView* View() { return movie_; }

private:
    TestWindow& window_;
    cMovieView* movie_;
};

// Presents for `ms`, one frame each 20 ms, and counts the frames whose
// colour reached the screen at (x, y).
struct PresentCount {
    int frames = 0;
    int seen = 0;
    bool allOk = true;
};
PresentCount PresentFor(TestWindow& window, Device& device, DWORD ms, int x, int y)
{
    PresentCount count;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        count.allOk = count.allOk && device.Present() == S_OK;
        window.Pump(20);
        ++count.frames;
        count.seen += IsClearColour(window.PixelAt(x, y));
    }
    return count;
}

// A Direct3D host's window leaves WM_ERASEBKGND alone (its frames cover the
// client area); the test window erases with its black class brush. This puts
// a window of either kind in front of the tests.
WNDPROC g_testWindowProc = nullptr;
bool g_erase = false;
int g_erasures = 0;
LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ERASEBKGND) {
        ++g_erasures;
        if (!g_erase) return 1;
    }
    return CallWindowProcA(g_testWindowProc, hwnd, msg, wParam, lParam);
}
void BeHostWindow(TestWindow& window, bool erase)
{
    g_erase = erase;
    g_erasures = 0;
    g_testWindowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HostWindowProc)));
}

}  // namespace

// Frames that the device presents while the movie plays reach the screen over
// the video in some samples and not in others (0 to 15 of 17 to 31 per run
// here, fewer on a busy machine): Present answers S_OK all along and the video
// keeps showing between them. Once the movie shows, the area around the
// rectangle is black, although the device's last frame covered it before.
TEST(D3DHost, PresentingWhileTheMoviePlaysSucceedsAndCompetesWithTheVideo)
{
    TestWindow window;
    BeHostWindow(window, false);
    Device device(window.Handle(), D3DCREATE_FPU_PRESERVE);
    ASSERT_TRUE(device.Ok()) << std::hex << device.created;
    PresentFor(window, device, 300, 100, 75);
    ASSERT_TRUE(IsClearColour(window.PixelAt(900, 300))) << "the device's frame is not on the screen to begin with";

    MovieInWindow movie(window);
    movie.Start();
    ASSERT_TRUE(movie.WaitUntilShowing());
    movietest::KnownPlatformFault(
        movietest::kWine10IgnoresTheRectangle,
        [&] { EXPECT_EQ(window.ColourAt(900, 300), "black") << "around the rectangle, before anything is presented again"; },
        [&](std::string& why) {
            return movietest::QuartersFillTheClientArea([&](int x, int y) { return window.ColourAt(x, y); }, why);
        });

    // the platform ends the process: nothing after it would run
    if (movietest::KnownPlatformCrash(movietest::kWine10PresentDuringAMovieEndsTheProcess)) return;
    const PresentCount inside = PresentFor(window, device, 1000, 100, 75);
    std::printf("presenting during the movie: %d of %d frames seen over the video\n", inside.seen, inside.frames);
    EXPECT_TRUE(inside.allOk) << "Present failed during the movie";
    EXPECT_LT(inside.seen, inside.frames) << "the video never showed while the device presented";
}

// The same movie without Present. While the movie plays in a window that has
// a device, the window gets WM_ERASEBKGND over and over (about once a frame
// the renderer draws: 44 to 57 in the 40 samples on an idle machine, 16 with
// the machine loaded twice over, where frames are dropped; none where the
// platform sends none): a window that erases its background then blanks the
// video now and then; one that leaves erasing shows the video in every sample.
TEST(D3DHost, WithoutPresentTheVideoIsSeenUnlessTheWindowErases)
{
    // "over and over", whatever the frame rate the machine keeps: not once or
    // twice, as when the window is shown or resized
    const int kOverAndOver = 5;
    const struct {
        const char* what;
        bool erase;
    } cases[] = {{"window that erases", true}, {"window that leaves erasing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow window;
        BeHostWindow(window, c.erase);
        Device device(window.Handle(), D3DCREATE_FPU_PRESERVE);
        ASSERT_TRUE(device.Ok()) << std::hex << device.created;
        PresentFor(window, device, 300, 100, 75);
        MovieInWindow movie(window);
        movie.Start("quarters-6s.mp4");
        // The erasing window may never show all four quarters at once.
        window.Pump(700);
        g_erasures = 0;
        // Samples while the movie plays. A machine slow to start it leaves
        // fewer in one play (9 in 6 s once, the suite's last test on an idle
        // machine): it is played again, at most twice, until there are enough.
        int samples = 0, video = 0, plays = 1;
        while (samples < 40) {
            if (!movie.View()->IsPlaying()) {
                if (samples >= 10 || plays == 3) break;
                movie.Start("quarters-6s.mp4");
                ++plays;
                window.Pump(700);
                continue;
            }
            window.Pump(20);
            video += movie.Showing();
            ++samples;
        }
        std::printf("%s: video in %d of %d samples over %d play(s), %d erase requests\n", c.what, video, samples,
                    plays, g_erasures);
        EXPECT_GE(samples, 10) << "the movie ended too soon to tell";
        movietest::KnownPlatformFault(movietest::kWine10NoEraseWhileAMoviePlays, [&] {
            EXPECT_GE(g_erasures, kOverAndOver);
            if (c.erase) {
                EXPECT_LT(video, samples);
            }
        });
        if (!c.erase) {
            EXPECT_EQ(video, samples);
        }
    }
}

// After Stop, Present answers S_OK and nothing reaches the screen; after
// Reset, the device's frames show again, inside and around the rectangle.
TEST(D3DHost, AfterStopOnlyAResetDeviceReachesTheScreen)
{
    TestWindow window;
    BeHostWindow(window, false);
    Device device(window.Handle(), D3DCREATE_FPU_PRESERVE);
    ASSERT_TRUE(device.Ok()) << std::hex << device.created;
    PresentFor(window, device, 300, 100, 75);
    {
        MovieInWindow movie(window);
        movie.Start();
        ASSERT_TRUE(movie.WaitUntilShowing());
        movie.PlayToEnd();
    }  // Stop

    const PresentCount before = PresentFor(window, device, 1000, 400, 300);
    const PresentCount around = PresentFor(window, device, 300, 900, 300);
    EXPECT_TRUE(before.allOk && around.allOk) << "Present failed after Stop";
    movietest::KnownPlatformFault(movietest::kWine10PresentShowsAfterStop, [&] {
        EXPECT_EQ(before.seen, 0) << "presented frames reached the rectangle after Stop without Reset";
        EXPECT_EQ(around.seen, 0) << "presented frames reached the area around it after Stop without Reset";
    });

    ASSERT_EQ(device.Reset(), S_OK);
    const PresentCount after = PresentFor(window, device, 500, 400, 300);
    std::printf("after Stop: %d of %d frames seen before Reset, %d of %d after it\n", before.seen, before.frames,
                after.seen, after.frames);
    EXPECT_GT(after.seen, after.frames / 2);
    EXPECT_TRUE(IsClearColour(window.PixelAt(900, 300)));
}

// The rectangle stays at (0, 0)-(800, 600) of the client area when the window
// is moved or resized while the movie plays; a window smaller than the
// rectangle cuts it off.
TEST(D3DHost, MovedOrResizedWindowKeepsTheRectangleInItsClientArea)
{
    TestWindow window;
    MovieInWindow movie(window);
    movie.Start();
    ASSERT_TRUE(movie.WaitUntilShowing());

    struct Case {
        const char* what;
        int x, y, width, height;
    };
    const Case cases[] = {
        {"moved", 150, 100, 0, 0},
        {"wider and taller", 20, 10, 1200, 900},
        {"smaller than the rectangle", 60, 40, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECT frame = {0, 0, c.width, c.height};
        const UINT flags = c.width ? SWP_NOZORDER : SWP_NOZORDER | SWP_NOSIZE;
        AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongA(window.Handle(), GWL_STYLE)), FALSE);
        SetWindowPos(window.Handle(), nullptr, c.x, c.y, frame.right - frame.left, frame.bottom - frame.top, flags);
        window.Pump(300);
        RECT client;
        GetClientRect(window.Handle(), &client);
        if (client.right >= 800 && client.bottom >= 600) {
            EXPECT_TRUE(window.PumpUntil([&] { return movie.Showing(); }, 30000) >= 0)
                << "quarters: " << window.ColourAt(100, 75) << ", " << window.ColourAt(700, 75) << ", "
                << window.ColourAt(100, 525) << ", " << window.ColourAt(700, 525);
            movietest::KnownPlatformFault(movietest::kWine10IgnoresTheRectangle,
                                          [&] { EXPECT_EQ(window.ColourAt(850, 300), "black"); });
        } else {
            // The rectangle does not shrink with the window: the point at
            // the same client coordinates still shows the same quarter.
            // Between the quarters' edges of an 800x600 rectangle and those
            // of one shrunk to this client area.
            movietest::KnownPlatformFault(movietest::kWine10IgnoresTheRectangle, [&] {
                EXPECT_EQ(window.ColourAt(360, 270), "red");
                EXPECT_EQ(window.ColourAt(420, 330), "white");
            });
        }
    }
}

// The x87 precision of the thread: a device made without FPU_PRESERVE drops
// it to single precision, as does building a movie's graph; putting it back
// after SetMovie holds while the movie plays.
TEST(D3DHost, ThreadPrecisionWithDeviceAndMovie)
{
    _control87(_PC_64, _MCW_PC);
    TestWindow window;
    // A window with a device that erases its background blanks the video, in
    // some runs all through the movie (the erasing case above): this one
    // leaves erasing, as a host that shows movies does.
    BeHostWindow(window, false);
    {
        Device device(window.Handle(), 0);
        ASSERT_TRUE(device.Ok());
        EXPECT_EQ(Precision(), static_cast<unsigned>(_PC_24)) << "device without FPU_PRESERVE";
    }
    _control87(_PC_64, _MCW_PC);
    Device device(window.Handle(), D3DCREATE_FPU_PRESERVE);
    ASSERT_TRUE(device.Ok());
    EXPECT_EQ(Precision(), static_cast<unsigned>(_PC_64)) << "device with FPU_PRESERVE";

    MovieInWindow movie(window);
    const unsigned saved = _control87(0, 0);
    movie.Start();
    movietest::KnownPlatformFault(movietest::kWine10GraphKeepsThePrecision, [&] {
        EXPECT_EQ(Precision(), static_cast<unsigned>(_PC_24)) << "after SetMovie and Play";
    });
    _control87(saved, _MCW_PC);
    ASSERT_TRUE(movie.WaitUntilShowing());
    window.Pump(500);
    EXPECT_EQ(Precision(), static_cast<unsigned>(_PC_64)) << "put back after SetMovie, then Draw and playback";
}

// A full-screen device in the desktop's own mode (a mode of another size is
// refused with D3DERR_NOTAVAILABLE under Xvfb): the window covers the screen,
// the movie plays in it, and after Stop the device shows its frames once it
// is Reset. Without Reset, runs here differed: Present failed, or answered
// S_OK with nothing or everything on the screen; the counts are printed.
TEST(D3DHost, FullScreenDeviceShowsItsFramesAfterStopAndReset)
{
    // the platform ends the process: nothing after it would run
    if (movietest::KnownPlatformCrash(movietest::kWine10FullScreenEndsTheProcess)) return;
    TestWindow window;
    BeHostWindow(window, false);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (width != movietest::kClientWidth) {
        Device other(window.Handle(), D3DCREATE_FPU_PRESERVE, false, movietest::kClientWidth,
                     movietest::kClientHeight);
        EXPECT_EQ(other.created, D3DERR_NOTAVAILABLE) << "a full-screen mode other than the desktop's";
    }
    Device device(window.Handle(), D3DCREATE_FPU_PRESERVE, false);
    ASSERT_EQ(device.created, S_OK);
    RECT frame;
    GetWindowRect(window.Handle(), &frame);
    EXPECT_TRUE(frame.left == 0 && frame.top == 0 && frame.right == width && frame.bottom == height)
        << frame.left << "," << frame.top << "-" << frame.right << "," << frame.bottom;
    {
        MovieInWindow movie(window);
        movie.Start();
        EXPECT_TRUE(movie.WaitUntilShowing()) << "the movie did not show in the full-screen window";
        const PresentCount during = PresentFor(window, device, 1000, 100, 75);
        std::printf("full screen, presenting during the movie: %d of %d frames seen\n", during.seen, during.frames);
        movie.PlayToEnd();
    }  // Stop
    const PresentCount before = PresentFor(window, device, 500, 400, 300);
    std::printf("full screen, after Stop without Reset: %d of %d frames seen, Present %s\n", before.seen,
                before.frames, before.allOk ? "S_OK" : "failed");
    // A lost device can be Reset only once it reports that it may be.
    SetForegroundWindow(window.Handle());
    HRESULT level = S_OK;
    window.PumpUntil([&] { return (level = device.TestCooperativeLevel()) != D3DERR_DEVICELOST; }, 30000);
    EXPECT_TRUE(level == S_OK || level == D3DERR_DEVICENOTRESET) << std::hex << level;
    EXPECT_EQ(device.Reset(), S_OK);
    const PresentCount after = PresentFor(window, device, 500, 400, 300);
    std::printf("full screen, after Reset (the device %s): %d of %d frames seen\n",
                level == D3DERR_DEVICENOTRESET ? "was lost" : "was not lost", after.seen, after.frames);
    EXPECT_TRUE(after.allOk);
    EXPECT_GT(after.seen, after.frames / 2);
}
