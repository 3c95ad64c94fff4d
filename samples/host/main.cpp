// The smallest game host of the movie module: plays one movie in its window,
// then shows the animated backgrounds of client_config\permovie.ini.
//
//   samplehost MOVIE [FRAMES]
//
// Exit status 0 once the movie has reached its end and the backgrounds have
// run FRAMES frames (default 50).
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include <MovieView.h>
#include <PerMovie.h>

namespace {

cMovieView* g_movie = nullptr;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT && g_movie) {
        g_movie->Draw();             // opens and closes the paint cycle itself,
        ValidateRect(hwnd, nullptr); // and paints nothing once the movie is stopped
        return 0;
    }
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// One frame's worth of messages; false when the window was closed.
bool PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return false;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    Sleep(20);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: samplehost MOVIE [FRAMES]\n");
        return 2;
    }
    const int frames = argc > 2 ? std::atoi(argv[2]) : 50;

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "samplehost";
    RegisterClassA(&wc);
    // a client area larger than the movie's 800x600 rectangle
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    RECT outer = {0, 0, 1024, 768};
    AdjustWindowRect(&outer, style, FALSE);
    HWND hwnd = CreateWindowA("samplehost", "sample host", style, 0, 0, outer.right - outer.left,
                              outer.bottom - outer.top, nullptr, nullptr, wc.hInstance, nullptr);

    // The movie: the module's own view, bound to our window.
    g_movie = GetcMovieView();  // also gives this thread COM
    g_movie->Create(hwnd);
    g_movie->SetMovie(argv[1], "intro");
    g_movie->Play(false, false);
    bool open = true;
    const DWORD start = GetTickCount();
    while (open && g_movie->IsPlaying()) {  // the end is learned by polling
        InvalidateRect(hwnd, nullptr, FALSE);
        open = PumpMessages();
    }
    const DWORD played = GetTickCount() - start;
    g_movie->Stop();  // releases the movie; the module never does it for us
    std::printf("movie: %s ended after %lu ms\n", argv[1], static_cast<unsigned long>(played));

    // The backgrounds: a set of our own, loaded, one chosen, driven per frame.
    // Without a list file the set is empty and shows nothing; say so.
    if (GetFileAttributesA("client_config\\permovie.ini") == INVALID_FILE_ATTRIBUTES)
        std::printf("backgrounds: no client_config\\permovie.ini in the current folder, so none\n");
    cPerMovie backgrounds;
    backgrounds.Create();
    backgrounds.SetActive();
    backgrounds.Show(true);
    for (int frame = 0; open && frame < frames; ++frame) {
        backgrounds.Run(static_cast<DWORD>(frame));
        backgrounds.Draw();
        open = PumpMessages();
    }
    backgrounds.Destroy();  // before the set goes: its destructor frees only the list
    std::printf("backgrounds: %d frames\n", frames);

    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return played > 0 ? 0 : 1;
}
